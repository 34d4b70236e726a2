/*
 * Builds one tab as a row of a painted status dot, an eliding title and a close button, and paints
 * its own rounded highlight behind them. Three inputs set its look: the session's running flag,
 * refreshed through the stateChanged connection, and the selected and hovering flags, set by
 * setSelected and by enter and leave events. updateColors recomputes the dot colour, the title
 * colour and the close icon from these. setHovering only toggles the button and repaints, since
 * hovering changes no colour. Presses and releases are turned into selectRequested and
 * closeRequested for the owner to act on.
 */
#include "SessionsPane/TabItemView.h"

#include "AppShell/Icons.h"
#include "Sessions/Session.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace {

// Dot colours for a running and for an idle session, chosen in updateColors.
const QColor RunningGreen(52, 199, 89);
const QColor IdleGrey(142, 142, 147);

// The strip's layout may shrink a tab from PreferredWidth down to MinimumWidth before the row has
// to scroll; sizeHint answers PreferredWidth by BarHeight.
constexpr int MinimumWidth = 90;
constexpr int PreferredWidth = 200;
constexpr int BarHeight = 34;

} // namespace

// Changing `color` alone does not repaint; updateColors sets it and then calls update on the dot.
class TabItemView::Dot : public QWidget {
public:
    explicit Dot(QWidget* parent)
        : QWidget(parent) {
        setFixedSize(7, 7);
    }

    QColor color;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QRectF(rect()));
    }
};

// Gives way to the dot and the close button while it shows: the title is cut at its end,
// only as far as it does not fit, instead of widening the tab.
class TabItemView::Title : public QLabel {
public:
    Title(const QString& text, QWidget* parent)
        : QLabel(parent)
        , full_(text) {
        setTextFormat(Qt::PlainText);
        setText(text);
    }

    // Asks for the whole title's width, while the zero-width minimum lets the layout squeeze it to
    // nothing. resizeEvent then elides to whatever width it is given.
    QSize sizeHint() const override {
        return {fontMetrics().horizontalAdvance(full_), QLabel::sizeHint().height()};
    }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        // Always elides from full_, never from the shown text, so widening the tab brings back
        // characters cut off earlier.
        setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
    }

private:
    const QString full_;
};

TabItemView::TabItemView(std::shared_ptr<Session> session, QWidget* parent)
    : QWidget(parent)
    , session_(std::move(session)) {
    setMinimumWidth(MinimumWidth);
    setMaximumWidth(PreferredWidth);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    dot_ = new Dot(this);

    // The text is kept in the const full_, so the tab keeps showing the title as it was when the
    // tab was made.
    label_ = new Title(session_->title(), this);
    QFont labelFont = label_->font();
    labelFont.setWeight(QFont::Normal);
    label_->setFont(labelFont);

    closeButton_ = new QToolButton(this);
    closeButton_->setAccessibleName(QStringLiteral("关闭"));
    closeButton_->setAutoRaise(true);
    // NoFocus keeps a click on the button from taking keyboard focus.
    closeButton_->setFocusPolicy(Qt::NoFocus);
    closeButton_->setFixedSize(16, 16);
    closeButton_->setIconSize(QSize(9, 9));
    // Hidden, the button leaves its place to the title, which may then show more of itself;
    // the title starts where it did either way, so it does not move under the pointer.
    closeButton_->hide();
    connect(closeButton_, &QToolButton::clicked, this, &TabItemView::closeRequested);

    auto* layout = new QHBoxLayout(this);
    // Margins 12 and 8, the dot, a 7 px gap, the title with the only stretch, a 4 px gap, then the
    // button. The stretch of 1 is what lets the title absorb every change in width.
    layout->setContentsMargins(12, 0, 8, 0);
    layout->setSpacing(0);
    layout->addWidget(dot_, 0, Qt::AlignVCenter);
    layout->addSpacing(7);
    layout->addWidget(label_, 1, Qt::AlignVCenter);
    layout->addSpacing(4);
    layout->addWidget(closeButton_, 0, Qt::AlignVCenter);

    setToolTip(session_->commandLine());
    // Sets the first look before any state change arrives; each later stateChanged repeats this
    // call.
    updateColors();
    // With this as the receiver, the connection ends when the tab is destroyed, even though the
    // session may outlive it.
    connect(session_.get(), &Session::stateChanged, this, &TabItemView::updateColors);
}

void TabItemView::setSelected(bool selected) {
    selected_ = selected;
    updateColors();
    update();
}

void TabItemView::updateColors() {
    dot_->color = session_->running() ? RunningGreen : IdleGrey;
    dot_->update();

    // The tab's PlaceholderText colour is the muted tone for an unselected title and for the close
    // icon.
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    QPalette labelPalette = label_->palette();
    labelPalette.setColor(QPalette::WindowText,
                          selected_ ? palette().color(QPalette::WindowText) : secondary);
    label_->setPalette(labelPalette);

    closeButton_->setIcon(Icons::symbol(QStringLiteral("xmark"), secondary));
    // Same rule as setHovering: the button shows while the tab is hovered or selected.
    closeButton_->setVisible(hovering_ || selected_);
}

QColor TabItemView::dotColor() const {
    return dot_->color;
}

std::optional<QColor> TabItemView::highlightColor() const {
    if (!selected_ && !hovering_)
        return std::nullopt;
    // Selected gives WindowText at 10% opacity and hovered only gives 5%. Selection wins when both
    // hold.
    QColor color = palette().color(QPalette::WindowText);
    color.setAlphaF(selected_ ? 0.1f : 0.05f);
    return color;
}

QSize TabItemView::sizeHint() const {
    return {PreferredWidth, BarHeight};
}

// With neither flag set nothing is painted, and the parent's background shows through.
void TabItemView::paintEvent(QPaintEvent*) {
    const std::optional<QColor> fill = highlightColor();
    if (!fill)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(*fill);
    // Inset by 2 px at the sides and 4 px at top and bottom, with radius 6. A 200 by 34 tab gets a
    // 196 by 26 pill at (2,4).
    painter.drawRoundedRect(QRectF(rect()).adjusted(2, 4, -2, -4), 6, 6);
}

void TabItemView::enterEvent(QEnterEvent*) {
    setHovering(true);
}

void TabItemView::leaveEvent(QEvent*) {
    setHovering(false);
}

// Leaves colours alone because hovering changes none of them. Only the button and the highlight
// need refreshing.
void TabItemView::setHovering(bool hovering) {
    hovering_ = hovering;
    closeButton_->setVisible(hovering_ || selected_);
    update();
}

// Only a left press selects, and it does so on press rather than release. Other buttons go to
// QWidget's handler.
void TabItemView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    Q_EMIT selectRequested();
}

void TabItemView::mouseReleaseEvent(QMouseEvent* event) {
    // Left and right releases are not the tab's; the middle button closes and the extra
    // buttons are taken without effect.
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Accepting the middle and extra-button releases keeps them from reaching the parent.
    event->accept();
    if (event->button() == Qt::MiddleButton)
        Q_EMIT closeRequested();
}

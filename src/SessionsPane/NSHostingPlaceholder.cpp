/*
 * Builds the empty-state widget once: a faded terminal icon above two centred lines of text, the
 * second naming the key bindings as they are at construction. The icon and both lines are white at
 * fixed alphas, so they fade by different amounts.
 */
#include "SessionsPane/NSHostingPlaceholder.h"

#include "AppShell/Icons.h"
#include "AppShell/KeyBindings.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// A label in plain-text format, so nothing in the text is read as markup, with the given point
// size and weight, and white at the given alpha as its text colour.
QLabel* textLabel(const QString& text, qreal pointSize, QFont::Weight weight, qreal alpha,
                  QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    label->setFont(font);
    // Fixed white: the view always stands on the terminal background.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgbF(1, 1, 1, alpha));
    label->setPalette(palette);
    return label;
}

} // namespace

NSHostingPlaceholder::NSHostingPlaceholder(QWidget* parent)
    : QWidget(parent) {
    // 40 pixels at the application's device pixel ratio; a missing icon stops the program rather
    // than leaving an empty label.
    const QPixmap symbol = Icons::pixmap(QStringLiteral("terminal"), 40,
                                         QColor::fromRgbF(1, 1, 1, 0.25), qApp->devicePixelRatio());
    if (symbol.isNull())
        qFatal("the terminal icon is missing from the resources");
    auto* icon = new QLabel(this);
    icon->setPixmap(symbol);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(textLabel(QStringLiteral("双击左侧主机连接"), 15, QFont::Medium, 0.6, this),
                      0, Qt::AlignHCenter);
    layout->addWidget(textLabel(hintText(), 12, QFont::Normal, 0.35, this), 0, Qt::AlignHCenter);
}

// Each key text comes from KeyBindings at the call, and the parts are joined by a middle dot
// between two ideographic spaces.
QString NSHostingPlaceholder::hintText() {
    using KeyBindings::Command;
    const QString separator = QStringLiteral("\u3000·\u3000");
    return KeyBindings::text(Command::NewHost) + QStringLiteral(" 添加主机") + separator +
           KeyBindings::text(Command::NewLocalTerminal) + QStringLiteral(" 本地终端") + separator +
           KeyBindings::text(Command::QuickConnect) + QStringLiteral(" 快速连接");
}

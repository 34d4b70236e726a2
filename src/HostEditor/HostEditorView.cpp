#include "HostEditor/HostEditorView.h"

#include "AppShell/Icons.h"
#include "HostEditor/HostEditorRules.h"
#include "HostEditor/NoteEdit.h"
#include "HostEditor/PreviewLabel.h"
#include "Models/PathExpansion.h"

#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>

namespace {

QIcon disclosureIcon(bool expanded, const QColor& tint, qreal devicePixelRatio) {
    const QString chevron = QStringLiteral("chevron.down");
    if (expanded)
        return Icons::symbol(chevron, tint);
    // A collapsed section points its chevron to the right.
    QPixmap right = Icons::pixmap(chevron, 16, tint, devicePixelRatio)
                        .transformed(QTransform().rotate(-90), Qt::SmoothTransformation);
    right.setDevicePixelRatio(devicePixelRatio);
    return QIcon(right);
}

// Menu texts read "&" as a mnemonic marker; a group name is shown as written.
QString menuText(QString name) {
    return name.replace(u'&', QStringLiteral("&&"));
}

QWidget* rowOf(QWidget* field, QWidget* beside) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field, 1);
    layout->addWidget(beside);
    return row;
}

} // namespace

HostEditorView::HostEditorView(const HostEntry& host, const QStringList& groups, bool isNew,
                               Completion onDone, QWidget* parent)
    : QDialog(parent)
    , host_(host)
    , onDone_(std::move(onDone)) {
    setWindowTitle(isNew ? QStringLiteral("添加主机") : QStringLiteral("编辑主机"));
    // Only a window the screen cannot hold makes the form scroll: fitHeight() makes room.
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    form_ = buildForm(groups);
    form_->installEventFilter(this);
    scroll->setWidget(form_);
    bottomBar_ = buildBottomBar(isNew);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(scroll, 1);
    root->addWidget(bottomBar_);

    // Only filled fields count: a field of spaces is filled too.
    setShowsAdvanced(!host.jumpHost.isEmpty() || !host.startupCommand.isEmpty() ||
                     !host.extraArgs.isEmpty());
    fieldsChanged();
    firstField_->setFocus();
}

bool HostEditorView::canSave() const {
    return HostEditorRules::canSave(host_);
}

HostEntry HostEditorView::finalHost() const {
    return HostEditorRules::finishedHost(host_, portField_->text());
}

QString HostEditorView::previewCommand() const {
    return canSave() ? HostEditorRules::commandPreview(finalHost()) : QString();
}

void HostEditorView::setShowsAdvanced(bool shown) {
    showAdvanced_ = shown;
    advancedSection_->setVisible(shown);
    advancedHeader_->setIcon(
        disclosureIcon(shown, palette().color(QPalette::ButtonText), devicePixelRatioF()));
    fitHeight();
}

void HostEditorView::setVisible(bool visible) {
    QDialog::setVisible(visible);
    if (!visible)
        return;
    // A value too long for its field opens at its beginning, not scrolled to its end. The
    // first field is focused as by Tab, which selects it all: the selection runs backwards.
    for (QLineEdit* field : findChildren<QLineEdit*>()) {
        const int length = int(field->text().size());
        if (field->fontMetrics().horizontalAdvance(field->text()) <= field->contentsRect().width())
            continue;
        if (field->hasSelectedText() && field->selectedText() == field->text())
            field->setSelection(length, -length);
        else
            field->setCursorPosition(0);
    }
}

bool HostEditorView::eventFilter(QObject* watched, QEvent* event) {
    // The note grows with its lines, and a font or style change moves everything.
    if (watched == form_ && event->type() == QEvent::LayoutRequest)
        fitHeight();
    // The group menu opens from its field with the keys that open a combo box's list.
    if (watched == groupField_ && event->type() == QEvent::KeyPress && groupMenuButton_) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool altDown = key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier;
        const bool f4 = key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier;
        if (altDown || f4) {
            groupMenuButton_->showMenu();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void HostEditorView::fitHeight() {
    // The fixed heights hold while the form fits them; a style or font with taller fields
    // gets the height it needs rather than a form that scrolls.
    const int preferred = showAdvanced_ ? expandedHeight : collapsedHeight;
    const int needed = form_->sizeHint().height() + bottomBar_->sizeHint().height();
    setFixedSize(formWidth, std::max(preferred, needed));
}

void HostEditorView::pickKey() {
    QFileDialog picker(this, QStringLiteral("选择私钥文件"));
    // Qt's own dialog honours the hidden-files filter, which ~/.ssh and its keys need.
    picker.setOption(QFileDialog::DontUseNativeDialog);
    picker.setFileMode(QFileDialog::ExistingFile);
    picker.setFilter(picker.filter() | QDir::Hidden);
    const QString sshFolder = homePath() + QStringLiteral("/.ssh");
    picker.setDirectory(QDir(sshFolder).exists() ? sshFolder : homePath());
    if (picker.exec() != QDialog::Accepted || picker.selectedFiles().isEmpty())
        return;
    identityField_->setText(
        HostEditorRules::homeRelativePath(picker.selectedFiles().constFirst(), homePath()));
}

void HostEditorView::reject() {
    // Once the result is out, closing is the presenter's business.
    if (finished_)
        QDialog::reject();
    else
        finish(std::nullopt);
}

void HostEditorView::closeEvent(QCloseEvent* event) {
    // Closing the window cancels. The close goes ahead here, since Qt drops a close that the
    // completion requests from inside this one.
    finish(std::nullopt);
    QDialog::closeEvent(event);
}

QWidget* HostEditorView::buildForm(const QStringList& groups) {
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(20, 16, 20, 0);
    layout->setSpacing(12);

    firstField_ = addLineEdit(QStringLiteral("name"), QStringLiteral("可选，例如 生产-web1"),
                              &HostEntry::name);
    groupField_ = addLineEdit(QStringLiteral("group"), QStringLiteral("可选"), &HostEntry::group);
    layout->addWidget(buildSection(
        {{QStringLiteral("名称"), firstField_}, {QStringLiteral("分组"), buildGroupRow(groups)}}));
    // Room the fixed height leaves over goes between the sections, not above the buttons.
    layout->addStretch(1);

    QLineEdit* hostField =
        addLineEdit(QStringLiteral("host"), QStringLiteral("IP 或域名"), &HostEntry::host);
    portField_ = new QLineEdit(QString::number(host_.port));
    portField_->setObjectName(QStringLiteral("port"));
    portField_->setPlaceholderText(QStringLiteral("22"));
    connect(portField_, &QLineEdit::textChanged, this, &HostEditorView::fieldsChanged);
    QLineEdit* userField =
        addLineEdit(QStringLiteral("user"), QStringLiteral("留空用本机用户名"), &HostEntry::user);
    identityField_ =
        addLineEdit(QStringLiteral("identityFile"), QStringLiteral("留空用默认密钥 / ssh-agent"),
                    &HostEntry::identityFile);
    layout->addWidget(buildSection({{QStringLiteral("主机"), hostField},
                                    {QStringLiteral("端口"), portField_},
                                    {QStringLiteral("用户"), userField},
                                    {QStringLiteral("私钥"), buildKeyRow()}}));
    layout->addStretch(1);

    advancedHeader_ = new QToolButton;
    advancedHeader_->setObjectName(QStringLiteral("advanced"));
    advancedHeader_->setText(QStringLiteral("高级"));
    advancedHeader_->setAutoRaise(true);
    advancedHeader_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(advancedHeader_, &QToolButton::clicked, this,
            [this] { setShowsAdvanced(!showAdvanced_); });
    layout->addWidget(advancedHeader_);
    advancedSection_ = buildSection(
        {{QStringLiteral("跳板机"),
          addLineEdit(QStringLiteral("jumpHost"), QStringLiteral("user@bastion:22，对应 -J"),
                      &HostEntry::jumpHost)},
         {QStringLiteral("登录后执行"),
          addLineEdit(QStringLiteral("startupCommand"), QStringLiteral("例如 cd /data/app"),
                      &HostEntry::startupCommand)},
         {QStringLiteral("额外参数"),
          addLineEdit(QStringLiteral("extraArgs"), QStringLiteral("例如 -L 8080:localhost:80"),
                      &HostEntry::extraArgs)}});
    layout->addWidget(advancedSection_);
    layout->addStretch(1);

    noteField_ = new NoteEdit;
    noteField_->setObjectName(QStringLiteral("note"));
    noteField_->setPlaceholderText(QStringLiteral("可选"));
    noteField_->setPlainText(host_.note);
    connect(noteField_, &QPlainTextEdit::textChanged, this, [this] {
        host_.note = noteField_->toPlainText();
        fieldsChanged();
    });
    layout->addWidget(buildSection({{QStringLiteral("备注"), noteField_}}));
    alignLabels(form);
    return form;
}

void HostEditorView::alignLabels(QWidget* form) {
    // One label column for every section, so that all fields start at the same place.
    QList<QWidget*> labels;
    for (const QFormLayout* section : form->findChildren<QFormLayout*>()) {
        for (int row = 0; row < section->rowCount(); ++row) {
            if (QLayoutItem* label = section->itemAt(row, QFormLayout::LabelRole))
                labels.append(label->widget());
        }
    }
    int width = 0;
    for (const QWidget* label : std::as_const(labels))
        width = std::max(width, label->sizeHint().width());
    for (QWidget* label : std::as_const(labels))
        label->setMinimumWidth(width);
}

QWidget* HostEditorView::buildSection(const QList<QPair<QString, QWidget*>>& rows) {
    auto* section = new QFrame;
    section->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QFormLayout(section);
    layout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    for (const auto& [label, field] : rows)
        layout->addRow(label, field);
    return section;
}

QWidget* HostEditorView::buildGroupRow(const QStringList& groups) {
    QStringList named = groups;
    named.removeAll(QString());
    if (named.isEmpty())
        return groupField_;
    auto* menu = new QMenu(this);
    for (const QString& name : std::as_const(named)) {
        connect(menu->addAction(menuText(name)), &QAction::triggered, groupField_,
                [this, name] { groupField_->setText(name); });
    }
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("groupMenu"));
    button->setIcon(
        Icons::symbol(QStringLiteral("chevron.down"), palette().color(QPalette::ButtonText)));
    button->setAutoRaise(true);
    // Tab goes on to the next field: typing into the button would lose the text.
    button->setFocusPolicy(Qt::NoFocus);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    button->setMenu(menu);
    groupMenuButton_ = button;
    groupField_->installEventFilter(this);
    return rowOf(groupField_, button);
}

QWidget* HostEditorView::buildKeyRow() {
    auto* button = new QPushButton(QStringLiteral("选择…"));
    button->setObjectName(QStringLiteral("pickKey"));
    // Return belongs to the confirm button alone.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, &HostEditorView::pickKey);
    return rowOf(identityField_, button);
}

QWidget* HostEditorView::buildBottomBar(bool isNew) {
    auto* bar = new QWidget;
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(20, 14, 20, 14);

    // A line of its own: the command gets the form's whole width.
    preview_ = new PreviewLabel;
    preview_->setObjectName(QStringLiteral("preview"));
    column->addWidget(preview_);

    auto* layout = new QHBoxLayout;
    column->addLayout(layout);
    layout->addStretch(1);

    auto* cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &HostEditorView::reject);
    layout->addWidget(cancel);

    confirmButton_ = new QPushButton(isNew ? QStringLiteral("添加") : QStringLiteral("保存"));
    confirmButton_->setObjectName(QStringLiteral("confirm"));
    confirmButton_->setDefault(true);
    connect(confirmButton_, &QPushButton::clicked, this, &HostEditorView::confirm);
    layout->addWidget(confirmButton_);
    return bar;
}

QLineEdit* HostEditorView::addLineEdit(const QString& objectName, const QString& placeholder,
                                       QString HostEntry::*field) {
    auto* edit = new QLineEdit(host_.*field);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(placeholder);
    connect(edit, &QLineEdit::textChanged, this, [this, field](const QString& text) {
        host_.*field = text;
        fieldsChanged();
    });
    return edit;
}

void HostEditorView::fieldsChanged() {
    preview_->setFullText(previewCommand());
    confirmButton_->setEnabled(canSave());
}

void HostEditorView::confirm() {
    if (canSave())
        finish(finalHost());
}

void HostEditorView::finish(const std::optional<HostEntry>& result) {
    if (finished_)
        return;
    finished_ = true;
    // The completion may delete this dialog: nothing of it is touched afterwards.
    const Completion onDone = std::move(onDone_);
    if (onDone)
        onDone(result);
}

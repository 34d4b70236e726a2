// The form that adds a host or edits a saved one. It works on its own copy of the record
// and hands the result to `onDone` exactly once: the finished record on confirm, nothing on
// cancel (the cancel button, Escape or the window's close button). It never touches the
// store and never closes itself; whoever shows it closes it from `onDone`.
//
// Tab goes from field to field; the group menu ("groupMenu") opens from the group field
// with Alt+Down or F4.
//
// Fields carry object names for tests and tools: "name", "group", "groupMenu", "host",
// "port", "user", "identityFile", "pickKey", "jumpHost", "startupCommand", "extraArgs",
// "note", "advanced" (the section header), "preview", "cancel", "confirm".
#pragma once

#include "Models/HostEntry.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;
class NoteEdit;
class PreviewLabel;

class HostEditorView : public QDialog {
    Q_OBJECT

public:
    using Completion = std::function<void(const std::optional<HostEntry>&)>;

    // The window is this wide, and this high with the advanced fields hidden or shown;
    // higher only when the style's fields need more room.
    static constexpr int formWidth = 480;
    static constexpr int collapsedHeight = 470;
    static constexpr int expandedHeight = 590;

    // `groups` are the names the group menu offers, in order; empty names are left out.
    // `isNew` makes the confirm button read "添加" instead of "保存".
    HostEditorView(const HostEntry& host, const QStringList& groups, bool isNew, Completion onDone,
                   QWidget* parent = nullptr);

    // Whether the record may be confirmed: the trimmed host is not empty.
    bool canSave() const;
    // The record as confirming would hand it over: host, user and group trimmed, the port
    // read from its text (22 when that is no number); every other field as typed.
    HostEntry finalHost() const;
    // The ssh command that the record will run, without the keep-alive pair; empty while
    // the record cannot be saved.
    QString previewCommand() const;

    bool showsAdvanced() const { return showAdvanced_; }
    void setShowsAdvanced(bool shown);

    // Lets the user choose a private key file, starting in ~/.ssh; a file inside the home
    // folder is stored as "~/…". Dismissing the picker changes nothing.
    void pickKey();

    void reject() override;
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildForm(const QStringList& groups);
    static void alignLabels(QWidget* form);
    void fitHeight();
    QWidget* buildSection(const QList<QPair<QString, QWidget*>>& rows);
    QWidget* buildGroupRow(const QStringList& groups);
    QWidget* buildKeyRow();
    QWidget* buildBottomBar(bool isNew);
    QLineEdit* addLineEdit(const QString& objectName, const QString& placeholder,
                           QString HostEntry::*field);
    void fieldsChanged();
    void confirm();
    void finish(const std::optional<HostEntry>& result);

    HostEntry host_;
    Completion onDone_;
    bool finished_ = false;
    bool showAdvanced_ = false;

    QWidget* form_ = nullptr;
    QWidget* bottomBar_ = nullptr;
    QLineEdit* firstField_ = nullptr;
    QLineEdit* groupField_ = nullptr;
    QToolButton* groupMenuButton_ = nullptr;
    QLineEdit* portField_ = nullptr;
    QLineEdit* identityField_ = nullptr;
    NoteEdit* noteField_ = nullptr;
    QToolButton* advancedHeader_ = nullptr;
    QWidget* advancedSection_ = nullptr;
    PreviewLabel* preview_ = nullptr;
    QPushButton* confirmButton_ = nullptr;
};

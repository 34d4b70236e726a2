/*
 * Holds stateless helpers that the host list calls on its rows and records. connectRows turns row
 * identifiers into connect signals on SidebarActions. duplicate and confirmDelete change the
 * store. commandLine and copyToClipboard build an ssh line and put it on the clipboard.
 * hostFromConfig turns an alias into an unsaved record. confirmDelete gets its dialog from
 * deleteConfirmation and removes nothing unless the destructive button was clicked.
 */
#include "Sidebar/HostActions.h"

#include "Models/HostStore.h"
#include "Models/PortText.h"
#include "Models/ShellWords.h"
#include "Sidebar/RowIdentifiers.h"
#include "Sidebar/SidebarActions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Falls back to the address when the record has no name. Used for the copy's name and for the
// single-host question.
QString displayName(const HostEntry& host) {
    return host.name.isEmpty() ? host.host : host.name;
}

} // namespace

namespace HostActions {

void connectRows(const HostStore& store, SidebarActions& actions,
                 const QSet<QString>& identifiers) {
    const ResolvedRows rows = resolveRows(store, identifiers);
    for (const HostEntry& host : rows.hosts)
        Q_EMIT actions.connectHost(host);
    for (const ConfigHost& config : rows.configs)
        Q_EMIT actions.connectConfig(config);
}

void duplicate(HostStore& store, const HostEntry& host) {
    // Everything but the id and the name, group included, is copied unchanged.
    HostEntry copy = host;
    copy.id = QUuid::createUuid();
    copy.name = displayName(host) + QStringLiteral(" 副本");
    store.upsert(copy);
}

QString commandLine(const HostEntry& host) {
    return shellCommandLine(QStringList{QStringLiteral("ssh")} + host.sshArgs());
}

QString commandLine(const ConfigHost& config) {
    return shellCommandLine(QStringList{QStringLiteral("ssh")} + destinationArgs(config.alias));
}

void copyToClipboard(const QString& line) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(line);
}

HostEntry hostFromConfig(const ConfigHost& config) {
    HostEntry host;
    host.name = config.alias;
    // An alias without a HostName connects to the alias itself.
    host.host = config.hostName.isEmpty() ? config.alias : config.hostName;
    host.user = config.user;
    // An empty port gives 22 without parsing, and a port text that parsePortText rejects also
    // gives 22.
    host.port = config.port.isEmpty() ? 22 : parsePortText(config.port).value_or(22);
    return host;
}

std::unique_ptr<QMessageBox> deleteConfirmation(const QList<HostEntry>& hosts, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(QStringLiteral("澜栖"));
    box->setText(hosts.size() == 1 ? QStringLiteral("删除「") + displayName(hosts.first()) +
                                         QStringLiteral("」？")
                                   : QStringLiteral("删除 ") + QString::number(hosts.size()) +
                                         QStringLiteral(" 台主机？"));
    box->setInformativeText(QStringLiteral("只删除澜栖里保存的记录，不影响服务器和密钥。"));
    // Names and addresses are shown as they are, never read as markup.
    box->setTextFormat(Qt::PlainText);
    QPushButton* remove = box->addButton(QStringLiteral("删除"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    // Enter activates the default button, which here is the destructive one; Escape clicks cancel.
    box->setDefaultButton(remove);
    box->setEscapeButton(cancel);
    return box;
}

void confirmDelete(HostStore& store, const QList<HostEntry>& hosts, QWidget* parent) {
    // An empty list asks nothing.
    if (hosts.isEmpty())
        return;
    const std::unique_ptr<QMessageBox> box = deleteConfirmation(hosts, parent);
    box->exec();
    // Cancel, Escape or closing the window leaves a clicked button that is not destructive, so
    // nothing is removed.
    if (box->buttonRole(box->clickedButton()) != QMessageBox::DestructiveRole)
        return;
    for (const HostEntry& host : hosts)
        store.remove(host.id);
}

} // namespace HostActions

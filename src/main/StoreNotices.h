// The messages that tell the user the host list is not what the files hold: a hosts file
// that could not be read at start-up, a change that could not be saved, and an ssh
// configuration too large to list whole. Each opens
// window-modal on the main window without blocking, and closes itself.
#pragma once

#include <QString>

class QMessageBox;
class QWidget;

namespace StoreNotices {

// Which file could not be read, that its hosts are not shown, and where the first save
// will keep it ("hosts.json.broken-…" beside it).
QMessageBox* showUnreadableFile(QWidget* window, const QString& path);

// That the change was not saved and why, that the old file is whole, and that the next
// save that succeeds writes everything.
QMessageBox* showFailedSave(QWidget* window, const QString& path, const QString& reason);

// That some aliases of the ssh configuration are not listed, and why.
QMessageBox* showIncompleteConfig(QWidget* window);

} // namespace StoreNotices

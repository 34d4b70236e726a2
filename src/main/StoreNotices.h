// The messages that tell the user the hosts file is not what the host list shows: a file
// that could not be read at start-up, and a change that could not be saved. Each opens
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

} // namespace StoreNotices

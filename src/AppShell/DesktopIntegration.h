// Opening files and links the way the desktop does. Failures are silent.
#pragma once

#include <QString>

namespace DesktopIntegration {

// Opens a file with its default application; a missing file is not created.
void openWithDefaultApplication(const QString& path);

// Shows a file selected in the file manager (freedesktop FileManager1 over D-Bus),
// else opens the folder that contains it.
void revealInFileManager(const QString& path);

} // namespace DesktopIntegration

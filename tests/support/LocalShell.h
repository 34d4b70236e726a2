// Local sessions in tests run a small /bin/sh script in the test home instead of a real
// login shell: SHELL points at it.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace LocalShell {

// Writes "ready", then keeps running until terminated.
inline const QByteArray Sleeps = "echo ready; exec sleep 30";
// Ends at once with status 0.
inline const QByteArray Exits = "echo ran; exit 0";

// Writes the script (once per name) and makes it the SHELL of every later start.
inline void use(const QString& name, const QByteArray& body) {
    const QString path = QDir::home().filePath(name + QStringLiteral(".sh"));
    if (!QFile::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray("#!/bin/sh\n") + body + "\n");
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner);
    }
    qputenv("SHELL", QFile::encodeName(path));
}

inline void useSleeping() {
    use(QStringLiteral("sleeps"), Sleeps);
}
inline void useExiting() {
    use(QStringLiteral("exits"), Exits);
}

} // namespace LocalShell

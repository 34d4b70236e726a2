/*
 * Expands a leading tilde. The name between "~" and the first slash selects the user; an empty
 * name means the current user, and any other name is looked up in the password database with
 * getpwnam_r. When that lookup fails, the path comes back unchanged.
 */
#include "PathExpansion.h"

#include <QDir>
#include <QFile>
#include <optional>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

std::optional<QString> homeOfUser(const QString& user) {
    const QByteArray name = QFile::encodeName(user);
    // The system would read such a name only up to the NUL: another user's.
    if (name.contains('\0'))
        return std::nullopt;
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    // When sysconf gives no size hint, the buffer starts at 16384 bytes.
    std::vector<char> buffer(suggested > 0 ? size_t(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    int rc;
    // ERANGE means the entry did not fit, so the buffer doubles, 16384 to 32768 and so on, until
    // it does.
    while ((rc = getpwnam_r(name.constData(), &entry, buffer.data(), buffer.size(), &found)) ==
           ERANGE)
        buffer.resize(buffer.size() * 2);
    if (rc != 0 || !found)
        return std::nullopt;
    return QFile::decodeName(found->pw_dir);
}

} // namespace

QString homePath() {
    return QDir::homePath();
}

QString expandTilde(const QString& path) {
    if (!path.startsWith(u'~'))
        return path;
    const qsizetype slash = path.indexOf(u'/');
    // For "~bob/x", slash is 4, so user is "bob" and rest is "/x". For "~" alone, both are empty
    // and the result is just the home folder.
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    const QString rest = slash < 0 ? QString() : path.mid(slash);
    QString home;
    if (user.isEmpty()) {
        home = homePath();
    } else {
        const std::optional<QString> found = homeOfUser(user);
        if (!found)
            return path;
        home = *found;
    }
    // A home of "/" must not turn "~/x" into "//x".
    if (home.endsWith(u'/') && rest.startsWith(u'/'))
        home.chop(1);
    return home + rest;
}

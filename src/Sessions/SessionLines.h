// The two dim lines a session writes into its own terminal, as the bytes fed to the view.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace SessionLines {

// Before an ssh child starts: the arrow and the command line, then CR LF.
QByteArray banner(const QString& commandLine);

// After any child has ended: "连接已断开" for ssh or "会话已结束" for a local shell, with the
// exit code or "被中断" when there is none, and the keys that reconnect and close (the
// closing key's text as given).
QByteArray end(bool ssh, std::optional<int> exitCode, const QString& closeTabKey);

} // namespace SessionLines

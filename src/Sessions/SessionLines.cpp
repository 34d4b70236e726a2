/*
 * Builds the banner and end lines, each wrapped in the faint SGR sequence and a reset, so the
 * child's own colours are back to normal afterwards.
 */
#include "Sessions/SessionLines.h"

namespace {

const QByteArray Dim = "\x1b[2m";
const QByteArray Normal = "\x1b[0m";
const QByteArray LineEnd = "\r\n";

} // namespace

QByteArray SessionLines::banner(const QString& commandLine) {
    return Dim + QStringLiteral("→ ").toUtf8() + commandLine.toUtf8() + Normal + LineEnd;
}

QByteArray SessionLines::end(bool ssh, std::optional<int> exitCode, const QString& closeTabKey) {
    const QString status = ssh ? QStringLiteral("连接已断开") : QStringLiteral("会话已结束");
    const QString detail = exitCode ? QStringLiteral("退出码 ") + QString::number(*exitCode)
                                    : QStringLiteral("被中断");
    const QString text = QStringLiteral("[") + status + QStringLiteral("（") + detail +
                         QStringLiteral("）· 回车重新连接 · ") + closeTabKey +
                         QStringLiteral(" 关闭]");
    // The leading CR LF starts the end line on a fresh line even when the child's last output
    // stopped mid-line.
    return LineEnd + Dim + text.toUtf8() + Normal + LineEnd;
}

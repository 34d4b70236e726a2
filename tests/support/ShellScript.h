// A child for terminal tests: /bin/sh running a script, with this process's environment, in
// the test home.
#pragma once

#include "Terminal/PtyProcess.h"

#include <QDir>
#include <QProcessEnvironment>

inline ProcessStart shellScript(const QString& script) {
    ProcessStart request;
    request.executable = QStringLiteral("/bin/sh");
    request.arguments = {QStringLiteral("-c"), script};
    request.environment = QProcessEnvironment::systemEnvironment().toStringList();
    request.workingDirectory = QDir::homePath();
    return request;
}

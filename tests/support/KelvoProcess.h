// Runs the real kelvo executable offscreen with its own temporary home.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace kelvo::test {

// Members are destroyed in reverse order, so process_ goes before the temporary home is deleted.
class KelvoProcess {
public:
    KelvoProcess() {
        const QString root = home_.path();
        for (const char* sub : {"/config", "/data", "/cache", "/runtime", "/.ssh"})
            QDir().mkpath(root + sub);
        // Owner-only access, as the XDG base directory rules require of the runtime folder.
        QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner);
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert("HOME", root);
        environment_.insert("XDG_CONFIG_HOME", root + "/config");
        environment_.insert("XDG_DATA_HOME", root + "/data");
        environment_.insert("XDG_CACHE_HOME", root + "/cache");
        environment_.insert("XDG_RUNTIME_DIR", root + "/runtime");
        environment_.insert("QT_QPA_PLATFORM", "offscreen");
        environment_.insert("SHELL", "/bin/sh");
        // These variables are removed from what this process inherited, KELVO_DATA among them as
        // set by the test entry point. The child then falls back to the XDG folders, which
        // hostsFile() assumes when it points at data/Kelvo.
        environment_.remove("KELVO_DATA");
        environment_.remove("KELVO_SNAPSHOT");
        environment_.remove("KELVO_LIVE");
    }

    QString home() const { return home_.path(); }
    QString hostsFile() const { return home_.path() + "/data/Kelvo/hosts.json"; }
    QString runtimeFile(const QString& name) const { return home_.path() + "/runtime/" + name; }
    QProcessEnvironment& environment() { return environment_; }
    QProcess& process() { return process_; }

    // The path is relative to the temporary home. If the file cannot be opened, nothing is written
    // and nothing is reported.
    void writeFile(const QString& relativePath, const QByteArray& content) {
        const QString path = home_.path() + '/' + relativePath;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }

    bool start() { return start(process_); }

    // Starts one more Kelvo in `process`, as the same user: same home, same environment.
    bool start(QProcess& process) {
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setProcessEnvironment(environment_);
        process.setWorkingDirectory(home_.path());
        // KELVO_BINARY_DIR comes from the build. The call returns false if the process has not
        // started within ten seconds.
        process.start(QStringLiteral(KELVO_BINARY_DIR "/src/main/kelvo"), {});
        return process.waitForStarted(10000);
    }

private:
    QTemporaryDir home_;
    QProcessEnvironment environment_;
    QProcess process_;
};

} // namespace kelvo::test

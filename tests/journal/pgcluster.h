#pragma once
// A throw-away PostgreSQL server for one test program: initdb into a temporary directory, pg_ctl to start
// and stop it, reached through a Unix socket in that directory (no TCP port to collide with a parallel
// build) with a password. The server refuses to run as root, so under root (CI) every server command runs
// as the system user "postgres" that Debian's package creates. pg_ctl detaches the server from us: a
// program that crashes or is killed at its time-out would leave it running, so a watcher in a session of
// its own stops it and removes its directory once this process is gone.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <unistd.h>

namespace zmtest {
class PgCluster {
  public:
    static constexpr const char* USER = "zmtest";
    static constexpr const char* PASSWORD = "pw-for-the-test";

    PgCluster() : dir(QDir::tempPath() + "/zmjournal-pg-XXXXXX") {}
    ~PgCluster() {
        if (running)
            stop();
    }

    // Empty on success; otherwise what went wrong (with the server's own words).
    QString init() {
        if (!dir.isValid())
            return "no temporary directory";
        bin = find_bin();
        if (bin.isEmpty())
            return "no PostgreSQL server binaries under /usr/lib/postgresql (scripts/install-deps.sh "
                   "installs "
                   "them)";
        QFile pw(dir.filePath("pw"));
        if (!pw.open(QIODevice::WriteOnly))
            return "cannot write the password file";
        pw.write(PASSWORD);
        pw.close();
        if (geteuid() == 0) {
            QString out;
            if (!run({"chown", "-R", "postgres:", dir.path()}, &out))
                return "chown to postgres failed: " + out;
        }
        QString out;
        if (!run({bin + "/initdb", "-D", data(), "-U", USER, "--pwfile=" + dir.filePath("pw"),
                  "--auth=scram-sha-256", "-E", "UTF8", "--no-sync", "--no-instructions"},
                 &out, true))
            return "initdb failed: " + out;
        if (!watch())
            return "cannot start the watcher that stops the server after this program";
        return start();
    }

    QString start() {
        QString out;
        // Only a socket in our own directory; fsync off: the data is thrown away anyway.
        const QString opts =
            QString("-k %1 -p %2 -c listen_addresses='' -c fsync=off").arg(dir.path()).arg(port());
        if (!run({bin + "/pg_ctl", "-D", data(), "-o", opts, "-l", dir.filePath("log"), "-w", "-s", "start"},
                 &out, true))
            return "pg_ctl start failed: " + out + log();
        running = true;
        return {};
    }

    QString stop() {
        QString out;
        running = false;
        if (!run({bin + "/pg_ctl", "-D", data(), "-m", "fast", "-w", "-s", "stop"}, &out, true))
            return "pg_ctl stop failed: " + out;
        return {};
    }

    QString socket_dir() const { return dir.path(); }
    int port() const { return 20000 + static_cast<int>(getpid() % 20000); }

  private:
    QString data() const { return dir.filePath("data"); }
    QString log() const {
        QFile f(dir.filePath("log"));
        return f.open(QIODevice::ReadOnly) ? "\n" + QString::fromLocal8Bit(f.readAll().right(2000))
                                           : QString();
    }

    static QString find_bin() {
        const QStringList versions =
            QDir("/usr/lib/postgresql")
                .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
        for (const QString& v : versions)
            if (QFile::exists("/usr/lib/postgresql/" + v + "/bin/initdb"))
                return "/usr/lib/postgresql/" + v + "/bin";
        return {};
    }

    // Waits (in `tail`, which looks once a second) for this process to end, then stops the server at
    // once and removes the directory; after a normal end both are gone already and it only exits.
    bool watch() {
        const QString stop = (geteuid() == 0 ? "runuser -u postgres -- " : "") +
                             QString("\"$3/pg_ctl\" -D \"$2/data\" -m immediate -w -s stop");
        QProcess p;
        p.setProgram("setsid");
        p.setArguments({"sh", "-c", "tail -f /dev/null --pid=\"$1\"; " + stop + "; rm -rf \"$2\"", "sh",
                        QString::number(getpid()), dir.path(), bin});
        p.setStandardInputFile(QProcess::nullDevice());
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        return p.startDetached();
    }

    // As "postgres" when we are root and the command is the server's.
    bool run(QStringList argv, QString* out, bool server = false) {
        if (server && geteuid() == 0)
            argv = QStringList{"runuser", "-u", "postgres", "--"} + argv;
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setWorkingDirectory(dir.path());
        p.start(argv.takeFirst(), argv);
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            *out = "timed out";
            return false;
        }
        *out = QString::fromLocal8Bit(p.readAll()).trimmed();
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QTemporaryDir dir;
    QString bin;
    bool running = false;
};
} // namespace zmtest

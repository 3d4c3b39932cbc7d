/*
 * Creates and removes a symbolic link to a pseudo-terminal with POSIX calls. make_pty_link
 * examines the path with lstat first and replaces an existing entry only when it is a link whose
 * target starts with /dev/pts/. remove_pty_link unlinks the path only while it still points at
 * exactly the given target.
 */
#include "simlib/ptylink.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Where a symbolic link points; empty when the path is not one.
QByteArray link_target(const QByteArray& path) {
    char buf[4096];
    // readlink writes no terminating NUL, so the returned length builds the array; -1 (not a link,
    // missing path) gives an empty result.
    const ssize_t n = ::readlink(path.constData(), buf, sizeof(buf));
    return n > 0 ? QByteArray(buf, static_cast<int>(n)) : QByteArray();
}

QString system_error() {
    return QString::fromLocal8Bit(std::strerror(errno));
}
} // namespace

bool make_pty_link(const QString& link, const QString& target, QString* error) {
    const QByteArray path = QFile::encodeName(link);
    struct stat st {};
    // lstat looks at the link itself, so a link whose terminal has closed is still recognised and
    // replaced.
    if (::lstat(path.constData(), &st) == 0) {
        if (!S_ISLNK(st.st_mode) || !link_target(path).startsWith("/dev/pts/")) {
            *error = QStringLiteral("%1 exists and is not a link to a pseudo-terminal; choose another path")
                         .arg(link);
            return false;
        }
        // A link left by an earlier run (its terminal may be gone): it is replaced.
        if (::unlink(path.constData()) != 0) {
            *error = QStringLiteral("Cannot replace the link %1: %2").arg(link, system_error());
            return false;
        }
    } else if (errno != ENOENT) {
        *error = QStringLiteral("Cannot create the link %1: %2").arg(link, system_error());
        return false;
    }
    if (::symlink(QFile::encodeName(target).constData(), path.constData()) != 0) {
        *error = QStringLiteral("Cannot create the link %1: %2").arg(link, system_error());
        return false;
    }
    return true;
}

void remove_pty_link(const QString& link, const QString& target) {
    const QByteArray path = QFile::encodeName(link);
    // Byte comparison: a link the user has since pointed elsewhere, or removed, is left alone.
    if (link_target(path) == QFile::encodeName(target))
        ::unlink(path.constData());
}

#pragma once
// A pseudo-terminal standing in for a USB-RS485 converter: the code under test opens slave_path with
// QSerialPort, the test plays the line on the master side.
#include <QByteArray>
#include <QString>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace zmtest {
class PtyPair {
  public:
    PtyPair() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
            qWarning("cannot create a pseudo-terminal");
            return;
        }
        slave_path = QString::fromLocal8Bit(::ptsname(master));
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    }
    ~PtyPair() {
        if (master >= 0)
            ::close(master);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return master >= 0 && !slave_path.isEmpty(); }

    void write(const QByteArray& bytes) const {
        [[maybe_unused]] const ssize_t n =
            ::write(master, bytes.constData(), static_cast<size_t>(bytes.size()));
    }
    // Everything the other side has written so far (without waiting).
    QByteArray take() const {
        QByteArray out;
        char buf[256];
        for (;;) {
            const ssize_t n = ::read(master, buf, sizeof(buf));
            if (n <= 0)
                return out;
            out.append(buf, static_cast<int>(n));
        }
    }
    // Waits up to timeout_ms for the other side to write something.
    bool wait_readable(int timeout_ms) const {
        pollfd p{master, POLLIN, 0};
        return ::poll(&p, 1, timeout_ms) > 0 && (p.revents & POLLIN);
    }

    int master = -1;
    QString slave_path;
};
} // namespace zmtest

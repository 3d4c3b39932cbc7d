// Plays one or more LLS fuel level sensors on a pseudo-terminal, so the LLS-over-USB/RS485 window can be
// tried without a converter or a sensor: start it, enter the path it prints as the serial port.
#include "common/clock.h"
#include "lls/llsprotocol.h"
#include "simlib/llssimsensor.h"
#include "simlib/ptylink.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {
// Both ends of a socket pair used as a self-pipe: the signal handler writes a byte into [1], and a
// QSocketNotifier on [0] turns it into a quit of the event loop, as Qt may not be called from a
// handler.
int g_signal_pipe[2] = {-1, -1};

// Calls only write(), which may be used inside a signal handler; its result is ignored as there is
// nothing to do if it fails.
void on_signal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signal_pipe[1], &c, 1);
}

// One stream on stderr, built on first use and shared by every message; callers flush where text
// must appear at once.
QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

// Address as typed: decimal, or hexadecimal after "0x".
bool parse_address(const QString& text, uint8_t* out) {
    // For example "0x1F" and "31" both give 31; 0 and 255 are refused, and *out is left untouched
    // on any failure.
    bool ok = false;
    const int v = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toInt(&ok, 16)
                                                                            : text.toInt(&ok, 10);
    if (!ok || v < 1 || v > 254)
        return false;
    *out = static_cast<uint8_t>(v);
    return true;
}

// A sensor PIN as the sensors' own default is: one to eight digits.
bool valid_pin(const QString& pin) {
    // Fails when empty, longer than eight characters, or holding anything outside ASCII 0-9, e.g.
    // "12a4".
    if (pin.isEmpty() || pin.size() > 8)
        return false;
    for (const QChar c : pin)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// One line per request for --verbose; the PIN a write carries is never shown.
QString describe(const QByteArray& frame, const QByteArray& reply) {
    // Byte 1 of a request is the sensor address and byte 2 the command; a failed decode of a
    // read-data reply, including an empty one, shows as no reply.
    const auto* f = reinterpret_cast<const uint8_t*>(frame.constData());
    QString s = QStringLiteral("addr %1: ").arg(f[1]);
    if (f[2] == zm::LLS_CMD_READ_DATA) {
        zm::t_lls_data d;
        if (zm::decode_lls_read_data(reinterpret_cast<const uint8_t*>(reply.constData()), reply.size(), &d))
            return s + QStringLiteral("read data -> T %1, N %2, F %3")
                           .arg(d.temperature)
                           .arg(d.level)
                           .arg(d.frequency);
        return s + QStringLiteral("read data -> no reply");
    }
    const int idx = f[zm::LLS_PARAM_IDX_OFS];
    // The PIN change index is named here rather than through lls_param_name.
    const QString name = idx == zm::PIN_CHANGE_IDX ? QStringLiteral("pin_change") : zm::lls_param_name(idx);
    const bool write = f[zm::LLS_PARAM_OP_OFS] == zm::LLS_OP_WRITE;
    s += QStringLiteral("%1 %2 (%3)").arg(write ? "write" : "read").arg(idx).arg(name);
    if (reply.size() < zm::LLS_PARAM_FRAME_LEN)
        return s + QStringLiteral(" -> no reply");
    // A rejected PIN is recognised by the status byte alone, before the value is decoded.
    if (static_cast<uint8_t>(reply[zm::LLS_PARAM_OP_OFS]) == zm::LLS_STATUS_PIN_REJECTED)
        return s + QStringLiteral(" -> PIN rejected");
    t_param_value pv;
    uint8_t status = 0;
    // The value is shown only for an Ok decode with a non-negative number, never for a PIN change,
    // so a new PIN cannot reach the log.
    if (zm::decode_lls_param_reply(reinterpret_cast<const uint8_t*>(reply.constData()), reply.size(), &pv,
                                   &status) == zm::ParamReply::Ok &&
        pv.number() >= 0 && idx != zm::PIN_CHANGE_IDX)
        s += QStringLiteral(" -> %1").arg(pv.number());
    return s;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lls_sensor_sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulates LLS fuel level sensors on a pseudo-terminal and prints the terminal's path.\n"
        "Enter that path as the serial port of the LLS-over-USB/RS485 window."));
    parser.addHelpOption();
    const QCommandLineOption address_opt(
        {QStringLiteral("a"), QStringLiteral("address")},
        QStringLiteral("Network address of a simulated sensor, 1..254 (decimal or 0x hex); repeat the option "
                       "or separate addresses with commas for several sensors. Default: 1."),
        QStringLiteral("address"));
    const QCommandLineOption pin_opt({QStringLiteral("p"), QStringLiteral("pin")},
                                     QStringLiteral("PIN the sensors expect with a write. Default: %1.")
                                         .arg(QString::fromLatin1(LLSSimSensor::DEFAULT_PIN)),
                                     QStringLiteral("pin"), QString::fromLatin1(LLSSimSensor::DEFAULT_PIN));
    const QCommandLineOption link_opt(
        {QStringLiteral("l"), QStringLiteral("link")},
        QStringLiteral(
            "Also make a symbolic link with this path to the terminal (removed on exit). An existing "
            "path is refused unless it is a symbolic link to a pseudo-terminal."),
        QStringLiteral("path"));
    const QCommandLineOption verbose_opt({QStringLiteral("v"), QStringLiteral("verbose")},
                                         QStringLiteral("Print every request and its answer on stderr."));
    parser.addOptions({address_opt, pin_opt, link_opt, verbose_opt});
    // process() handles --help and unknown options itself and exits, so the code below sees valid
    // option syntax.
    parser.process(app);

    // Addresses keep the given order and drop repeats: "-a 3,0x03 -a 5" yields 3, 5; a bad one
    // exits with code 2 before anything is opened.
    QList<uint8_t> addresses;
    for (const QString& item : parser.values(address_opt)) {
        for (const QString& part : item.split(',', Qt::SkipEmptyParts)) {
            uint8_t a = 0;
            if (!parse_address(part.trimmed(), &a)) {
                err() << "Bad sensor address: " << part << " (1..254 expected)\n";
                return 2;
            }
            if (!addresses.contains(a))
                addresses << a;
        }
    }
    if (addresses.isEmpty())
        addresses << 1;
    if (!valid_pin(parser.value(pin_opt))) {
        err() << "Bad PIN: " << parser.value(pin_opt) << " (1 to 8 digits expected)\n";
        return 2;
    }
    LLSSimSensor::Line line(addresses, parser.value(pin_opt));
    const bool verbose = parser.isSet(verbose_opt);

    // grantpt and unlockpt must both succeed before the slave path from ptsname can be opened.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        err() << "Cannot create a pseudo-terminal: " << strerror(errno) << "\n";
        return 1;
    }
    const QString slave_path = QString::fromLocal8Bit(::ptsname(master));
    // Holding the other end open keeps the terminal alive while the tool closes and reopens the port
    // (otherwise reads here fail until someone opens it again), and makes it raw from the start.
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0) {
        err() << "Cannot open " << slave_path << ": " << strerror(errno) << "\n";
        return 1;
    }
    // Raw mode stops the slave's line discipline from echoing or translating bytes; the master
    // then goes non-blocking so the notifier's read and write never stall the event loop.
    termios tio{};
    if (::tcgetattr(slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(slave, TCSANOW, &tio);
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

    const QString link = parser.value(link_opt);
    QString link_error;
    if (!link.isEmpty() && !make_pty_link(link, slave_path, &link_error)) {
        err() << link_error << "\n";
        return 1;
    }

    // The pair must exist before the handlers are installed, since on_signal writes to
    // g_signal_pipe[1].
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signal_pipe) != 0)
        return 1;
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    QSocketNotifier stop(g_signal_pipe[0], QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    // Fires when the tool has written to the port; line.feed keeps partial frames between calls,
    // so a request split over two reads is still answered.
    QSocketNotifier incoming(master, QSocketNotifier::Read);
    QObject::connect(&incoming, &QSocketNotifier::activated, [&] {
        char buf[512];
        const ssize_t n = ::read(master, buf, sizeof(buf));
        // On the non-blocking master a wake-up with nothing to read gives -1 and is ignored.
        if (n <= 0)
            return;
        const QByteArray bytes(buf, static_cast<int>(n));
        QList<LLSSimSensor::Line::Exchange> exchanges;
        // Exchanges are collected only with --verbose; otherwise feed gets nullptr and records
        // nothing.
        const QByteArray replies = line.feed(bytes, zm::now_ms(), verbose ? &exchanges : nullptr);
        if (!replies.isEmpty()) {
            const char* p = replies.constData();
            qint64 left = replies.size();
            // Nobody reading the port (the tool closed it) fills the terminal's buffer: then the rest
            // of the answer is dropped, as it would be on a line nobody listens to.
            while (left > 0) {
                // Writes may be partial, so the pointer and count advance by what was taken; EINTR
                // retries, and a full buffer gives -1 and ends the loop.
                const ssize_t w = ::write(master, p, static_cast<size_t>(left));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0)
                    break;
                p += w;
                left -= w;
            }
        }
        for (const auto& x : exchanges)
            err() << describe(x.request, x.reply) << "\n";
        if (!exchanges.isEmpty())
            err().flush();
    });

    QStringList shown;
    for (uint8_t a : addresses)
        shown << QString::number(a);
    // The path alone goes to stdout, flushed at once so a script can read it; the human message
    // goes to stderr.
    std::printf("%s\n", qPrintable(slave_path));
    std::fflush(stdout);
    err() << "LLS sensor simulator: sensor(s) " << shown.join(", ") << " on " << slave_path
          << (link.isEmpty() ? QString() : " (" + link + ")") << ". Ctrl+C stops.\n";
    err().flush();

    // Runs until SIGINT or SIGTERM quits the loop; the link is removed and both ends closed before
    // the loop's exit code is returned.
    const int rc = app.exec();
    if (!link.isEmpty())
        remove_pty_link(link, slave_path);
    ::close(slave);
    ::close(master);
    return rc;
}

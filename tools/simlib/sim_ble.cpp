/*
 * Plays the BLE radio, a base station and a fuel sensor behind the simulated adapter. The
 * constructor hooks on_write into the SimControl state, and each written report is routed by its
 * first payload byte either to on_ble_frame or, when a station is set, to on_rs485. A write
 * frame's AT command goes to the connected device's responder. Its reply waits in pending_reply
 * until a read frame arrives. Every answer goes back as a 63-byte record through push_packet, and
 * RS485 replies go back through push_rs485_reply.
 */
#include "simlib/sim_ble.h"

#include "common/clock.h"
#include "lls/llsprotocol.h"
#include "simlib/simtank.h"

#include <algorithm>
#include <cstring>

namespace zmsim {
namespace {
// Packet type bytes: kBleRx tags the records pushed to the tool, while kBleTx and kRs485Tx
// identify what the tool wrote.
constexpr uint8_t kBleRx = 14;
constexpr uint8_t kBleTx = 15;
constexpr uint8_t kRs485Tx = 1;

// CRC-16/CCITT-FALSE, written here again so that the fixture checks the tool's frames independently.
uint16_t crc16(const uint8_t* d, int n) {
    uint16_t c = 0xFFFF;
    for (int i = 0; i < n; ++i) {
        c ^= static_cast<uint16_t>(d[i] << 8);
        for (int b = 0; b < 8; ++b)
            c = (c & 0x8000) ? static_cast<uint16_t>((c << 1) ^ 0x1021) : static_cast<uint16_t>(c << 1);
    }
    return c;
}

// Little-endian: 0x1234 put at 5 gives byte 5 = 0x34 and byte 6 = 0x12.
void put16(QByteArray& b, int at, int v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

QByteArray with_crc8(QByteArray f) {
    // The CRC-8 covers every byte so far, so the 24-byte peer frame leaves as 25 bytes.
    f.append(static_cast<char>(zm::crc8_dallas(reinterpret_cast<const uint8_t*>(f.constData()), f.size())));
    return f;
}

// "AT+KEY=args" split into the key and its arguments; false for anything else.
bool split_cmd(const QString& cmd, QString* key, QStringList* args) {
    // The key is exactly the four characters after "AT+". "AT+SPED=9172,19200,9600,0" gives SPED
    // and four arguments. Queries like "AT+TVER=?" also split, with the single argument "?".
    if (!cmd.startsWith(QLatin1String("AT+")) || cmd.size() < 8 || cmd[7] != QLatin1Char('='))
        return false;
    *key = cmd.mid(3, 4);
    *args = cmd.mid(8).split(QLatin1Char(','));
    return true;
}

QString ok_reply() {
    return QStringLiteral("OK,done");
}
} // namespace

QByteArray SimBleResponder::text_block(const QString& text) {
    // The bytes are 0 and 0 as filler, then type 1; the text ends with a NUL.
    QByteArray b("\x00\x00\x01", 3);
    b += "REPLY:" + text.toLatin1();
    b += '\0';
    return b;
}

// --- base station ---

int SimBaseStation::find(const QByteArray& mac) const {
    // With duplicate MACs the lowest index wins.
    for (int i = 0; i < peers.size(); ++i)
        if (peers[i].mac == mac)
            return i;
    return -1;
}

QByteArray SimBaseStation::peer_reply(int i) const {
    const SimPeer& p = peers[i];
    // Layout: 0x3E, station address, command 0xF8, peer index, peer count, MAC in 5..10, then the
    // peer's fields, with 16-bit values little-endian.
    QByteArray f(24, '\0');
    f[0] = 0x3E;
    f[1] = static_cast<char>(address);
    f[2] = static_cast<char>(0xF8);
    f[3] = static_cast<char>(i);
    f[4] = static_cast<char>(peers.size());
    f.replace(5, 6, p.mac);
    f[11] = static_cast<char>(p.rssi);
    f[12] = p.bound ? 1 : 0;
    f[13] = static_cast<char>(p.address);
    put16(f, 14, p.upd);
    f[16] = static_cast<char>(p.type);
    put16(f, 17, p.lvl);
    put16(f, 19, p.freq);
    // A negative temperature keeps its two's-complement bits through the uint16_t cast.
    put16(f, 21, static_cast<uint16_t>(p.tmp));
    f[23] = static_cast<char>(p.battery);
    return with_crc8(f);
}

QByteArray SimBaseStation::ble_record(int i) const {
    QByteArray r(28, '\0');
    // Out-of-range indices, negative ones too, give a free slot: MAC all 0xFF, the rest zero.
    if (i < 0 || i >= peers.size()) {
        r.replace(0, 6, QByteArray(6, '\xFF'));
        return r;
    }
    const SimPeer& p = peers[i];
    r.replace(0, 6, p.mac);
    r[6] = static_cast<char>(p.rssi);
    put16(r, 7, p.upd);
    r[11] = static_cast<char>(p.type);
    r[12] = p.bound ? 1 : 0;
    r[13] = static_cast<char>(p.address);
    // ESCORT peers (type 2) use another layout: level at 17, battery at 19, temperature as one
    // signed byte at 20, and frequency at 22. Every other type has level at 16, frequency at 18, a
    // 16-bit temperature at 20 and battery at 22.
    if (p.type == 2) {
        put16(r, 17, p.lvl);
        r[19] = static_cast<char>(p.battery);
        r[20] = static_cast<char>(static_cast<int8_t>(p.tmp));
        put16(r, 22, p.freq);
    } else {
        put16(r, 16, p.lvl);
        put16(r, 18, p.freq);
        put16(r, 20, static_cast<uint16_t>(p.tmp));
        r[22] = static_cast<char>(p.battery);
    }
    return r;
}

QByteArray SimBaseStation::handle_rs485(const QByteArray& frame) {
    const auto* b = reinterpret_cast<const uint8_t*>(frame.constData());
    // A frame is accepted only if it has at least 4 bytes, starts with 0x31, and has the CRC-8 of
    // the preceding bytes as its last byte. Rejected frames never reach rs485_requests.
    if (frame.size() < 4 || b[0] != 0x31 || b[frame.size() - 1] != zm::crc8_dallas(b, frame.size() - 1)) {
        ++rs485_dropped;
        return QByteArray();
    }
    rs485_requests << frame;
    // A peer request is 5 bytes with the peer index in byte 3. An index at or past the peer count
    // gets silence.
    if (b[2] == 0xF8 && frame.size() == 5) {
        const int idx = b[3];
        // With no peers, index 0 gets a header-only frame with count 0 and zero fields, so the
        // tool learns the list is empty.
        if (peers.isEmpty() && idx == 0) {
            QByteArray f(24, '\0');
            f[0] = 0x3E;
            f[1] = static_cast<char>(address);
            f[2] = static_cast<char>(0xF8);
            return with_crc8(f);
        }
        return idx < peers.size() ? peer_reply(idx) : QByteArray();
    }
    // A bind/unbind frame is 48 bytes with byte 14 = 1, the MAC in 15..20, the address in 21 and
    // the operation in 12. Operation 4 binds. Operation 5 unbinds only a peer bound to that same
    // address.
    if (b[2] == 0xF0 && frame.size() == 48 && b[14] == 1) {
        const int i = find(frame.mid(15, 6));
        const uint8_t addr = b[21];
        if (i >= 0 && b[12] == 4) {
            peers[i].bound = true;
            peers[i].address = addr;
        } else if (i >= 0 && b[12] == 5 && peers[i].bound && peers[i].address == addr) {
            peers[i].bound = false;
            peers[i].address = 0;
        }
        // The reply echoes the 47 bytes before the CRC with the header and status rewritten, and
        // gets a fresh CRC.
        QByteArray reply = frame.left(47);
        reply[0] = 0x3E;
        reply[1] = static_cast<char>(address);
        reply[14] = i >= 0 ? 0 : 1; // station's own status; the tool does not interpret it
        return with_crc8(reply);
    }
    ++rs485_dropped;
    return QByteArray();
}

QByteArray SimBaseStation::respond(const QString& cmd) {
    // Queries are answered before any password check.
    if (cmd == QLatin1String("AT+TVER=?"))
        return text_block(QStringLiteral("TVER,0,100,1,4,BASE"));
    if (cmd == QLatin1String("AT+SPED=?"))
        return text_block(
            QStringLiteral("SPED,%1,%2,%3").arg(rs485_speed).arg(rs232_speed).arg(use_rs232 ? 1 : 0));
    QString key;
    QStringList args;
    if (!split_cmd(cmd, &key, &args))
        return text_block(QStringLiteral("ERR,unknown"));
    // The password is the first argument; a command without one compares an empty string.
    if (args.value(0) != user_password)
        return text_block(key + QStringLiteral(",ERROR_PASSWORD"));
    if (key == QLatin1String("SPED") && args.size() >= 4) {
        rs485_speed = args[1].toInt();
        rs232_speed = args[2].toInt();
        use_rs232 = args[3] == QLatin1String("1");
        return text_block(ok_reply());
    }
    if (key == QLatin1String("LBND") && args.size() >= 2) {
        // Records come in pairs, so the index rounds down to even. "AT+LBND=9172,5" gives first 4
        // and type byte 20, with records 4 and 5: 3 + 56 = 59 bytes.
        const int first = args[1].toInt() & ~1;
        QByteArray b("\x00\x00", 2);
        b += static_cast<char>(16 + first);
        b += ble_record(first) + ble_record(first + 1);
        return b;
    }
    if (key == QLatin1String("BIND") && args.size() >= 3) {
        // "AA:BB:CC:DD:EE:FF" loses its colons, is decoded from hex and then reversed into wire
        // order. Address 255 means unbind and clears the stored address.
        QByteArray mac = QByteArray::fromHex(args[1].remove(QLatin1Char(':')).toLatin1());
        std::reverse(mac.begin(), mac.end()); // the command names it in display order
        const int i = find(mac);
        if (i < 0)
            return text_block(QStringLiteral("BIND,NOT_FOUND"));
        const int addr = args[2].toInt();
        peers[i].bound = addr != 255;
        peers[i].address = addr == 255 ? 0 : static_cast<uint8_t>(addr);
        return text_block(ok_reply());
    }
    // Any other well-formed command with the right password, including ones with too few
    // arguments, is acknowledged with no effect.
    return text_block(ok_reply());
}

// --- fuel sensor ---

QByteArray SimBleFuelSensor::respond(const QString& cmd) {
    // Every command is recorded, including refused and unknown ones.
    commands << cmd;
    // refuse_key is checked first, so its queries are refused too.
    if (!refuse_key.isEmpty() && cmd.startsWith(QStringLiteral("AT+%1=").arg(refuse_key)))
        return text_block(refuse_key + QStringLiteral(",ERROR_PASSWORD"));
    // Part 0 carries points 0..13 and part 1 carries points 14..27, each as reading and volume
    // little-endian. Unused slots stay 0xFF. Type byte 2 or 3; 3 + 56 = 59 bytes.
    auto ct_block = [this](int part) {
        QByteArray b("\x00\x00", 2);
        b += static_cast<char>(part + 2);
        for (int i = 0; i < 14; ++i) {
            const int at = part * 14 + i;
            QByteArray p(4, '\xFF');
            if (at < ct.size()) {
                put16(p, 0, ct[at].first);
                put16(p, 2, ct[at].second);
            }
            b += p;
        }
        return b;
    };
    if (cmd == QLatin1String("AT+PRMS=?"))
        return text_block(QStringLiteral("PRMS,%1,%2,%3,%4,%5,%6,%7")
                              .arg(dut_len)
                              .arg(freq_min)
                              .arg(freq_max)
                              .arg(level_min)
                              .arg(level_max)
                              .arg(escort_emu ? 1 : 0)
                              .arg(cal_state));
    if (cmd == QLatin1String("AT+PRM1=?"))
        return text_block(
            QStringLiteral("PRM1,%1,%2,%3,%4").arg(r_avg_rate).arg(avg_mode).arg(temp_c).arg(tc_method));
    if (cmd == QLatin1String("AT+TVER=?"))
        return text_block(QStringLiteral("TVER,%1,%2,%3,%4,%5")
                              .arg(escort_id)
                              .arg(uptime)
                              .arg(fw_major)
                              .arg(fw_minor)
                              .arg(hw_version));
    // With a tank attached, level is refreshed from the tank at the test clock's time before the
    // reply is built.
    if (cmd == QLatin1String("AT+CDAT=?") && tank)
        level = tank->reading(zm::now_ms());
    if (cmd == QLatin1String("AT+CDAT=?"))
        return text_block(
            QStringLiteral("CDAT,%1,%2,%3,%4,%5").arg(level).arg(period).arg(freq).arg(temp).arg(battery));
    if (cmd == QLatin1String("AT+CAL1=?"))
        return ct_block(0);
    if (cmd == QLatin1String("AT+CAL2=?"))
        return ct_block(1);
    QString key;
    QStringList a;
    if (!split_cmd(cmd, &key, &a))
        return text_block(QStringLiteral("ERR,unknown"));
    // SMPW is checked against the master password, not the user password. The second argument
    // becomes the new master password.
    if (key == QLatin1String("SMPW")) {
        if (a.value(0) != master_password)
            return text_block(QStringLiteral("SMPW,ERROR_PESMISSION"));
        master_password = a.value(1);
        return text_block(ok_reply());
    }
    if (a.value(0) != user_password)
        return text_block(key + QStringLiteral(",ERROR_PASSWORD"));
    // n(i) is 0 for a missing or non-numeric argument.
    const auto n = [&a](int i) { return a.value(i).toInt(); };
    if (key == QLatin1String("PRMS") && a.size() >= 7) {
        dut_len = n(1);
        freq_min = n(2);
        freq_max = n(3);
        level_min = n(4);
        level_max = n(5);
        escort_emu = n(6) == 1;
    } else if (key == QLatin1String("PRM1") && a.size() >= 5) {
        r_avg_rate = n(1);
        avg_mode = n(2);
        temp_c = n(3);
        tc_method = n(4);
    } else if (key == QLatin1String("TVER") && a.size() >= 2) {
        escort_id = n(1);
    } else if (key == QLatin1String("CMIN")) {
        cal_state |= 1;
    } else if (key == QLatin1String("CMAX")) {
        cal_state |= 2;
    } else if (key == QLatin1String("CAUT")) {
        // CAUT sets both bits at once, the same as CMIN followed by CMAX.
        cal_state |= 3;
    } else if (key == QLatin1String("CALA") && a.size() >= 3 && ct.size() < 28) {
        ct.append({static_cast<uint16_t>(n(1)), static_cast<uint16_t>(n(2))});
    } else if (key == QLatin1String("CALD") && a.size() >= 2 && n(1) >= 0 && n(1) < ct.size()) {
        ct.removeAt(n(1));
    } else if (key == QLatin1String("SUPW")) {
        user_password = a.value(1);
    }
    // Writes with too few arguments or unknown keys still get OK.
    return text_block(ok_reply());
}

// --- the adapter's BLE side and RS485 port ---

SimBle::SimBle(SimControl& s) : sim(s) {
    // The hook captures this; the destructor clears it so no write reaches a destroyed SimBle.
    sim.set([this](SimAdapterState& st) { st.on_write = [this](const Report& r) { on_write(r); }; });
}

SimBle::~SimBle() {
    sim.set([](SimAdapterState& st) { st.on_write = nullptr; });
}

QByteArray SimBle::device_report(const SimBleDevice& d) {
    // Byte 0 is kBleRx and byte 1 is kind 1. The 60-byte body sits at 2..61 and byte 62 stays
    // zero. The body holds the MAC at 0..5, RSSI at 6, up to 22 name bytes from 7, up to 29
    // advertising bytes at 30..58, and the address type at 59.
    QByteArray p(63, '\0');
    p[0] = static_cast<char>(kBleRx);
    p[1] = 1;
    QByteArray body(60, '\0');
    body.replace(0, 6, d.mac.left(6));
    body[6] = static_cast<char>(d.rssi);
    const QByteArray name = d.name.toLatin1().left(22);
    body.replace(7, name.size(), name);
    body.replace(30, qMin(d.adv.size(), 29), d.adv.left(29));
    body[59] = static_cast<char>(d.address_type);
    p.replace(2, 60, body);
    return p;
}

void SimBle::advertise(int device) {
    sim.push_packet(device_report(devices.at(device)));
}

void SimBle::push_record(uint8_t kind, const QByteArray& body) {
    QByteArray p(63, '\0');
    p[0] = static_cast<char>(kBleRx);
    p[1] = static_cast<char>(kind);
    // The body is cut to the 61 bytes after the header.
    p.replace(2, qMin(body.size(), 61), body.left(61));
    sim.push_packet(p);
}

void SimBle::drop_link() {
    connected = -1;
    pending_reply.clear();
    // Body 0x00 0x04 reports the lost link; 0x81 0x01 reports a connection.
    push_record(2, QByteArray("\x00\x04", 2));
}

void SimBle::report_connected(int device) {
    connected = device;
    push_record(2, QByteArray("\x81\x01", 2));
}

void SimBle::on_write(const Report& r) {
    // Only reports of at least 64 bytes with report ID 9 count; the payload starts at byte 1. For
    // RS485, byte 4 holds the length (capped at 58) and the data starts at byte 5.
    if (r.size() < 64 || r[0] != 9)
        return;
    const uint8_t* p = r.data() + 1;
    if (p[0] == kBleTx)
        on_ble_frame(p);
    else if (p[0] == kRs485Tx && station)
        on_rs485(QByteArray(reinterpret_cast<const char*>(p + 5), qMin<int>(p[4], 58)));
}

void SimBle::on_ble_frame(const uint8_t* p) {
    // The BLE frame is magic EF BE FE 15, a 42-byte payload at 5..46, and a CRC over bytes 1..46
    // stored little-endian at 47..48.
    const uint16_t crc = static_cast<uint16_t>(p[47] | (p[48] << 8));
    if (p[1] != 0xEF || p[2] != 0xBE || p[3] != 0xFE || p[4] != 0x15 || crc != crc16(p + 1, 46)) {
        ++bad_ble_frames;
        return;
    }
    const uint8_t* pl = p + 5;
    ble_payloads << QByteArray(reinterpret_cast<const char*>(pl), 42);
    switch (pl[0]) {
    case 0x81: {
        const QByteArray mac(reinterpret_cast<const char*>(pl + 1), 6);
        for (int i = 0; i < devices.size(); ++i) {
            // With answer_connect false no record is sent, so the tool's connect times out. If
            // several devices share a MAC, each gets a record and the last becomes connected.
            if (devices[i].mac == mac && answer_connect) {
                connected = i;
                push_record(2, QByteArray("\x81\x01", 2));
            }
        }
        break;
    }
    case 0x84:
        // A silent disconnect keeps the link and any pending reply.
        if (!answer_disconnect)
            break;
        connected = -1;
        pending_reply.clear();
        push_record(2, QByteArray("\x84\x02", 2));
        break;
    case 0x83: {
        // The length byte counts one more than the text: n = 10 yields 9 characters, n is capped
        // at 40, and 0 yields an empty command.
        const int n = qMin<int>(pl[1], 40);
        const QString cmd = QString::fromUtf8(reinterpret_cast<const char*>(pl + 2), qMax(0, n - 1));
        commands << cmd;
        if (connected < 0 || !answer_commands || !devices[connected].responder)
            break;
        // The reply is cut to 60 bytes and announced with 0x83 0x05. It is sent only on the next
        // read frame.
        pending_reply = devices[connected].responder->respond(cmd).left(60);
        if (!pending_reply.isEmpty())
            push_record(2, QByteArray("\x83\x05", 2));
        break;
    }
    case 0x82:
        if (!pending_reply.isEmpty()) {
            // Kind-3 body: a length byte and then the reply, at most 61 bytes, so nothing is cut.
            push_record(3, static_cast<char>(pending_reply.size()) + pending_reply);
            pending_reply.clear();
        }
        break;
    default:
        break;
    }
}

void SimBle::on_rs485(const QByteArray& frame) {
    // The station's reply, empty when it stays silent, is handed on together with rs485_chunk.
    sim.push_rs485_reply(station->handle_rs485(frame), rs485_chunk);
}
} // namespace zmsim

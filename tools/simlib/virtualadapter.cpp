/*
 * Runs the demo's simulated equipment behind a SimControl. DemoEquipment hooks every report the
 * tool writes and answers it by queuing reports. VirtualAdapter wraps the simulated port so that
 * each read first lets the equipment queue whatever periodic traffic has come due. Time comes from
 * zm::now_ms(), so advancing that clock moves sensor values, adverts, CAN frames and info packets.
 * The equipment's mutex m guards all of this: the write hook takes it, and VirtualAdapter::read
 * takes it around run_due. It is separate from the port's own lock.
 */
#include "simlib/virtualadapter.h"

#include "common/bytes.h"
#include "common/clock.h"
#include "link/adapterpacket.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace zmsim {
namespace {
constexpr double kPi = 3.14159265358979323846;
// The adapter hands a reply over in one receive packet when it fits (the flow meter's Modbus replies
// are not reassembled from pieces).
constexpr int kRs485Chunk = zm::BUS_DATA_MAX;
constexpr int kReadSliceMs = 20;  // how long a waiting read sleeps before it looks at the clock again
constexpr int kRecordsKept = 100; // of what the models record for tests, in a demo that runs for hours
constexpr uint8_t kFwSegmentParts = 4;
// A firmware segment carrying this offset marks the end of the image and gets the extra final
// reply.
constexpr uint32_t kFwEndOffset = 0xFFFFFFFF;
constexpr uint8_t kStationAddress = 0; // the base station's requests go to address 0
// A frame whose first byte is this unit goes to the flow meter.
constexpr uint8_t kModbusUnit = 255;

// A slow wave between -1 and 1 with this period, shifted by phase.
double wave(qint64 now_ms, double period_s, double phase) {
    // Example: a period of 240 s at now 60000 ms with phase 0 gives sin(π/2) = 1.
    return std::sin(2 * kPi * (now_ms / 1000.0) / period_s + phase);
}

QByteArray mac(uint8_t kind, int i) {
    // The order a report carries: least significant byte first, so the list shows C0:FF:EE:<kind>:...
    QByteArray m(6, '\0');
    // Byte 0 is the index plus one, so device 0 of kind 1 is shown as C0:FF:EE:01:10:01, and each
    // kind gets its own two middle bytes.
    m[0] = static_cast<char>(i + 1);
    m[1] = static_cast<char>(0x10 * kind);
    m[2] = static_cast<char>(kind);
    m[3] = static_cast<char>(0xEE);
    m[4] = static_cast<char>(0xFF);
    m[5] = static_cast<char>(0xC0);
    return m;
}

// Little-endian 16-bit store at `at`. The array must already be long enough.
void put16(QByteArray& b, int at, uint16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}

// Drops the oldest entries so that at most n remain; for example, 130 entries with n 100 erases
// the first 30.
template <class List> void keep_last(List& list, int n) {
    if (static_cast<int>(list.size()) > n)
        list.erase(list.begin(), list.end() - n);
}

enum DeviceKind : uint8_t { FUEL = 1, TD = 2, TAG = 3, TRACKER = 4, BASE = 5 };
// Classifies a device by its advertised name. Any name not matched, such as ZMD_TR_1, counts as a
// tracker.
DeviceKind kind_of(const SimBleDevice& d) {
    if (d.name == QLatin1String("ZMD_FUEL"))
        return FUEL;
    if (d.name.startsWith(QLatin1String("TD_")))
        return TD;
    if (d.name == QLatin1String("ZMD_SENS"))
        return TAG;
    if (d.name == QLatin1String("ZMD_BASE"))
        return BASE;
    return TRACKER;
}
} // namespace

DemoEquipment::DemoEquipment() {
    // Recording is turned off so `written` and `read_timeouts` do not grow over a long run. The
    // hook runs outside the port's lock, so the answers it pushes can take that lock.
    sim.set([this](SimAdapterState& st) {
        st.record = false;
        st.on_write = [this](const Report& r) {
            std::lock_guard<std::mutex> l(m);
            on_write(r, zm::now_ms());
        };
    });
    ble.station = station; // answers the RS485 requests this class hands to the radio's side
    populate_radio();
}

void DemoEquipment::populate_radio() {
    // Appends a device and returns a reference to the list's last entry. Each caller uses the
    // reference at once, before the next append.
    const auto add = [this](DeviceKind kind, int i, const QString& name) -> SimBleDevice& {
        SimBleDevice d;
        d.mac = mac(kind, i);
        d.name = name;
        ble.devices << d;
        return ble.devices.last();
    };
    // Eight fuel sensors with escort ids 1 to 8, uptimes of 2 to 9 hours, and the same five-point
    // ct table.
    for (int i = 0; i < 8; ++i) {
        auto sensor = std::make_shared<SimBleFuelSensor>();
        sensor->escort_id = i + 1;
        sensor->uptime = 3600 * (i + 2);
        sensor->ct = {{0, 0}, {1000, 20}, {2000, 45}, {3000, 70}, {4095, 100}};
        fuel_sensors << sensor;
        add(FUEL, i, QStringLiteral("ZMD_FUEL")).responder = sensor;
    }
    // A TD_ device answers the fuel sensor's commands; a tag or a tracker only tells its version.
    const auto answering = [](int id, const QString& hw) {
        auto s = std::make_shared<SimBleFuelSensor>();
        s->escort_id = id;
        s->hw_version = hw;
        return s;
    };
    // TD_1 to TD_4 answer with escort ids 20 to 23. The tags (40 to 43) and then the trackers (60
    // to 62) go into other_sensors, twenty devices in all with the base.
    for (int i = 0; i < 4; ++i) {
        td_sensors << answering(20 + i, QStringLiteral("TD2"));
        add(TD, i, QStringLiteral("TD_%1").arg(i + 1)).responder = td_sensors.last();
    }
    for (int i = 0; i < 4; ++i) {
        other_sensors << answering(40 + i, QStringLiteral("TAG1"));
        add(TAG, i, QStringLiteral("ZMD_SENS")).responder = other_sensors.last();
    }
    for (int i = 0; i < 3; ++i) {
        other_sensors << answering(60 + i, QStringLiteral("TR3"));
        add(TRACKER, i, QStringLiteral("ZMD_TR_%1").arg(i + 1)).responder = other_sensors.last();
    }
    SimBleDevice& base = add(BASE, 0, QStringLiteral("ZMD_BASE"));
    base.address_type = 0;
    base.responder = station;

    // The station hears four of the fuel sensors; two of them are bound to it.
    for (int i = 0; i < 4; ++i) {
        SimPeer p;
        p.mac = mac(FUEL, i);
        p.bound = i < 2;
        // The two bound peers get addresses 1 and 2; the unbound ones get 0.
        p.address = p.bound ? static_cast<uint8_t>(i + 1) : 0;
        station->peers << p;
    }

    // Adverts are staggered evenly over one period: with 20 devices, device i first advertises at
    // i*75 ms. Base signals spread from -45 to -89. For example, i = 2 gives -45 - (74 % 45) =
    // -74.
    for (int i = 0; i < ble.devices.size(); ++i) {
        next_advert.push_back(i * ADVERTISE_PERIOD_MS / ble.devices.size());
        base_rssi.push_back(static_cast<int8_t>(-45 - (i * 37) % 45));
    }
}

// The counters fuel, td and tag walk the responder lists in the order the devices were added, so
// the n-th FUEL device drives fuel_sensors[n].
void DemoEquipment::move_radio(qint64 now_ms) {
    int fuel = 0, td = 0, tag = 0;
    for (int i = 0; i < ble.devices.size(); ++i) {
        SimBleDevice& d = ble.devices[i];
        const double phase = i * 0.7;
        // The signal swings by up to ±3 around the device's base over an 11 s period.
        d.rssi = static_cast<int8_t>(base_rssi[size_t(i)] + std::lround(3 * wave(now_ms, 11, phase)));
        switch (kind_of(d)) {
        case FUEL: {
            SimBleFuelSensor& s = *fuel_sensors[fuel++];
            // Level swings between 500 and 3500 over four minutes, and freq falls as level rises.
            // For example, level 2000 gives freq 19000 and period 16000000 / 19000 = 842. The max
            // guards the division.
            s.level = static_cast<int>(std::lround(2000 + 1500 * wave(now_ms, 240, phase)));
            s.freq = 25000 - s.level * 3;
            s.period = static_cast<int>(16000000 / std::max(1, s.freq));
            s.temp = static_cast<int>(std::lround(2150 + 300 * wave(now_ms, 900, phase)));
            s.battery = 95 - i;
            // Eight-byte advert: level, freq and temp little-endian at bytes 0, 2 and 4, then
            // battery and cal_state.
            d.adv = QByteArray(8, '\0');
            put16(d.adv, 0, static_cast<uint16_t>(s.level));
            put16(d.adv, 2, static_cast<uint16_t>(s.freq));
            put16(d.adv, 4, static_cast<uint16_t>(s.temp));
            d.adv[6] = static_cast<char>(s.battery);
            d.adv[7] = static_cast<char>(s.cal_state);
            break;
        }
        case TD: {
            // Level swings between 200 and 1000 over five minutes, and freq = 40000 - 10*level
            // (600 gives 34000) goes into bytes 6 to 9, little-endian.
            const auto level = static_cast<uint16_t>(std::lround(600 + 400 * wave(now_ms, 300, phase)));
            const uint32_t freq = 40000u - level * 10u;
            d.adv = QByteArray(11, '\0');
            put16(d.adv, 1, level);
            d.adv[3] = static_cast<char>(9 - td);
            d.adv[4] = static_cast<char>(std::lround(19 + 2 * wave(now_ms, 900, phase)));
            for (int k = 0; k < 4; ++k)
                d.adv[6 + k] = static_cast<char>((freq >> (8 * k)) & 0xFF);
            d.adv[10] = 2;
            SimBleFuelSensor& s = *td_sensors[td++];
            s.level = level;
            s.freq = static_cast<int>(freq);
            // The responder's temp and battery are derived back from advert bytes 4 and 3, scaled
            // by 100 and 10, so TD_1 to TD_4 report battery 90, 80, 70 and 60.
            s.temp = d.adv[4] * 100;
            s.battery = d.adv[3] * 10;
            break;
        }
        case TAG: {
            // One tag of each kind: key, light and counter, temperature and humidity, angles.
            const int tag_kind = tag++ % 4;
            // tag_kind cycles 0 to 3 over the four tags in order, and counter steps once every 10
            // s.
            const auto counter = static_cast<uint16_t>(now_ms / 10000);
            d.adv = QByteArray(11, '\0');
            d.adv[0] = static_cast<char>(tag_kind);
            put16(d.adv, 1, static_cast<uint16_t>(std::lround(21 + 2 * wave(now_ms, 600, phase))));
            d.adv[3] = static_cast<char>(80 - tag_kind * 5);
            if (tag_kind == 0) {
                put16(d.adv, 5, 0x1234);
                put16(d.adv, 7, static_cast<uint16_t>(7000 + i));
            } else if (tag_kind == 1) {
                put16(d.adv, 5, counter);
                put16(d.adv, 7, static_cast<uint16_t>(std::lround(400 + 300 * wave(now_ms, 60, phase))));
            } else if (tag_kind == 2) {
                // A negative value wraps when cast, for example -5 becomes 0xFFFB.
                put16(d.adv, 5, static_cast<uint16_t>(std::lround(-5 + 3 * wave(now_ms, 600, phase))));
                put16(d.adv, 7, static_cast<uint16_t>(std::lround(60 + 10 * wave(now_ms, 300, phase))));
            } else {
                put16(d.adv, 5, counter);
                d.adv[7] = static_cast<char>(std::lround(10 * wave(now_ms, 20, phase)));
                d.adv[8] = static_cast<char>(std::lround(5 * wave(now_ms, 25, phase)));
                d.adv[9] = static_cast<char>(90);
            }
            break;
        }
        case BASE:
            // A fixed payload padded with a zero byte to eight bytes.
            d.adv = QByteArray::fromHex("00000000000064");
            d.adv.append('\0');
            break;
        // Trackers keep their advert payload unchanged.
        case TRACKER:
            break;
        }
    }
    // The station's peers: their levels follow the sensors they are, their reports keep coming.
    for (int i = 0; i < station->peers.size(); ++i) {
        SimPeer& p = station->peers[i];
        // Peer i mirrors fuel sensor i, the device its MAC was built from.
        const SimBleFuelSensor& s = *fuel_sensors.value(i);
        p.lvl = static_cast<uint16_t>(s.level);
        p.freq = static_cast<uint16_t>(s.freq);
        p.tmp = static_cast<int16_t>(s.temp / 100); // whole degrees, as an ESCORT peer's byte holds them
        p.battery = static_cast<uint8_t>(s.battery);
        // Peer signals step down 4 per peer from -55, ±2 over a 13 s period.
        p.rssi = static_cast<int8_t>(-55 - 4 * i + std::lround(2 * wave(now_ms, 13, i)));
        // upd counts 0 to 29 seconds, offset by 7 s per peer.
        p.upd = static_cast<uint16_t>((now_ms / 1000 + 7 * i) % 30);
    }
}

void DemoEquipment::run_due(qint64 now_ms) {
    if (now_ms >= next_info) {
        // max(next + period, now) keeps a fixed grid while the clock runs steadily. After a jump
        // it sends only one packet and restarts from now instead of catching up. For example, with
        // next 1000 and the clock jumping to 5300, one packet is sent and next becomes 5300.
        next_info = std::max(next_info + INFO_PERIOD_MS, now_ms);
        push_adapter_info(now_ms);
    }
    if (now_ms >= next_can) {
        next_can = std::max(next_can + CAN_PERIOD_MS, now_ms);
        // An engine controller's speed, a temperature and a fuel level, one frame at a time in turn.
        zm::t_can_frame f;
        f.len = 8;
        // One frame per CAN period, the three ids in turn, so each id repeats every 900 ms.
        const int turn = can_turn++ % 3;
        if (turn == 0) {
            f.id = 0x0CF00400;
            // The value is stored times 8 in bytes 3 and 4, little-endian; 800 becomes 6400.
            const auto rpm8 = static_cast<uint16_t>(std::lround((800 + 400 * wave(now_ms, 40, 0)) * 8));
            f.data[3] = static_cast<uint8_t>(rpm8 & 0xFF);
            f.data[4] = static_cast<uint8_t>(rpm8 >> 8);
        } else if (turn == 1) {
            f.id = 0x18FEEE00;
            // Swings between 115 and 135.
            f.data[0] = static_cast<uint8_t>(std::lround(40 + 85 + 10 * wave(now_ms, 600, 1)));
        } else {
            f.id = 0x18FEFC00;
            // Swings between 25 and 225.
            f.data[1] = static_cast<uint8_t>(std::lround(125 + 100 * wave(now_ms, 240, 2)));
        }
        push_can_frames({f});
    }
    bool moved = false;
    // move_radio runs at most once a call, and only when some device is due, so every advert in
    // one call shares one snapshot.
    for (size_t i = 0; i < next_advert.size(); ++i) {
        if (now_ms < next_advert[i])
            continue;
        next_advert[i] = std::max(next_advert[i] + ADVERTISE_PERIOD_MS, now_ms);
        if (!moved)
            move_radio(now_ms);
        moved = true;
        ble.advertise(static_cast<int>(i));
    }
    // Trimmed on every call, so a demo running for hours keeps these lists bounded.
    keep_last(ble.ble_payloads, kRecordsKept);
    keep_last(ble.commands, kRecordsKept);
    keep_last(station->rs485_requests, kRecordsKept);
    for (const auto* list : {&fuel_sensors, &td_sensors, &other_sensors})
        for (const auto& s : *list)
            keep_last(s->commands, kRecordsKept);
}

void DemoEquipment::push_adapter_info(qint64 now_ms) {
    uint8_t b[zm::PACKET_SIZE] = {};
    b[0] = zm::PKT_ADAPTER_INFO;
    // A value near 1240 (±15) at byte 1. Byte 7 holds the count of info periods so far, byte 11 a
    // fixed text, and bytes 25, 29 and 33 echo config[4], config[5] and config[0], so a written
    // setting shows in the next info packet.
    zm::put_u16(b + 1, static_cast<uint16_t>(std::lround(1240 + 15 * wave(now_ms, 17, 0))));
    zm::put_u16(b + 5, 1000);
    zm::put_u32(b + 7, static_cast<uint32_t>(now_ms / INFO_PERIOD_MS));
    std::memcpy(b + 11, "Jan 15 2026", 11);
    b[23] = 3;
    b[24] = 7;
    zm::put_u32(b + 25, config[4]);
    zm::put_u32(b + 29, config[5]);
    b[33] = static_cast<uint8_t>(config[0]);
    sim.push_packet(QByteArray(reinterpret_cast<const char*>(b), zm::PACKET_SIZE));
}

void DemoEquipment::push_can_frames(const std::vector<zm::t_can_frame>& frames) {
    QByteArray p(zm::PACKET_SIZE, '\0');
    auto* b = reinterpret_cast<uint8_t*>(p.data());
    b[0] = zm::PKT_CAN_RX;
    // Count at byte 1, frames from byte 3 at CAN_FRAME_SIZE each (id, length, eight data bytes).
    // Frames beyond CAN_FRAMES_MAX are dropped.
    const size_t n = std::min<size_t>(frames.size(), zm::CAN_FRAMES_MAX);
    b[1] = static_cast<uint8_t>(n);
    for (size_t i = 0; i < n; ++i) {
        uint8_t* f = b + 3 + i * zm::CAN_FRAME_SIZE;
        zm::put_u32(f, frames[i].id);
        f[4] = frames[i].len;
        std::memcpy(f + 5, frames[i].data, 8);
    }
    sim.push_packet(p);
}

void DemoEquipment::on_write(const Report& r, qint64 now_ms) {
    // Reports shorter than a full HID report are ignored. Byte 0 selects a firmware segment or a
    // packet, and a packet's type is its first payload byte.
    if (r.size() < size_t(zm::HID_REPORT_SIZE))
        return;
    if (r[0] == zm::HID_REPORT_FW_SEGMENT) {
        on_fw_segment(r);
        return;
    }
    if (r[0] != zm::HID_REPORT_PACKET)
        return;
    const uint8_t* p = r.data() + 1;
    switch (p[0]) {
    case zm::PKT_RS485_TX:
        on_rs485(r, now_ms);
        break;
    case zm::PKT_BLE_TX:
        ble.on_write(r);
        break;
    case zm::PKT_CAN_TX:
        on_can(p);
        break;
    case zm::PKT_CONFIG_READ:
    case zm::PKT_CONFIG_WRITE:
        on_config(p);
        break;
    default:
        break;
    }
}

void DemoEquipment::on_rs485(const Report& r, qint64 now_ms) {
    const uint8_t* p = r.data() + 1;
    if (p[1] != 1) { // not a request: a chunk of a firmware image on its way to a device
        ++fw_chunks;
        return;
    }
    // The length at byte 4 is capped at BUS_DATA_MAX, and the data starts at byte 5, the layout
    // push_rs485_reply builds.
    const QByteArray frame(reinterpret_cast<const char*>(p + 5), std::min<int>(p[4], zm::BUS_DATA_MAX));
    if (frame.isEmpty())
        return;
    // Routed by the frame's first bytes. The Modbus unit goes to the flow meter. Otherwise, a
    // second byte equal to the station's address hands the whole report to the BLE side, whose
    // station answers. Anything else goes to the LLS line, whose reply comes back in one receive
    // packet; an empty reply pushes nothing.
    if (static_cast<uint8_t>(frame[0]) == kModbusUnit)
        sim.push_rs485_reply(meter.handle_request(frame, now_ms), kRs485Chunk);
    else if (frame.size() > 1 && static_cast<uint8_t>(frame[1]) == kStationAddress)
        ble.on_write(r);
    else
        sim.push_rs485_reply(lls.feed(frame, now_ms), kRs485Chunk);
}

void DemoEquipment::on_can(const uint8_t* packet) {
    const zm::t_device_can_data sent = zm::decode_can_data(packet);
    std::vector<zm::t_can_frame> answer;
    for (int i = 0; i < sent.count && i < zm::CAN_FRAMES_MAX; ++i) {
        // The node sends every frame it hears back unchanged, so a test frame is seen to have crossed the
        // bus; the form does not answer its own test frame, so this cannot ping-pong.
        can_heard.push_back(sent.frames[i]);
        answer.push_back(sent.frames[i]);
    }
    // Only the last 100 heard frames are kept.
    keep_last(can_heard, kRecordsKept);
    if (!answer.empty())
        push_can_frames(answer);
}

void DemoEquipment::on_config(const uint8_t* packet) {
    const uint8_t id = packet[1];
    // Reads and writes both answer with the stored value. A write first stores the 32-bit value
    // from bytes 2 to 5, so it is echoed back.
    if (id >= CONFIG_PARAMS)
        return; // the adapter has no such parameter and stays silent
    if (packet[0] == zm::PKT_CONFIG_WRITE)
        config[id] = zm::get_u32(packet + 2);
    QByteArray p(zm::PACKET_SIZE, '\0');
    auto* b = reinterpret_cast<uint8_t*>(p.data());
    b[0] = zm::PKT_CONFIG_VALUE;
    b[1] = id;
    zm::put_u32(b + 2, config[id]);
    sim.push_packet(p);
}

void DemoEquipment::on_fw_segment(const Report& r) {
    // Four reports of 62 bytes make a segment; the segment's first four bytes are its offset.
    const uint8_t part = r[1];
    if (part == 0)
        fw_offset = zm::get_u32(r.data() + 2);
    if (part != kFwSegmentParts - 1)
        return;
    ++fw_segments;
    // Each segment gets one reply with byte 1 zero. The end-offset segment also gets a second
    // reply with byte 1 set.
    Report reply(zm::HID_REPORT_SIZE, 0);
    reply[0] = zm::HID_REPORT_FW_REPLY;
    sim.push(reply); // segment taken
    if (fw_offset == kFwEndOffset) {
        reply[1] = 1; // the whole image checked and taken
        sim.push(reply);
    }
}

VirtualAdapter::VirtualAdapter(std::shared_ptr<DemoEquipment> equipment, bool wait_in_reads)
    : eq(std::move(equipment)), port(eq->sim.port()), wait(wait_in_reads) {
    eq->sim.set([this](SimAdapterState& s) { s.blocking_reads = wait; });
}

zm::HidPort::OpenResult VirtualAdapter::open(uint16_t vendor, uint16_t product) {
    return port->open(vendor, product);
}

bool VirtualAdapter::is_open() const {
    return port->is_open();
}

// Each pass runs the due equipment under eq->m, then reads with at most a 20 ms slice of the time
// left. Scheduled traffic keeps coming while the read waits; a 50 ms time-out gives slices of
// about 20, 20 and 10 ms. Without wait there is one pass with time-out 0.
int VirtualAdapter::read(uint8_t* buf, size_t len, int timeout_ms) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        {
            std::lock_guard<std::mutex> l(eq->m);
            eq->run_due(zm::now_ms());
        }
        const qint64 left = timeout_ms - waited.elapsed();
        // eq->m is released before the read, so a write from another thread, whose hook takes
        // eq->m, is not held up by a waiting read.
        const int n = port->read(buf, len, wait ? int(std::clamp<qint64>(left, 0, kReadSliceMs)) : 0);
        // A failure, any report, a non-waiting adapter or a spent time-out ends the loop; only an
        // empty slice repeats it.
        if (n != 0 || !wait || waited.elapsed() >= timeout_ms)
            return n;
    }
}

int VirtualAdapter::write(const uint8_t* buf, size_t len) {
    return port->write(buf, len);
}

void VirtualAdapter::close() {
    port->close();
}
} // namespace zmsim

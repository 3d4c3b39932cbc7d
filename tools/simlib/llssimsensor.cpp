/*
 * Simulates LLS sensors answering request frames on a shared line. Line::feed gathers incoming
 * bytes, finds each request by its prefix, its command-dependent length and its CRC8, and hands it
 * to the sensor whose current address matches, with 255 going to the first sensor. Pending noise
 * is applied before the replies are joined. Each sensor keeps a parameter table indexed by
 * parameter number, a calibration table sorted by value, and the PIN field a write must carry;
 * writes reach apply_write only after the PIN matches. Live readings are not stored but computed
 * from now_ms, from an attached SimTank or from a simulated probe frequency mapped through the
 * calibration periods.
 */
#include "simlib/llssimsensor.h"

#include "link/adapterpacket.h"
#include "simlib/simtank.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr double kPi = 3.14159265358979323846;
// Timer ticks per probe period: 16000000 / 25000 = 640 for an empty tank and 16000000 / 12500 =
// 1280 for a full one, so the period grows as the tank fills.
constexpr uint32_t kPeriodEmpty = LLSSimSensor::TIMER_FREQ / LLSSimSensor::FREQ_EMPTY;
constexpr uint32_t kPeriodFull = LLSSimSensor::TIMER_FREQ / LLSSimSensor::FREQ_FULL;
// A request whose bytes stop coming for this long is abandoned; the next byte must start a new one.
constexpr qint64 kGapMs = 200;
// Status byte of an accepted request; 255 is the address a search request is sent to.
constexpr uint8_t kStatusOk = 0;
constexpr uint8_t kBroadcast = 255;

// Full request length for this command, CRC included; 0 marks a command the simulator does not
// know, which makes feed drop the prefix byte and rescan.
int request_len(uint8_t cmd) {
    switch (cmd) {
    case zm::LLS_CMD_READ_DATA:
        return zm::LLS_READ_DATA_REQUEST_LEN;
    case zm::LLS_CMD_PARAM:
        return zm::LLS_PARAM_FRAME_LEN;
    default:
        return 0;
    }
}

// Writes the CRC8 of every byte before the last into the last byte, so the frame must already have
// its full length with a spare final byte.
void seal(QByteArray& f) {
    const int n = f.size() - 1;
    f[n] = static_cast<char>(zm::crc8_dallas(reinterpret_cast<const uint8_t*>(f.constData()), n));
}
} // namespace

LLSSimSensor::LLSSimSensor(uint8_t address, const QString& pin)
    : m_pin(zm::lls_pin_field(pin)), m_phase(address * 0.9) {
    using namespace zm;
    set_param(LLS_P_USART_SPEED, 4, 19200);
    set_param(LLS_P_NET_ADDRESS, 1, address);
    set_param(LLS_P_SERIAL, 4, 2400000u + address);
    set_param(LLS_P_SENSOR_LEN, 2, 1000);
    // Periods 640 and 1280 with norms 0 and 4095 map the whole simulated swing onto the normalised
    // range before any calibration.
    set_param(LLS_P_PERIOD_MIN, 2, kPeriodEmpty);
    set_param(LLS_P_PERIOD_MAX, 2, kPeriodFull);
    set_param(LLS_P_NORM_VALUE_MIN, 2, 0);
    set_param(LLS_P_NORM_VALUE_MAX, 2, 4095);
    set_param(LLS_P_AVG_STAGES, 1, 10);
    set_param(LLS_P_SENSOR_TC, 1, 1);
    set_param(LLS_P_AVG_TYPE, 1, 0);
    set_param(LLS_P_DEVICE_FLAGS, 1, 0); // not calibrated yet: the calibration commands set the bits
    set_param(LLS_P_SENSOR_TC_TYPE, 1, 1);
    set_param(LLS_P_CALIBRATE_EMPTY_CMD, 2, 0);
    set_param(LLS_P_CALIBRATE_FULL_CMD, 2, 0);
    set_param(LLS_P_CALIBRATE_AUTO_CMD, 2, 0);
    set_param(LLS_P_GET_TIMER_FREQ, 4, TIMER_FREQ);
    set_param(LLS_P_ADD_CT_REC_CMD, 4, 0);
    set_param(LLS_P_REMOVE_CT_REC_CMD, 2, 0);
    set_param(LLS_P_FREQ_OUT_MIN, 2, 500);
    set_param(LLS_P_FREQ_OUT_MAX, 2, 1500);
    set_param(LLS_P_FORCE_FW_UPDATE, 2, 0);

    // The firmware version is filled byte by byte as an 18-byte field: text from offset 4, minor
    // version at 16, major at 17.
    t_param_value& fw = m_params[LLS_P_GET_FW_VERSION];
    fw.idx = LLS_P_GET_FW_VERSION;
    fw.len = 18;
    fw.value[0] = 0x56;
    fw.value[1] = 0x78;
    fw.value[2] = 0xCE;
    fw.value[3] = 0xFA;
    std::memcpy(fw.value + 4, "LLS-SIM", 7);
    fw.value[16] = 3; // minor
    fw.value[17] = 1; // major

    // Record count and table parts are worked out from the table on every read.
    m_params[LLS_P_REC_NUM].idx = LLS_P_REC_NUM;
    m_params[LLS_P_CT_PART1].idx = LLS_P_CT_PART1;
    m_params[LLS_P_CT_PART2].idx = LLS_P_CT_PART2;
    m_ct = {{0, 0}, {1024, 60}, {2048, 125}, {3072, 190}, {4095, 250}};
}

void LLSSimSensor::set_param(uint8_t idx, uint8_t len, uint32_t v) {
    t_param_value& p = m_params[idx];
    p.idx = idx;
    p.len = len;
    p.set_number(v);
}

uint32_t LLSSimSensor::number(uint8_t idx) const {
    const qint64 n = m_params[idx].number();
    return n < 0 ? 0 : static_cast<uint32_t>(n);
}

void LLSSimSensor::set_number(uint8_t idx, uint32_t v) {
    m_params[idx].set_number(v);
}

uint8_t LLSSimSensor::address() const {
    return static_cast<uint8_t>(number(zm::LLS_P_NET_ADDRESS));
}

// Computed entries are built fresh on each call, so a read always reflects the current calibration
// table; any other known index returns the stored entry.
t_param_value LLSSimSensor::param(uint8_t idx) const {
    t_param_value p;
    p.idx = idx;
    if (idx >= zm::LLS_PARAM_COUNT)
        return p;
    if (idx == zm::LLS_P_REC_NUM) {
        p.len = 1;
        p.value[0] = static_cast<uint8_t>(m_ct.size());
        return p;
    }
    if (idx == zm::LLS_P_CT_PART1 || idx == zm::LLS_P_CT_PART2) {
        // Part 1 holds records 0 to LLS_CT_RECORDS_PER_PART-1 and part 2 the next as many, each as
        // four bytes, value then volume; slots past the table's end get 0xFFFF for both.
        const size_t first = (idx == zm::LLS_P_CT_PART1) ? 0 : zm::LLS_CT_RECORDS_PER_PART;
        p.len = 4 * zm::LLS_CT_RECORDS_PER_PART;
        for (int k = 0; k < zm::LLS_CT_RECORDS_PER_PART; ++k) {
            const zm::t_ct_record r =
                first + k < m_ct.size() ? m_ct[first + k] : zm::t_ct_record{0xFFFF, 0xFFFF};
            zm::put_u16(p.value + 4 * k, r.value);
            zm::put_u16(p.value + 4 * k + 2, r.volume);
        }
        return p;
    }
    return m_params[idx];
}

uint32_t LLSSimSensor::current_period(qint64 now_ms) const {
    // Timer ticks per probe period at now_ms: for example 18750 Hz gives 16000000 / 18750, rounded
    // to 853.
    return static_cast<uint32_t>(std::lround(double(TIMER_FREQ) / live_frequency(now_ms)));
}

double LLSSimSensor::live_frequency(qint64 now_ms) const {
    const double t = now_ms / 1000.0;
    // The tank slowly fills and empties over three minutes; the probe's signal jitters a little.
    const double fill = 0.5 + 0.4 * std::sin(2 * kPi * t / 180 + m_phase);
    // fill swings between 0.1 and 0.9, so the base frequency moves between 23750 and 13750 Hz (0.5
    // gives 18750), plus a jitter of up to 4 Hz on a 7.3 s cycle.
    return FREQ_EMPTY - fill * (double(FREQ_EMPTY) - FREQ_FULL) + 4 * std::sin(2 * kPi * t / 7.3 + m_phase);
}

zm::t_lls_data LLSSimSensor::live_data(qint64 now_ms) const {
    zm::t_lls_data d;
    d.address = address();
    const double t = now_ms / 1000.0;
    // Temperature drifts between 14 and 22 on a ten-minute cycle, whether or not a tank is
    // attached.
    d.temperature = static_cast<int8_t>(std::lround(18 + 4 * std::sin(2 * kPi * t / 600 + m_phase)));
    // With a tank the level is its reading and the frequency is worked back from it: norms 0 and
    // 4095 with level 2048 give share 0.5001 and 18748 Hz; equal norms give the empty frequency.
    if (m_tank) {
        d.level = static_cast<uint16_t>(m_tank->reading(now_ms));
        const double nmin = number(zm::LLS_P_NORM_VALUE_MIN), nmax = number(zm::LLS_P_NORM_VALUE_MAX);
        const double share = nmax > nmin ? std::clamp((d.level - nmin) / (nmax - nmin), 0.0, 1.0) : 0.0;
        d.frequency =
            static_cast<uint16_t>(std::lround(FREQ_EMPTY - share * (double(FREQ_EMPTY) - FREQ_FULL)));
        return d;
    }
    const double f = live_frequency(now_ms);
    d.frequency = static_cast<uint16_t>(std::lround(f));
    // The level follows the calibration: the measured period placed between the empty and full periods,
    // scaled to the normalised range.
    const double period = double(TIMER_FREQ) / f;
    const double pmin = number(zm::LLS_P_PERIOD_MIN), pmax = number(zm::LLS_P_PERIOD_MAX);
    const double nmin = number(zm::LLS_P_NORM_VALUE_MIN), nmax = number(zm::LLS_P_NORM_VALUE_MAX);
    // Worked case with the defaults: 18750 Hz gives period 853.33, (853.33 - 640) / (1280 - 640) =
    // 0.333 and level 1365; equal periods leave the level at nmin instead of dividing by zero.
    double level = nmin;
    if (pmax != pmin)
        level = nmin + std::clamp((period - pmin) / (pmax - pmin), 0.0, 1.0) * (nmax - nmin);
    d.level = static_cast<uint16_t>(std::clamp(std::lround(level), 0L, 65535L));
    return d;
}

QByteArray LLSSimSensor::read_data_reply(qint64 now_ms) const {
    const zm::t_lls_data d = live_data(now_ms);
    // Layout: prefix, address, command, temperature byte, level at 4 and frequency at 6 as put_u16
    // writes them, CRC last.
    QByteArray f(zm::LLS_READ_DATA_REPLY_LEN, '\0');
    f[0] = static_cast<char>(zm::LLS_PREFIX_REPLY);
    f[1] = static_cast<char>(d.address);
    f[2] = static_cast<char>(zm::LLS_CMD_READ_DATA);
    f[3] = static_cast<char>(d.temperature);
    zm::put_u16(reinterpret_cast<uint8_t*>(f.data()) + 4, d.level);
    zm::put_u16(reinterpret_cast<uint8_t*>(f.data()) + 6, d.frequency);
    seal(f);
    return f;
}

// The frame starts zeroed, so value bytes past n stay 0; capping at VALUE_MAX keeps the copy
// inside the value area, and the status goes in the byte a request uses for its operation.
QByteArray LLSSimSensor::param_reply(uint8_t idx, uint8_t status, const uint8_t* value, uint8_t len) const {
    QByteArray f(zm::LLS_PARAM_FRAME_LEN, '\0');
    f[0] = static_cast<char>(zm::LLS_PREFIX_REPLY);
    f[1] = static_cast<char>(address());
    f[2] = static_cast<char>(zm::LLS_CMD_PARAM);
    f[zm::LLS_PARAM_IDX_OFS] = static_cast<char>(idx);
    const uint8_t n = std::min<uint8_t>(len, t_param_value::VALUE_MAX);
    f[zm::LLS_PARAM_LEN_OFS] = static_cast<char>(n);
    f[zm::LLS_PARAM_OP_OFS] = static_cast<char>(status);
    if (n)
        std::memcpy(f.data() + zm::LLS_PARAM_VALUE_OFS, value, n);
    seal(f);
    return f;
}

QByteArray LLSSimSensor::param_reply(uint8_t idx, uint8_t status) const {
    const t_param_value p = param(idx);
    return param_reply(idx, status, p.value, p.len);
}

bool LLSSimSensor::apply_write(uint8_t idx, const uint8_t* value, uint8_t len, qint64 now_ms) {
    using namespace zm;
    // Writes of a fixed-size parameter must carry exactly the stored length, or they are refused.
    const auto same_len = [&] { return len == m_params[idx].len; };
    switch (idx) {
    case LLS_P_USART_SPEED:
    case LLS_P_SENSOR_LEN:
    case LLS_P_NORM_VALUE_MIN:
    case LLS_P_NORM_VALUE_MAX:
    case LLS_P_AVG_STAGES:
    case LLS_P_SENSOR_TC:
    case LLS_P_AVG_TYPE:
    case LLS_P_SENSOR_TC_TYPE:
    case LLS_P_FREQ_OUT_MIN:
    case LLS_P_FREQ_OUT_MAX:
        if (!same_len())
            return false;
        std::memcpy(m_params[idx].value, value, len);
        return true;
    case LLS_P_NET_ADDRESS:
    case LLS_P_PERIOD_MIN:
    case LLS_P_PERIOD_MAX: {
        if (!same_len())
            return false;
        // The value is decoded in a copy and stored only if it passes, so a refused write keeps
        // the old one; a new address takes effect at the next request, as Line::sensor looks
        // sensors up by address().
        t_param_value p = m_params[idx];
        std::memcpy(p.value, value, len);
        const qint64 v = p.number();
        // Address 0 and the search address 255 cannot be taken; a zero period would divide by zero.
        if (v <= 0 || (idx == LLS_P_NET_ADDRESS && v >= kBroadcast))
            return false;
        m_params[idx] = p;
        return true;
    }
    case LLS_P_CALIBRATE_EMPTY_CMD:
    case LLS_P_CALIBRATE_FULL_CMD:
    case LLS_P_CALIBRATE_AUTO_CMD: {
        if (len < 2)
            return false;
        // The argument is the level to assign: empty calibration ties it to the current period as
        // PERIOD_MIN and sets flag bit 0, full uses PERIOD_MAX and bit 1, auto sets both bits with
        // the 640 and 1280 periods.
        const uint16_t level = zm::get_u16(value);
        if (idx == LLS_P_CALIBRATE_EMPTY_CMD) {
            set_number(LLS_P_NORM_VALUE_MIN, level);
            set_number(LLS_P_PERIOD_MIN, current_period(now_ms));
            set_number(LLS_P_DEVICE_FLAGS, number(LLS_P_DEVICE_FLAGS) | 1u);
        } else if (idx == LLS_P_CALIBRATE_FULL_CMD) {
            set_number(LLS_P_NORM_VALUE_MAX, level);
            set_number(LLS_P_PERIOD_MAX, current_period(now_ms));
            set_number(LLS_P_DEVICE_FLAGS, number(LLS_P_DEVICE_FLAGS) | 2u);
        } else {
            set_number(LLS_P_NORM_VALUE_MIN, 0);
            set_number(LLS_P_NORM_VALUE_MAX, level);
            set_number(LLS_P_PERIOD_MIN, kPeriodEmpty);
            set_number(LLS_P_PERIOD_MAX, kPeriodFull);
            set_number(LLS_P_DEVICE_FLAGS, number(LLS_P_DEVICE_FLAGS) | 3u);
        }
        return true;
    }
    case LLS_P_ADD_CT_REC_CMD: {
        if (len < 4)
            return false;
        // An empty record is refused; an existing value only has its volume replaced, even in a
        // full table, while a new value is inserted in sorted place until CT_RECORDS_MAX is
        // reached.
        const zm::t_ct_record rec{zm::get_u16(value), zm::get_u16(value + 2)};
        if (rec.empty())
            return false;
        auto it = std::lower_bound(m_ct.begin(), m_ct.end(), rec.value,
                                   [](const zm::t_ct_record& r, uint16_t v) { return r.value < v; });
        if (it != m_ct.end() && it->value == rec.value) {
            it->volume = rec.volume;
            return true;
        }
        if (static_cast<int>(m_ct.size()) >= CT_RECORDS_MAX)
            return false;
        m_ct.insert(it, rec);
        return true;
    }
    case LLS_P_REMOVE_CT_REC_CMD: {
        // The argument is a position in the table, not a value: 0 removes the first record.
        if (len < 2 || zm::get_u16(value) >= m_ct.size())
            return false;
        m_ct.erase(m_ct.begin() + zm::get_u16(value));
        return true;
    }
    case LLS_P_FORCE_FW_UPDATE:
        return true; // acknowledged; the simulated sensor has no loader to enter
    case PIN_CHANGE_IDX:
        // The first LLS_PIN_LEN value bytes become the PIN field every later write must carry.
        if (len < LLS_PIN_LEN)
            return false;
        m_pin = QByteArray(reinterpret_cast<const char*>(value), LLS_PIN_LEN);
        return true;
    default:
        return false; // read-only or unknown
    }
}

QByteArray LLSSimSensor::handle_request(const QByteArray& frame, qint64 now_ms) {
    const auto* f = reinterpret_cast<const uint8_t*>(frame.constData());
    // Frames shorter than three bytes get no reply; a read-data request is answered whatever its
    // other bytes hold.
    if (frame.size() < 3)
        return {};
    if (f[2] == zm::LLS_CMD_READ_DATA)
        return read_data_reply(now_ms);
    if (f[2] != zm::LLS_CMD_PARAM || frame.size() < zm::LLS_PARAM_FRAME_LEN)
        return {};
    const uint8_t idx = f[zm::LLS_PARAM_IDX_OFS];
    const uint8_t len = f[zm::LLS_PARAM_LEN_OFS];
    const uint8_t op = f[zm::LLS_PARAM_OP_OFS];
    // A read answers with status Ok even for an unknown index, whose value is then empty.
    if (op == zm::LLS_OP_READ)
        return param_reply(idx, kStatusOk);
    if (op != zm::LLS_OP_WRITE)
        return {};
    const QByteArray pin = frame.mid(zm::LLS_PARAM_PIN_OFS, zm::LLS_PIN_LEN);
    // A wrong PIN gets the rejected status and the unchanged value, before any length check or
    // write.
    if (!pin_accepted(pin))
        return param_reply(idx, zm::LLS_STATUS_PIN_REJECTED);
    // An oversized length is answered Ok with the current value and nothing is applied.
    if (len > t_param_value::VALUE_MAX)
        return param_reply(idx, kStatusOk);
    const uint8_t* value = f + zm::LLS_PARAM_VALUE_OFS;
    const bool done = apply_write(idx, value, len, now_ms);
    if (idx == zm::PIN_CHANGE_IDX)
        return param_reply(idx, kStatusOk, nullptr, 0); // the new PIN is not sent back
    // A command answers with its argument; a parameter with the value it now holds.
    if (done && zm::lls_is_command(idx))
        return param_reply(idx, kStatusOk, value, len);
    // Also reached when apply_write refused: the sensor still answers Ok, with the unchanged
    // value.
    return param_reply(idx, kStatusOk);
}

// Every sensor gets the same PIN; with no addresses one sensor at address 1 is made, so m_sensors
// is never empty and sensor() may take front().
LLSSimSensor::Line::Line(const QList<uint8_t>& addresses, const QString& pin) {
    for (uint8_t a : addresses)
        m_sensors.emplace_back(a, pin);
    if (m_sensors.empty())
        m_sensors.emplace_back(1, pin);
}

// First sensor whose current address matches; 255 falls back to the first sensor only when no
// sensor holds it.
LLSSimSensor* LLSSimSensor::Line::sensor(uint8_t address) {
    for (LLSSimSensor& s : m_sensors)
        if (s.address() == address)
            return &s;
    return address == kBroadcast ? &m_sensors.front() : nullptr;
}

QByteArray LLSSimSensor::Line::feed(const QByteArray& bytes, qint64 now_ms, QList<Exchange>* exchanges) {
    // Bytes arriving more than kGapMs after the previous ones drop an unfinished request: half a
    // frame at 1000 ms and the rest at 1300 ms leaves only the rest, rescanned for a prefix.
    if (m_last_rx >= 0 && now_ms - m_last_rx > kGapMs)
        m_pending.clear();
    m_last_rx = now_ms;
    m_pending += bytes;
    QByteArray replies;
    while (!m_pending.isEmpty()) {
        const auto* p = reinterpret_cast<const uint8_t*>(m_pending.constData());
        if (p[0] != zm::LLS_PREFIX_REQUEST) {
            m_pending.remove(0, 1);
            continue;
        }
        // The command byte decides the length, so three bytes must be in before anything is
        // judged; otherwise wait for more.
        if (m_pending.size() < 3)
            break;
        const int need = request_len(p[2]);
        if (need == 0) {
            ++m_dropped;
            m_pending.remove(0, 1);
            continue;
        }
        if (m_pending.size() < need)
            break;
        if (zm::crc8_dallas(p, static_cast<size_t>(need - 1)) != p[need - 1]) {
            // Not a frame after all (or a damaged one): look for the next prefix inside it.
            ++m_dropped;
            m_pending.remove(0, 1);
            continue;
        }
        const QByteArray frame = m_pending.left(need);
        m_pending.remove(0, need);
        // A frame no sensor owns gets an empty reply; Request noise keeps the sensor from seeing
        // it, Reply noise lets it act, and both clear the reply, which is still recorded.
        const Noise* noise = take_noise(frame);
        LLSSimSensor* s = sensor(static_cast<uint8_t>(frame[1]));
        QByteArray reply;
        if (s && !(noise && noise->what == Loss::Request))
            reply = s->handle_request(frame, now_ms);
        if (noise)
            reply.clear();
        replies += reply;
        if (exchanges)
            exchanges->append({frame, reply});
    }
    return replies;
}

void LLSSimSensor::Line::add_noise(Loss what, uint8_t idx, int times) {
    if (times > 0)
        m_noise.push_back({what, idx, times});
}

const LLSSimSensor::Line::Noise* LLSSimSensor::Line::take_noise(const QByteArray& frame) {
    // Only full-length parameter writes can be hit; the first entry with writes left for this
    // index is counted down, and spent entries stay with times 0.
    if (frame.size() != zm::LLS_PARAM_FRAME_LEN || frame[zm::LLS_PARAM_OP_OFS] != zm::LLS_OP_WRITE)
        return nullptr;
    const auto idx = static_cast<uint8_t>(frame[zm::LLS_PARAM_IDX_OFS]);
    for (Noise& n : m_noise) {
        if (n.times > 0 && n.idx == idx) {
            --n.times;
            return &n;
        }
    }
    return nullptr;
}

/*
 * Answers Modbus RTU requests from a simulated flow meter. The fuel volume is a closed-form
 * function of time: a mean flow plus a sine wave, integrated. Each input register is derived from
 * that volume, or from sines of time, whenever it is read. handle_request validates a frame, then
 * builds a read reply register by register, or applies a single-register write. ppl and netaddress
 * are state that writes change and reads return.
 */
#include "simlib/sim_flowmeter.h"

#include "flowmeter/flowmeterregisters.h"
#include "flowmeter/modbuscodec.h"

#include <cmath>

namespace zmsim {
namespace {
constexpr double kPi = 3.14159265358979323846;
// Flow in litres per hour: a mean with a wave of this amplitude and period on top.
constexpr uint8_t kIllegalAddress = 2;
constexpr double kMeanLph = 90, kWaveLph = 60, kWaveSeconds = 120;

uint16_t low(uint32_t v) {
    return static_cast<uint16_t>(v & 0xFFFF);
}
uint16_t high(uint32_t v) {
    return static_cast<uint16_t>(v >> 16);
}

QByteArray sealed(QByteArray f) {
    // Two zero bytes are appended and the whole frame, including them, is passed to
    // t_modbus_codec::seal.
    f.append(2, '\0');
    t_modbus_codec::seal(reinterpret_cast<uint8_t*>(f.data()), static_cast<size_t>(f.size()));
    return f;
}
QByteArray exception_reply(uint8_t function, uint8_t code) {
    QByteArray r;
    r.append(static_cast<char>(zm::dfm::UNIT));
    // A Modbus exception reply is the function code with the exception flag set, followed by one
    // code byte; kIllegalAddress is code 2.
    r.append(static_cast<char>(function | t_modbus_codec::EXCEPTION_FLAG));
    r.append(static_cast<char>(code));
    return sealed(r);
}
} // namespace

double SimFlowMeter::flow_lph(qint64 now_ms) const {
    const double t = now_ms / 1000.0;
    // Ranges from 30 to 150 L/h: at t = 30 s the sine is 1, giving 150; at t = 90 s it gives 30.
    return kMeanLph + kWaveLph * std::sin(2 * kPi * t / kWaveSeconds);
}

double SimFlowMeter::litres(qint64 now_ms) const {
    // The integral of the flow since time 0, so that every reading follows from the time alone.
    const double t = now_ms / 1000.0;
    // Integral of 60·sin(2πt/120) is 7200/π·(1−cos). At t = 60 s: (5400 + 4583.7)/3600 ≈ 2.773 L
    // added to litres_at_start.
    const double wave = kWaveLph * kWaveSeconds / (2 * kPi) * (1 - std::cos(2 * kPi * t / kWaveSeconds));
    return litres_at_start + (kMeanLph * t + wave) / 3600.0;
}

uint16_t SimFlowMeter::input_register(uint16_t reg, qint64 now_ms) const {
    using namespace zm::dfm;
    const double l = litres(now_ms);
    // ppl is in hundredths, so the default 10000 gives 100 pulses per litre. At the start volume
    // that is 1234567 pulses, truncated.
    const auto pulses = static_cast<uint32_t>(l * ppl / 100.0);
    const auto millilitres = static_cast<uint32_t>(std::llround(l * 1000));
    const double t = now_ms / 1000.0;
    switch (reg) {
    case BLOCK_DATA + 0:
    case BLOCK_DATA + 1:
        // 32-bit values are split with the low word at the lower register number.
        return reg == BLOCK_DATA ? low(pulses) : high(pulses);
    case BLOCK_DATA + 2:
        return 17; // a few pulses once ran backwards
    case BLOCK_DATA + 4:
    case BLOCK_DATA + 5:
        return reg == BLOCK_DATA + 4 ? low(pulses) : high(pulses);
    case BLOCK_DATA + 6:
    case BLOCK_DATA + 7:
        return reg == BLOCK_DATA + 6 ? low(pulses / 2) : high(pulses / 2);
    case BLOCK_DATA + 10:
        return low(millilitres);
    case BLOCK_DATA + 11:
        // Also the high word of the litres: the outside temperature the meter's users are shown.
        return high(millilitres);
    case BLOCK_DATA + 13:
        // Varies between 2280 and 2580 with a 600 s period.
        return static_cast<uint16_t>(std::lround(2430 + 150 * std::sin(2 * kPi * t / 600)));
    case BLOCK_DATA + 14:
    case BLOCK_DATA + 15: {
        const auto mlph = static_cast<uint32_t>(std::lround(flow_lph(now_ms) * 1000));
        return reg == BLOCK_DATA + 14 ? low(mlph) : high(mlph);
    }
    case REG_NETADDRESS:
        return netaddress;
    case BLOCK_SETTINGS + 3:
        return fw_version;
    case REG_PPL:
        return ppl;
    default:
        break;
    }
    if (reg >= BLOCK_ADC && reg < BLOCK_ADC + 6)
        return static_cast<uint16_t>(std::lround(2048 + 300 * std::sin(2 * kPi * t / 45 + reg)));
    return 0;
}

QByteArray SimFlowMeter::handle_request(const QByteArray& frame, qint64 now_ms) {
    const auto* f = reinterpret_cast<const uint8_t*>(frame.constData());
    // The CRC of the first six bytes must equal bytes 6 and 7, read low byte first. Frames for
    // another unit are dropped too.
    if (frame.size() != t_modbus_codec::REQUEST_LEN || f[0] != zm::dfm::UNIT ||
        t_modbus_codec::crc16(f, 6) != static_cast<uint16_t>(f[6] | (f[7] << 8))) {
        ++dropped;
        return {};
    }
    const auto reg = static_cast<uint16_t>((f[2] << 8) | f[3]);
    const auto arg = static_cast<uint16_t>((f[4] << 8) | f[5]);
    // A count of 1..125 registers keeps the byte count (at most 250) within one byte. Values go
    // out high byte first.
    if (f[1] == t_modbus_codec::FN_READ_INPUT_REGISTERS && arg >= 1 && arg <= 125) {
        QByteArray r;
        r.append(static_cast<char>(f[0]));
        r.append(static_cast<char>(f[1]));
        r.append(static_cast<char>(arg * 2));
        for (uint16_t i = 0; i < arg; ++i) {
            const uint16_t v = input_register(static_cast<uint16_t>(reg + i), now_ms);
            r.append(static_cast<char>(v >> 8));
            r.append(static_cast<char>(v & 0xFF));
        }
        return sealed(r);
    }
    if (f[1] == t_modbus_codec::FN_WRITE_SINGLE_REGISTER) {
        // Writes to any other register, or a reboot register write without REBOOT_CMD, get the
        // illegal-address exception.
        if (reg == zm::dfm::REG_NETADDRESS)
            netaddress = arg;
        else if (reg == zm::dfm::REG_PPL)
            ppl = arg;
        else if (reg == zm::dfm::REG_REBOOT && arg == zm::dfm::REBOOT_CMD)
            ++reboots;
        else
            return exception_reply(f[1], kIllegalAddress);
        return frame; // a write is answered with its own frame
    }
    // Other function codes, and reads with a count of 0 or above 125, get silence.
    ++dropped;
    return {};
}
} // namespace zmsim

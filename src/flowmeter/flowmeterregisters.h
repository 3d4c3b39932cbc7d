#pragma once
// The flow meter's register map and the decoding of its three register blocks. Pure: register bytes in,
// values out. A reply may be shorter than the block asked for (an exception, a cut frame): a value whose
// registers did not all arrive is left empty, never read past what was received.
#include <QMetaType>
#include <cstdint>
#include <optional>

namespace zm::dfm {
// The meter answers unit 255 whatever network address it has.
constexpr uint8_t UNIT = 255;
constexpr uint16_t BLOCK_DATA = 1000;
constexpr uint16_t BLOCK_SETTINGS = 2000;
constexpr uint16_t BLOCK_ADC = 3000;
constexpr uint16_t BLOCK_REGS = 16;
constexpr uint16_t REG_NETADDRESS = 2000;
constexpr uint16_t REG_REBOOT = 2002;
constexpr uint16_t REG_PPL = 2004;
constexpr uint16_t REBOOT_CMD = 5555;
constexpr double PPL_MAX = 655.35;

// Block 1000. 32-bit values span two registers, the low word first.
struct DataBlock {
    std::optional<uint32_t> current;
    std::optional<uint32_t> reverse;
    std::optional<uint32_t> counter[3];
    std::optional<uint32_t> litres; // thousandths of a litre
    // Offset 11 (also the litres' high word) is what the meter's users have always been shown.
    std::optional<uint16_t> temp_ext;  // hundredths of a degree
    std::optional<uint16_t> temp_int;  // hundredths of a degree
    std::optional<uint32_t> momentary; // thousandths of a litre per hour
};

// Block 2000.
struct SettingsBlock {
    std::optional<uint16_t> netaddress;
    std::optional<uint16_t> fw_version; // low byte major, high byte minor
    std::optional<uint16_t> ppl;        // hundredths of a pulse per litre
};

// Block 3000: two readings per channel.
struct AdcBlock {
    struct Channel {
        uint16_t first = 0;
        uint16_t second = 0;
    };
    std::optional<Channel> channel[3];
};

// `bytes` are the register words as received (big-endian), `count` how many bytes arrived.
DataBlock decode_data_block(const uint8_t* bytes, int count);
SettingsBlock decode_settings_block(const uint8_t* bytes, int count);
AdcBlock decode_adc_block(const uint8_t* bytes, int count);

// Pulses per litre as register 2004 holds them: hundredths, in single precision, truncated; kept within
// what the register holds.
uint16_t ppl_register_value(double ppl);
} // namespace zm::dfm

Q_DECLARE_METATYPE(zm::dfm::DataBlock)
Q_DECLARE_METATYPE(zm::dfm::SettingsBlock)
Q_DECLARE_METATYPE(zm::dfm::AdcBlock)

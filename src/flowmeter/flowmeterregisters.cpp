/*
 * Decodes the flowmeter's register replies into optional fields. Each decoder wraps the reply
 * bytes in Regs and asks for registers by index, so a field whose registers lie past the received
 * bytes stays empty instead of being read beyond them.
 */
#include "flowmeter/flowmeterregisters.h"

#include <algorithm>

namespace zm::dfm {
namespace {
// Registers of a reply, bounded by what really arrived.
class Regs {
  public:
    // A null buffer counts as zero bytes, so every has() call returns false.
    Regs(const uint8_t* bytes, int count) : bytes(bytes), count(bytes ? count : 0) {}
    // Register i spans bytes 2i and 2i+1; example: with 6 bytes, has(2) is true but has(2, 2) is
    // false.
    bool has(int i, int n = 1) const { return (i + n) * 2 <= count; }
    uint16_t u16(int i) const { return static_cast<uint16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]); }
    // Each register is big-endian, but the low register comes first: bytes 00 01 00 02 give
    // 0x00020001.
    uint32_t u32(int i) const {
        return static_cast<uint32_t>(u16(i)) | (static_cast<uint32_t>(u16(i + 1)) << 16);
    }
    std::optional<uint16_t> opt16(int i) const {
        return has(i) ? std::optional<uint16_t>(u16(i)) : std::nullopt;
    }
    std::optional<uint32_t> opt32(int i) const {
        return has(i, 2) ? std::optional<uint32_t>(u32(i)) : std::nullopt;
    }

  private:
    const uint8_t* bytes;
    int count;
};
} // namespace

DataBlock decode_data_block(const uint8_t* bytes, int count) {
    const Regs r(bytes, count);
    DataBlock b;
    b.current = r.opt32(0);
    b.reverse = r.opt32(2);
    for (int ch = 0; ch < 3; ++ch)
        b.counter[ch] = r.opt32(4 + 2 * ch);
    b.litres = r.opt32(10);
    b.temp_ext = r.opt16(11);
    b.temp_int = r.opt16(13);
    b.momentary = r.opt32(14);
    return b;
}

SettingsBlock decode_settings_block(const uint8_t* bytes, int count) {
    const Regs r(bytes, count);
    SettingsBlock b;
    b.netaddress = r.opt16(REG_NETADDRESS - BLOCK_SETTINGS);
    b.fw_version = r.opt16(3);
    b.ppl = r.opt16(REG_PPL - BLOCK_SETTINGS);
    return b;
}

AdcBlock decode_adc_block(const uint8_t* bytes, int count) {
    const Regs r(bytes, count);
    AdcBlock b;
    for (int ch = 0; ch < 3; ++ch) {
        const int i = 2 * ch;
        // A channel is set only when both of its registers arrived.
        if (r.has(i, 2))
            b.channel[ch] = AdcBlock::Channel{r.u16(i), r.u16(i + 1)};
    }
    return b;
}

uint16_t ppl_register_value(double ppl) {
    // The dialog rounds its limit to its one decimal, so 655.4 can be entered; its hundredths would not
    // fit the register and would wrap to a tiny value.
    const double bounded = std::clamp(ppl, 0.0, PPL_MAX);
    // Example: 12.5 gives 1250; the float product is truncated, not rounded.
    const float hundredths = static_cast<float>(bounded) * 100.0f;
    return static_cast<uint16_t>(static_cast<uint32_t>(hundredths) & 0xFFFF);
}
} // namespace zm::dfm

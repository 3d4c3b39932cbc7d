#pragma once
// Shared by the fuzz targets. A target is one LLVMFuzzerTestOneInput that feeds the fuzzer's bytes to a
// pure decoder and checks what the decoder promises; a broken promise aborts, so libFuzzer keeps the
// input and the corpus replay under ctest fails on it.
#include <QByteArray>
#include <QLoggingCategory>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ZM_FUZZ_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZM_FUZZ_LSAN 1
#endif
#endif
#ifdef ZM_FUZZ_LSAN
#include <sanitizer/lsan_interface.h>
#endif

#define FUZZ_CHECK(cond)                                                                                     \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::fprintf(stderr, "%s:%d: promise broken: %s\n", __FILE__, __LINE__, #cond);                  \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

namespace fuzz {
// The decoders log every chunk; formatting that to stderr would cost more than the decoding itself. The
// tool's own categories are switched off, as QT_LOGGING_RULES="zm.*=false" would: a message from
// anywhere else (Qt itself, a stray qDebug) still shows.
inline void quiet_logs() {
    static const bool installed = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("zm.*=false"));
        return true;
    }();
    (void)installed;
}

// Inputs that drive a stream or a state machine are cut here: room for the longest reply (128 bytes) in
// several chunks and more, or a few dozen steps, reaches every state; longer inputs only slow each run.
constexpr size_t STEPS_INPUT_MAX = 256;

// Allocations made while one of these lives are not reported as leaks. Only for a library's own leak that
// the project cannot mend, around the one call that shows it.
class LeaksIgnored {
  public:
#ifdef ZM_FUZZ_LSAN
    LeaksIgnored() {
        __lsan_disable();
    }
    ~LeaksIgnored() {
        __lsan_enable();
    }
#else
    // Without the leak sanitizer (a plain or Release build) there is nothing to hold off; user-provided,
    // so that the guard is not taken for an unused variable.
    LeaksIgnored() {}
    ~LeaksIgnored() {}
#endif
    LeaksIgnored(const LeaksIgnored&) = delete;
    LeaksIgnored& operator=(const LeaksIgnored&) = delete;
};

// Reads the fuzzer's bytes front to back; past the end it yields zeros and empty spans, so a target
// never has to guard each read.
class Input {
  public:
    Input(const uint8_t* data, size_t size) : p(data), n(size) {}

    bool empty() const { return n == 0; }
    size_t left() const { return n; }

    uint8_t byte() {
        if (n == 0)
            return 0;
        --n;
        return *p++;
    }
    uint16_t u16() { return static_cast<uint16_t>(byte() | (byte() << 8)); }

    // Up to `want` bytes, in a vector of exactly the size taken: a decoder that reads past it trips ASan.
    std::vector<uint8_t> take(size_t want) {
        const size_t k = want < n ? want : n;
        std::vector<uint8_t> v(p, p + k);
        p += k;
        n -= k;
        return v;
    }
    std::vector<uint8_t> rest() { return take(n); }

  private:
    const uint8_t* p;
    size_t n;
};

// A fixed-size wire record (a 63-byte packet, a 64-byte report) from the input: zero-padded when the input
// is short, extra bytes ignored. The heap block is exactly `size` bytes so an over-read is caught.
inline std::vector<uint8_t> fixed(const uint8_t* data, size_t len, size_t size) {
    std::vector<uint8_t> v(size, 0);
    std::memcpy(v.data(), data, len < size ? len : size);
    return v;
}

// Dallas/Maxim CRC-8 and CRC-16/MODBUS are reflected with no final XOR: a frame followed by its own CRC
// (the Modbus one low byte first) runs the register back to zero. The targets check CRCs with this
// residue, independently of how the decoders compute them.
inline uint8_t dallas_residue(const uint8_t* d, size_t len) {
    uint8_t crc = 0;
    for (size_t i = 0; i < len; ++i) {
        crc ^= d[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? static_cast<uint8_t>((crc >> 1) ^ 0x8C) : static_cast<uint8_t>(crc >> 1);
    }
    return crc;
}
inline uint16_t modbus_residue(const uint8_t* d, size_t len) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < len; ++i) {
        crc ^= d[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

inline QByteArray bytes(const std::vector<uint8_t>& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<int>(v.size()));
}
} // namespace fuzz

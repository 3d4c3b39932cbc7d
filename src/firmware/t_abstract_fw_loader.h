#pragma once
// What a firmware loader needs from the side it runs on: a report channel to the receiver, a way to wait,
// to log and to show progress. The transfer itself lives in the classes below it.
#include <cstdint>

#if defined(__GNUC__)
#define ZM_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define ZM_PRINTF_FORMAT(fmt, args)
#endif

class t_abstract_fw_loader {
  public:
    virtual ~t_abstract_fw_loader() = default;

    // Bytes read, 0 on time-out, -1 on error.
    virtual int read_report(uint8_t* buffer, int length, int timeout_ms) = 0;
    // Bytes written, -1 on error.
    virtual int write_report(const uint8_t* buffer, int length) = 0;
    virtual void show_progress(uint32_t total, uint32_t done) = 0;
    // 0 when the receiver confirmed the whole image, -1 otherwise.
    virtual int load(const uint8_t* image, uint32_t size) = 0;
    virtual void delay_ms(int ms) = 0;
    virtual void log(const char* format, ...) ZM_PRINTF_FORMAT(2, 3) = 0;

  protected:
    virtual int load_impl(const uint8_t* image, uint32_t size) = 0;
};

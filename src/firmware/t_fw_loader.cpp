/*
 * Shared loader plumbing: delays go to the program clock, log text goes to the link debug
 * category, and wait_reply polls reports until the wanted id arrives.
 */
#include "firmware/t_fw_loader.h"

#include "common/clock.h"
#include "common/logcategories.h"
#include "link/adapterpacket.h"

#include <QDebug>
#include <QString>
#include <cstdarg>
#include <cstdio>

void t_fw_loader::delay_ms(int ms) {
    zm::delay_ms(ms);
}

void t_fw_loader::log(const char* format, ...) {
    char text[LOG_TEXT_MAX + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    qCDebug(lcLink).noquote() << QStringLiteral("[LOG] ") + QString::fromUtf8(text);
}

int t_fw_loader::wait_reply(uint8_t reply_id, uint8_t* buffer, int timeout_ms) {
    // Example: a 12500 ms timeout gives 251 reads of 50 ms each; reports with other ids are
    // skipped.
    const int reads = timeout_ms / REPLY_POLL_MS + 1;
    for (int i = 0; i < reads; ++i) {
        const int n = read_report(buffer, REPLY_READ_SIZE, REPLY_POLL_MS);
        if (n <= 0)
            continue;
        if (buffer[0] == reply_id)
            return n;
        if (buffer[0] == zm::HID_REPORT_DEBUG)
            log("DBG: %s\n", zm::report_text(buffer, n).toUtf8().constData());
    }
    return -1;
}

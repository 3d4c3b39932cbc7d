#pragma once
// Monotonic milliseconds for every duration in the tool (reply limits, time-outs, deadlines). Unlike the
// time of day it never wraps at midnight. Tests replace it with a clock they advance by hand.
#include <QtGlobal>
#include <functional>

namespace zm {
qint64 now_ms();

// Now as milliseconds since the epoch in local time (UTC plus the zone's offset). The offset is looked up
// once a minute, at the turn of a UTC minute (zones change it on whole minutes): asking the C library for
// the local time reads the time zone file each time, which cost more than a log line or a CSV line itself.
// Safe from any thread.
qint64 local_epoch_ms();

// Blocking wait used by firmware transfers that pace the device; tests record the waits instead.
void delay_ms(int ms);

namespace testing {
// Installs a manual clock starting at `start_ms`; returns nothing, use advance/set to move it.
void use_manual_clock(qint64 start_ms = 1000);
void advance_clock(qint64 ms);
void use_real_clock();
// Replaces delay_ms; nullptr restores the real sleep.
void set_delay_hook(std::function<void(int)> hook);
} // namespace testing
} // namespace zm

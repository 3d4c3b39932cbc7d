/*
 * Implements both sides of a simulated HID port over one shared SimAdapterState: SimulatedAdapter
 * is the port the tool uses, and SimControl is what a test or the demo holds. Every access takes
 * the state's mutex. Each change that could end a waiting read (a queued report, a flag set
 * through set(), a close) notifies the condition variable. Reports reach the host through the
 * to_host queue, oldest first. While recording is on, written reports are kept in `written`, and
 * the on_write hook runs afterwards, outside the lock.
 */
#include "simlib/simulated_adapter.h"

#include <chrono>
#include <cstring>

namespace zmsim {

zm::HidPort::OpenResult SimulatedAdapter::open(uint16_t vendor, uint16_t product) {
    std::lock_guard<std::mutex> l(s_->m);
    ++s_->open_calls;
    // Only this one vendor and product pair is accepted. Presence is checked before permission, so
    // an absent adapter reports NotFound even when permission is denied.
    if (vendor != 0x0483 || product != 0x5711 || !s_->present)
        return OpenResult::NotFound;
    if (s_->permission_denied)
        return OpenResult::NoPermission;
    s_->open = true;
    // Opening again clears an earlier unplug, so a test can replug the adapter by reopening it.
    s_->unplugged = false;
    return OpenResult::Ok;
}

bool SimulatedAdapter::is_open() const {
    std::lock_guard<std::mutex> l(s_->m);
    return s_->open;
}

int SimulatedAdapter::read(uint8_t* buf, size_t len, int timeout_ms) {
    std::unique_lock<std::mutex> l(s_->m);
    // The time-out is recorded before the open check, so reads on a closed port still show up in
    // read_timeouts.
    if (s_->record)
        s_->read_timeouts.push_back(timeout_ms);
    if (!s_->open)
        return -1;
    // Counted while the read may wait, so close() can tell that it ran during a read.
    ++s_->reads_in_progress;
    if (s_->hold_reads) {
        // hold_reads takes precedence over blocking_reads and ignores the time-out. A close
        // notifies, but the wait goes on until hold_reads is false.
        s_->cv.wait(l, [&] { return !s_->hold_reads; });
    } else if (s_->blocking_reads) {
        s_->cv.wait_for(l, std::chrono::milliseconds(timeout_ms),
                        [&] { return !s_->to_host.empty() || s_->unplugged || !s_->blocking_reads; });
    }
    --s_->reads_in_progress;
    // An unplug outranks queued reports: the read fails even with reports waiting.
    if (s_->unplugged)
        return -1;
    if (s_->to_host.empty())
        return 0;
    Report r = std::move(s_->to_host.front());
    s_->to_host.pop_front();
    // A report longer than the caller's buffer is cut to len bytes and the rest of it is dropped.
    // The result is the number of bytes copied.
    const size_t n = std::min(len, r.size());
    std::memcpy(buf, r.data(), n);
    return static_cast<int>(n);
}

int SimulatedAdapter::write(const uint8_t* buf, size_t len) {
    // The hook is copied under the lock and called after the lock is released, because on_write
    // may call push(), which takes the same mutex.
    std::function<void(const Report&)> hook;
    Report r(buf, buf + len);
    {
        std::lock_guard<std::mutex> l(s_->m);
        if (!s_->open || s_->unplugged || s_->fail_writes)
            return -1;
        if (s_->record)
            s_->written.push_back(r);
        hook = s_->on_write;
    }
    if (hook)
        hook(r);
    // A successful write always reports the full length.
    return static_cast<int>(len);
}

void SimulatedAdapter::close() {
    std::lock_guard<std::mutex> l(s_->m);
    // Closing a port that is not open does nothing and is not counted.
    if (!s_->open)
        return;
    ++s_->close_calls;
    if (s_->reads_in_progress > 0)
        s_->closed_during_read = true;
    s_->open = false;
    s_->cv.notify_all();
}

void SimControl::push(Report r) {
    std::lock_guard<std::mutex> l(s->m);
    s->to_host.push_back(std::move(r));
    s->cv.notify_all();
}

void SimControl::push_packet(const QByteArray& packet) {
    // Always a full 64-byte report: id 9, then up to 63 packet bytes. Longer packets are truncated
    // and shorter ones zero-padded.
    Report r(64, 0);
    r[0] = 9;
    std::memcpy(r.data() + 1, packet.constData(), std::min<size_t>(63, packet.size()));
    push(std::move(r));
}

void SimControl::push_text(uint8_t report_id, const QByteArray& text) {
    Report r(64, 0);
    r[0] = report_id;
    std::memcpy(r.data() + 1, text.constData(), std::min<size_t>(63, text.size()));
    push(std::move(r));
}

void SimControl::push_rs485_reply(const QByteArray& reply, int chunk) {
    constexpr int kRs485Rx = 6;
    // Byte 0 is the type, byte 4 the piece's length and the data starts at byte 5. For example, a
    // 130-byte reply with chunk 60 gives pieces of 60, 60 and 10 bytes. An empty reply pushes
    // nothing, and chunk must be positive for the loop to advance.
    for (int at = 0; at < reply.size(); at += chunk) {
        const QByteArray part = reply.mid(at, chunk);
        QByteArray packet(63, '\0');
        packet[0] = static_cast<char>(kRs485Rx);
        packet[4] = static_cast<char>(part.size());
        packet.replace(5, part.size(), part);
        push_packet(packet);
    }
}

// Runs f on the state under the lock, then wakes any waiting read so that a changed flag is seen
// at once.
void SimControl::set(std::function<void(SimAdapterState&)> f) {
    std::lock_guard<std::mutex> l(s->m);
    f(*s);
    s->cv.notify_all();
}

void SimControl::release_reads() {
    set([](SimAdapterState& st) { st.hold_reads = false; });
}

std::vector<Report> SimControl::written() {
    std::lock_guard<std::mutex> l(s->m);
    // Returns a copy, so the caller can inspect it without holding the lock.
    return s->written;
}

QList<QByteArray> SimControl::written_texts() {
    QList<QByteArray> out;
    for (const Report& r : written())
        if (!r.empty() && r[0] == 6)
            out << QByteArray(reinterpret_cast<const char*>(r.data() + 1));
    return out;
}

void SimControl::clear_written() {
    std::lock_guard<std::mutex> l(s->m);
    s->written.clear();
}

// A 63-byte packet whose leading bytes are the given values; the remaining bytes are zero.
QByteArray packet_bytes(std::initializer_list<int> bytes) {
    QByteArray b(63, '\0');
    int i = 0;
    for (int v : bytes)
        b[i++] = static_cast<char>(v);
    return b;
}
} // namespace zmsim

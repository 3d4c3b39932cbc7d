#pragma once
// Plays the adapter's side of the HID port, for the tests and under the demo's virtual adapter: the test
// queues reports for the tool to read, sees every report the tool writes, and can unplug the adapter,
// deny permission or make writes fail.
#include "link/hidport.h"

#include <QByteArray>
#include <QList>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace zmsim {
using Report = std::vector<uint8_t>;

struct SimAdapterState {
    std::mutex m;
    std::condition_variable cv;
    std::deque<Report> to_host;
    std::vector<Report> written;
    bool present = true;
    bool permission_denied = false;
    bool open = false;
    bool unplugged = false;      // reads and writes fail
    bool fail_writes = false;    // writes fail, reads go on
    bool blocking_reads = false; // reads wait (up to their time-out) for a report instead of returning 0
    bool hold_reads = false;     // reads wait until released, whatever their time-out
    int reads_in_progress = 0;
    bool closed_during_read = false;
    int open_calls = 0;
    int close_calls = 0;
    std::vector<int> read_timeouts;
    bool record = true; // keep `written` and `read_timeouts`; a long-running user turns it off
    // Called for every written report (lock not held); may queue answers with push().
    std::function<void(const Report&)> on_write;
};

class SimulatedAdapter : public zm::HidPort {
  public:
    explicit SimulatedAdapter(std::shared_ptr<SimAdapterState> s) : s_(std::move(s)) {}
    OpenResult open(uint16_t vendor, uint16_t product) override;
    bool is_open() const override;
    int read(uint8_t* buf, size_t len, int timeout_ms) override;
    int write(const uint8_t* buf, size_t len) override;
    void close() override;

  private:
    std::shared_ptr<SimAdapterState> s_;
};

// Test-side helpers on the shared state.
class SimControl {
  public:
    SimControl() : s(std::make_shared<SimAdapterState>()) {}
    std::unique_ptr<zm::HidPort> port() { return std::make_unique<SimulatedAdapter>(s); }

    void push(Report r);
    // A report id 9 carrying `packet` (padded to 63 bytes).
    void push_packet(const QByteArray& packet);
    void push_text(uint8_t report_id, const QByteArray& text);
    void set(std::function<void(SimAdapterState&)> f);
    void release_reads();
    std::vector<Report> written();
    // `reply` from the RS485 line, in receive packets (type 6) of at most `chunk` bytes each, as the
    // adapter hands long replies over.
    void push_rs485_reply(const QByteArray& reply, int chunk);
    // Reports written with id 6, as text.
    QList<QByteArray> written_texts();
    void clear_written();

    std::shared_ptr<SimAdapterState> s;
};

QByteArray packet_bytes(std::initializer_list<int> bytes);
} // namespace zmsim

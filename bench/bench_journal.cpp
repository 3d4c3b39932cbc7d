// The service journal under load: the LLS form open on the real receive path with 1,000 RS485 data replies
// a second, while 10,000 journal entries are written from the GUI thread (in bursts every 10 ms), against the
// same run without entries. Figures: the event loop's delay (p50, p99, max) in both runs, what one record()
// call costs the GUI thread, and how long the writer thread needs to have them all in the SQLite file.
// Besides the lines for people, every figure is printed once as figure=value for scripts.
#include "app/zmconfigtool.h"
#include "benchsupport.h"
#include "common/applog.h"
#include "devices/zmdeviceholder.h"
#include "journal/servicejournal.h"
#include "link/adapterpacket.h"
#include "link/hidport.h"
#include "link/tchidexchanger.h"
#include "lls/llsprotocol.h"
#include "lls/zmllsdevice.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {
using Clock = std::chrono::steady_clock;

// The adapter streaming one LLS data reply every millisecond once started; requests are ignored.
class StreamPort : public zm::HidPort {
  public:
    OpenResult open(uint16_t, uint16_t) override {
        std::lock_guard<std::mutex> l(m);
        open_ = true;
        return OpenResult::Ok;
    }
    bool is_open() const override { return open_; }
    // As the real device's: reports that come while nobody reads wait in the kernel's buffer.
    bool buffers_reports() const override { return true; }
    // While the stream lasts, packet k is due at start plus k ms (packet 250 at 250 ms), and
    // bench::read_due waits on cv for that time within timeout_ms. A result of zero or less is
    // returned as it is, so no packet is made and streamed is not advanced.
    int read(uint8_t* buf, size_t, int timeout_ms) override {
        std::unique_lock<std::mutex> l(m);
        // Before start_stream() total is 0, so a read only waits here and hands out nothing.
        if (streamed < total) {
            const int got =
                bench::read_due(cv, l, start + std::chrono::microseconds(1000 * streamed), timeout_ms, open_);
            if (got <= 0)
                return got;
            // The packet gets the index it was produced at, and the post-increment moves the next
            // due time on by 1 ms.
            bench::make_lls_data_packet(buf, streamed++);
            return 64;
        }
        // Between streams this waits up to the time-out, waking early on close or a new stream. It
        // returns 0 while open and -1 once closed, which the worker can tell apart.
        cv.wait_for(l, std::chrono::milliseconds(timeout_ms), [&] { return !open_ || streamed < total; });
        return open_ ? 0 : -1;
    }
    int write(const uint8_t*, size_t len) override { return static_cast<int>(len); }
    // notify_all wakes a read blocked in either wait so it sees open_ false at once rather than
    // after its time-out.
    void close() override {
        std::lock_guard<std::mutex> l(m);
        open_ = false;
        cv.notify_all();
    }
    // Resetting streamed and start together puts packet 0 due now. The notify ends a
    // between-streams wait so the first packet is not held back by the read's time-out.
    void start_stream(long n) {
        std::lock_guard<std::mutex> l(m);
        total = n;
        streamed = 0;
        start = Clock::now();
        cv.notify_all();
    }
    // The worker thread increments streamed, so it is read under the same mutex.
    long sent() {
        std::lock_guard<std::mutex> l(m);
        return streamed;
    }

  private:
    std::mutex m;
    std::condition_variable cv;
    bool open_ = false;
    long total = 0;
    long streamed = 0;
    Clock::time_point start;
};

// Loop-delay figures are in ms, record() costs in microseconds, one per entry written.
struct Result {
    double p50 = 0, p99 = 0, max = 0;
    std::vector<double> record_us;
    double drain_ms = 0;
    long packets = 0;
};

// Each run builds its own window and port. Clicking btn_dut_device opens the LLS form, and 300 ms
// of event loop let it settle before measuring.
Result run(int seconds, int entries) {
    auto owner = std::make_unique<StreamPort>();
    StreamPort* port = owner.get();
    ZMConfigTool win(std::move(owner));
    win.on_idle();
    win.findChild<QPushButton*>("btn_dut_device")->click();
    ServiceJournal* journal = zm::service_journal();
    bench::run_for(300);

    Result r;
    bench::LoopProbe probe;
    QTimer writer;
    int written = 0;
    const int ticks = (seconds * 1000) / 10;
    // The burst is entries over 10 ms ticks, rounded up: 10 s gives 1000 ticks, so 10,000 entries
    // make bursts of 10. With no entries the burst is 0 and the timer is never started.
    const int burst = entries > 0 ? std::max(1, (entries + ticks - 1) / ticks) : 0;
    QObject::connect(&writer, &QTimer::timeout, [&] {
        // The written < entries test stops the last burst short when rounding up would overshoot.
        for (int i = 0; i < burst && written < entries; ++i, ++written) {
            t_journal_entry e;
            e.device_kind = zm::journal_kind::LLS;
            // Entries cycle over 50 device ids, 100000 to 100049.
            e.device_id = QString::number(100000 + written % 50);
            e.device_address = QStringLiteral("3");
            e.action = zm::journal_action::PARAM_WRITE;
            e.subject = QStringLiteral("r_avg_stages");
            e.old_value = QString::number(written);
            e.new_value = QString::number(written + 1);
            e.outcome = zm::journal_outcome::OK;
            // Only the record() call itself is timed, not building the entry.
            const auto t0 = Clock::now();
            journal->record(e);
            r.record_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        }
    });
    port->start_stream(1000L * seconds);
    if (entries > 0)
        writer.start(10);
    // The loop runs 200 ms past the stream's nominal length, 1,000 packets a second.
    bench::run_for(seconds * 1000 + 200);
    writer.stop();
    r.p50 = probe.percentile(0.5);
    r.p99 = probe.percentile(0.99);
    r.max = probe.percentile(1.0);
    r.packets = port->sent();
    // If the 60 s single shot ends the wait first, drain_ms comes out near 60,000 instead of the
    // real drain time.
    if (entries > 0) {
        // Until the writer thread has every entry in the file.
        QElapsedTimer t;
        t.start();
        QEventLoop wait;
        // The connection is made before flush() is called, so a flushed signal sent during the
        // call still ends the wait.
        QObject::connect(journal, &ServiceJournal::flushed, &wait, &QEventLoop::quit);
        QTimer::singleShot(60000, &wait, &QEventLoop::quit);
        journal->flush();
        wait.exec();
        r.drain_ms = t.nsecsElapsed() / 1e6;
    }
    // Both runs close the form and disconnect, then give the event loop 50 ms to handle what that
    // queues.
    win.holder()->reject();
    win.exchanger()->Disconnect();
    bench::run_for(50);
    return r;
}

// Uses its own named connection, and returns -1 if the file cannot be opened or the count query
// fails.
long entries_in_file(const QString& path) {
    long n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT count(*) FROM entries")) && q.next())
                n = q.value(0).toLongLong();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
    return n;
}

// Works on a sorted copy. The index p·n is clamped to the last element, so p = 1.0 gives the
// maximum; with 10,000 values p = 0.99 picks index 9900. An empty set gives 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * v.size()))];
}
} // namespace

int main(int argc, char** argv) {
    bench::Run bench_run(argc, argv);
    const int seconds = bench::Run::seconds(10);
    const int entries = 10000;

    // The run without entries is the baseline for the same packet stream.
    const Result idle = run(seconds, 0);
    std::printf("LLS form at 1,000 packets/s for %d s (%ld packets), no journal entries:\n", seconds,
                idle.packets);
    std::printf("  event loop delay: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", idle.p50, idle.p99, idle.max);

    const Result busy = run(seconds, entries);
    std::printf("the same with %d journal entries written from the GUI thread meanwhile (%ld packets):\n",
                entries, busy.packets);
    std::printf("  event loop delay: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", busy.p50, busy.p99, busy.max);
    std::printf("  one record() call: p50 %.1f us, p99 %.1f us, max %.1f us\n",
                percentile(busy.record_us, 0.5), percentile(busy.record_us, 0.99),
                percentile(busy.record_us, 1.0));
    const long over_1ms =
        std::count_if(busy.record_us.begin(), busy.record_us.end(), [](double us) { return us > 1000; });
    std::printf("  calls over 1 ms: %ld of %zu\n", over_1ms, busy.record_us.size());
    std::printf("  all entries in the SQLite file %.0f ms after the last was recorded\n", busy.drain_ms);
    // The file is counted after both runs, by name relative to the working directory.
    const long in_file = entries_in_file(QStringLiteral("zm_config_tool_qt_journal.sqlite"));
    std::printf("  entries in the file: %ld\n", in_file);

    std::printf("journal_lls_loop_p99_ms_without=%.2f\n", idle.p99);
    std::printf("journal_lls_loop_p99_ms_with=%.2f\n", busy.p99);
    std::printf("journal_lls_loop_max_ms_with=%.2f\n", busy.max);
    std::printf("journal_record_us_p99=%.1f\n", percentile(busy.record_us, 0.99));
    std::printf("journal_record_us_max=%.1f\n", percentile(busy.record_us, 1.0));
    std::printf("journal_record_over_1ms=%ld\n", over_1ms);
    std::printf("journal_drain_ms=%.0f\n", busy.drain_ms);
    std::printf("journal_entries_in_file=%ld\n", in_file);
    qInstallMessageHandler(nullptr);
    return 0;
}

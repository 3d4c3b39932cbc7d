#pragma once
// The journal answers from its writer thread: these wait for the answer to one request (a real event
// from another thread, never a timer), and fail the test when it does not come.
#include "journal/servicejournal.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace zmtest {
inline QVector<t_journal_entry> journal_entries(ServiceJournal& j, const t_journal_filter& f = {}) {
    QSignalSpy spy(&j, &ServiceJournal::entries_ready);
    const int id = j.request_entries(f);
    for (int waited = 0; waited < 30; ++waited) {
        for (const QList<QVariant>& args : spy)
            if (args.at(0).toInt() == id)
                return args.at(1).value<QVector<t_journal_entry>>();
        spy.wait(1000);
    }
    qWarning("journal: no answer to an entries request");
    return {};
}

struct JournalUnitAnswer {
    bool came = false;
    t_journal_unit unit;
    QVector<t_journal_entry> history;
};

inline JournalUnitAnswer journal_unit(ServiceJournal& j, const QString& kind, const QString& key) {
    QSignalSpy spy(&j, &ServiceJournal::unit_ready);
    const int id = j.request_unit(kind, key);
    for (int waited = 0; waited < 30; ++waited) {
        for (const QList<QVariant>& args : spy)
            if (args.at(0).toInt() == id)
                return {true, args.at(1).value<t_journal_unit>(),
                        args.at(2).value<QVector<t_journal_entry>>()};
        spy.wait(1000);
    }
    return {};
}

// Flushes and returns (unsent, server_ok) of the answer; (-1, false) when none came.
inline QPair<int, bool> journal_flush(ServiceJournal& j) {
    QSignalSpy spy(&j, &ServiceJournal::flushed);
    j.flush();
    if (!spy.wait(30000))
        return {-1, false};
    const QList<QVariant> last = spy.last();
    return {last.at(0).toInt(), last.at(1).toBool()};
}
// A journal of its own, installed as the one the forms and taps write to.
struct InstalledJournal {
    QTemporaryDir dir;
    ServiceJournal journal{[this] {
        t_journal_config c;
        c.sqlite_path = dir.filePath("j.sqlite");
        return c;
    }()};
    InstalledJournal() { zm::set_service_journal(&journal); }
    ~InstalledJournal() { zm::set_service_journal(nullptr); }
    // Oldest first, as "action|outcome|subject|old|new|detail".
    QStringList rows() {
        QStringList out;
        QVector<t_journal_entry> got = journal_entries(journal);
        std::reverse(got.begin(), got.end());
        for (const t_journal_entry& e : got)
            out << QStringList{e.action, e.outcome, e.subject, e.old_value, e.new_value, e.detail}.join('|');
        return out;
    }
};
} // namespace zmtest

#pragma once
// Service journal entries from the base station, the flow meter and the adapter's own settings, each
// written once the device has shown that it took the change (its reply, or the value read back), and
// the firmware updates of every kind of unit.
#include "journal/servicejournal.h"

#include <QHash>
#include <QObject>

class AdapterConfigSession;
class BaseStationSession;
class FlowMeterSession;

namespace zm {
// A firmware transfer to the unit `e` names ended: its file's name and SHA-256, and the outcome.
void journal_firmware(t_journal_entry e, const QString& file, const QByteArray& image, bool ok,
                      const QString& error);
namespace dfm {
struct SettingsBlock;
}
} // namespace zm

class BaseStationJournalTap : public QObject {
    Q_OBJECT
  public:
    // Owned by the session.
    explicit BaseStationJournalTap(BaseStationSession* station);
};

// A write to the meter counts once a settings block read after it holds the value (or another one:
// then the meter did not take it).
class FlowMeterJournalTap : public QObject {
    Q_OBJECT
  public:
    explicit FlowMeterJournalTap(FlowMeterSession* session);
    static FlowMeterJournalTap* of(QObject* session);
    void firmware_done(const QString& file, const QByteArray& image, bool ok, const QString& error);

  private:
    void take_settings(const zm::dfm::SettingsBlock& b);
    t_journal_entry entry() const;

    QHash<quint16, quint16> pending; // register -> value written, not yet read back
    QHash<quint16, quint16> known;   // register -> value last read
    int address = -1;
    QString fw;
};

class AdapterJournalTap : public QObject {
    Q_OBJECT
  public:
    explicit AdapterJournalTap(AdapterConfigSession* session);
    static AdapterJournalTap* of(QObject* session);
    void firmware_done(const QString& file, const QByteArray& image, bool ok);

  private:
    QHash<int, quint32> known; // parameter -> value last read
};

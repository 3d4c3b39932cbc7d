#pragma once
// A BLE fuel sensor, connected through the parameter dialog, for the pouring calibration: its level
// asked with "AT+CDAT=?" whenever the link is free, its table as the dialog shows it, and the write as
// one sequence that ends by reading both table parts again.
#include "ble/blereply.h"
#include "ble/t_ble_sm.h"
#include "calibration/pouringtarget.h"

#include <QByteArray>
#include <QPointer>

class BleLinkSession;
class BLECommandDialog;

class BlePouringTarget : public PouringTarget {
    Q_OBJECT
  public:
    // Every second tick of the form: a current-data read takes a command round trip over the radio.
    static constexpr int POLL_TICKS = 2;

    BlePouringTarget(BleLinkSession* link, BLECommandDialog* dialog);

    QString sensor_key() const override;
    QString sensor_name() const override;
    int points_max() const override;
    bool available() const override;
    bool current_table(QVector<int>* numbers, QVector<t_ct_row>* rows) const override;
    bool write_table(const QVector<int>& remove, const QVector<t_ct_row>& add) override;

  private:
    void on_tick();
    void on_part(const zm::t_ble_ct_part& part);
    void on_failed(t_sm_res res, const QString& cmd);
    void on_controls(bool on);
    void set_lost();

    QPointer<BleLinkSession> link;
    QPointer<BLECommandDialog> dialog;
    QByteArray mac;
    bool m_lost = false;
    int ticks = 0;
    // The write sequence, held until the link is free (a current-data read may still be waiting for its
    // answer, and the link takes one request at a time); then whether it runs and what it read back.
    QVector<QString> pending_write;
    bool writing = false;
    bool part1_read = false;
    QVector<t_ct_row> read_back;
};

#pragma once
// The sensor a pouring calibration works on, as its form offers it: live readings, the table as last
// read, and the form's own way of writing a table and reading it back. Each sensor form has its own (the
// LLS sensor tab, the BLE parameter dialog); the wizard knows only this.
#include "common/t_calibration_csv.h"

#include <QObject>
#include <QString>
#include <QVector>

class PouringTarget : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // Names the sensor's resumption file: its kind and its address or MAC.
    virtual QString sensor_key() const = 0;
    // How the technician knows the sensor: shown in the wizard's title.
    virtual QString sensor_name() const = 0;
    // Records the sensor's table holds at most.
    virtual int points_max() const = 0;
    // The sensor can still be read and written.
    virtual bool available() const = 0;
    // The sensor's table as last read: its records in the sensor's order with the numbers its removal
    // takes. False while the form does not know it.
    virtual bool current_table(QVector<int>* numbers, QVector<t_ct_row>* rows) const = 0;
    // Sends the removals (record numbers, highest first) and then the additions through the form's usual
    // path, and reads the table back. False when nothing could be sent.
    virtual bool write_table(const QVector<int>& remove, const QVector<t_ct_row>& add) = 0;

  signals:
    // A live reading of the sensor, at zm::now_ms().
    void reading(int value);
    // The table read back after write_table, once nothing more of the write is on its way.
    void table_read_back(const QVector<t_ct_row>& rows);
    // The write could not be carried out to its end (a refused or unanswered command).
    void write_failed(const QString& why);
    // The sensor was lost: nothing more will be read from it or written to it.
    void lost();
};

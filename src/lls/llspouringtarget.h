#pragma once
// An LLS sensor tab's sensor for the pouring calibration: its live level, its table, and the tab's queue
// for the write (removals, additions, then both table parts read again).
#include "calibration/pouringtarget.h"

#include <QPointer>
#include <cstdint>

class LLSTab;

class LLSPouringTarget : public PouringTarget {
    Q_OBJECT
  public:
    explicit LLSPouringTarget(LLSTab* tab);

    QString sensor_key() const override;
    QString sensor_name() const override;
    int points_max() const override;
    bool available() const override;
    bool current_table(QVector<int>* numbers, QVector<t_ct_row>* rows) const override;
    bool write_table(const QVector<int>& remove, const QVector<t_ct_row>& add) override;

  private:
    void on_level(int level);
    void on_part(uint8_t idx);
    void on_host(void* tab, uint8_t cmd, uint32_t data);

    QPointer<LLSTab> m_tab;
    // The sensor the wizard was opened for: a tab that lost it may find another one at its place.
    uint8_t m_address;
    bool m_lost = false;
    // A write is on its way, and which of the table's halves have been read since it started (the second
    // counts only after the first).
    bool writing = false;
    bool part1_read = false;
    bool part2_read = false;
};

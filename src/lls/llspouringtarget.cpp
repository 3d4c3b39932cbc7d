#include "lls/llspouringtarget.h"

#include "calibration/pouringwizard.h"
#include "common/t_calibration_csv.h"
#include "lls/llsprotocol.h"
#include "lls/llstab.h"

LLSPouringTarget::LLSPouringTarget(LLSTab* tab) : m_tab(tab), m_address(tab->sensor_address) {
    connect(tab, &LLSTab::live_level, this, &LLSPouringTarget::on_level);
    connect(tab, &LLSTab::ct_part_read, this, &LLSPouringTarget::on_part);
    connect(tab, &LLSTab::on_host_command, this, &LLSPouringTarget::on_host);
}

QString LLSPouringTarget::sensor_key() const {
    return QStringLiteral("lls_%1").arg(m_address);
}

QString LLSPouringTarget::sensor_name() const {
    return tr("ДУТ с адресом %1").arg(m_address);
}

int LLSPouringTarget::points_max() const {
    return t_calibration_csv::LLS_ROWS_MAX;
}

bool LLSPouringTarget::available() const {
    return m_tab && !m_lost && m_tab->sensor_address == m_address;
}

bool LLSPouringTarget::current_table(QVector<int>* numbers, QVector<t_ct_row>* rows) const {
    return available() && m_tab->read_ct_table(numbers, rows);
}

bool LLSPouringTarget::write_table(const QVector<int>& remove, const QVector<t_ct_row>& add) {
    if (!available())
        return false;
    writing = true;
    part1_read = part2_read = false;
    m_tab->import_ct_table(remove, add);
    return true;
}

void LLSPouringTarget::on_level(int level) {
    if (m_lost)
        return;
    emit reading(level);
    // The form polls live data only once its queue is empty, and the table's two reads are the last
    // commands of a write: live data after them means the table read is the final one. A read earlier in
    // the write (a lost reply makes the queue read the table back) is followed by more commands instead.
    if (writing && part2_read) {
        writing = false;
        QVector<int> numbers;
        QVector<t_ct_row> rows;
        if (m_tab->read_ct_table(&numbers, &rows))
            emit table_read_back(rows);
        else
            emit write_failed(tr("таблица не прочитана"));
    }
}

void LLSPouringTarget::on_part(uint8_t idx) {
    if (!writing)
        return;
    if (idx == zm::LLS_P_CT_PART1) {
        part1_read = true;
        part2_read = false;
    } else if (idx == zm::LLS_P_CT_PART2 && part1_read) {
        part2_read = true;
    }
}

void LLSPouringTarget::on_host(void* tab, uint8_t cmd, uint32_t) {
    if (tab != m_tab || m_lost || cmd != zm::HOST_CMD_SENSOR_LOST)
        return;
    m_lost = true;
    writing = false;
    emit lost();
}

void LLSTab::on_btn_pouring_clicked() {
    // Only for a sensor the tab has loaded whole: its table and its address are known.
    if (sensor_address == SEARCH_ADDRESS || params.size() < size_t(zm::LLS_PARAM_COUNT))
        return;
    PouringWizard::open_for(new LLSPouringTarget(this), this);
}

#pragma once
// The "Журнал" window: the entries newest first, filtered by unit, action, technician and dates; CSV
// export of what is shown; the passport of the selected entry's unit as a PDF. Every query goes to the
// journal's writer thread and comes back as a signal, so a slow server never freezes the window.
#include "journal/servicejournal.h"

#include <QDialog>
#include <QVector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class JournalWindow : public QDialog {
    Q_OBJECT
  public:
    static constexpr int ROWS_MAX = 5000;

    JournalWindow(ServiceJournal* journal, QWidget* parent = nullptr);
    ~JournalWindow() override;

    t_journal_filter filter() const;
    const QVector<t_journal_entry>& shown() const { return m_shown; }

  public slots:
    void refresh();
    void export_csv();
    void export_passport();

  signals:
    // The table was filled with the answer to the last query.
    void refreshed();
    // A passport was written (or not: `path` empty) — for whoever waits on it.
    void passport_done(const QString& path);

  protected:
    void changeEvent(QEvent* e) override;

  private:
    void retranslate();
    void show_entries(int request, const QVector<t_journal_entry>& entries);
    void write_passport(int request, const t_journal_unit& unit, const QVector<t_journal_entry>& history);

    ServiceJournal* m_journal;
    QLineEdit* le_device;
    QComboBox* cb_action;
    QLineEdit* le_technician;
    QCheckBox* cb_period;
    QDateEdit* de_from;
    QDateEdit* de_to;
    QPushButton* btn_refresh;
    QPushButton* btn_csv;
    QPushButton* btn_passport;
    QLabel* lbl_info;
    QTableWidget* tw_entries;
    QVector<t_journal_entry> m_shown;
    int m_entries_request = 0;
    int m_unit_request = 0;
    QString m_passport_path;
};

#pragma once
// The guided pouring calibration of a tank: set up a plan of portions, pour them one by one while the
// wizard watches the sensor settle and takes its reading, review the points, and write them as the
// sensor's calibration table. The wizard never sends anything itself: its target (the sensor's form)
// does, and only at Write. Until then the points live in a file per sensor, offered again when the
// wizard next opens for that sensor.
#include "calibration/pouringtarget.h"
#include "calibration/t_pouring_session.h"
#include "calibration/t_settle_rule.h"

#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui {
class PouringWizard;
}
namespace QtCharts {
class QLineSeries;
class QScatterSeries;
class QValueAxis;
} // namespace QtCharts

class PouringWizard : public QDialog {
    Q_OBJECT
  public:
    enum Page { PAGE_SETUP = 0, PAGE_POUR = 1, PAGE_REVIEW = 2, PAGE_WRITE = 3 };
    static constexpr const char* SETTINGS_GROUP = "Pouring";

    // Takes the target over (it becomes the wizard's child).
    explicit PouringWizard(PouringTarget* target, QWidget* parent = nullptr);
    ~PouringWizard() override;

    // Opens the wizard for the target without blocking: modal to the form that opened it (no other write
    // can start meanwhile), while that form keeps reading the sensor. Deleted when closed. Offers a session
    // left in the sensor's file; nullptr when the form went away while it asked.
    static PouringWizard* open_for(PouringTarget* target, QWidget* parent);

    const QVector<t_pouring_point>& points() const { return session.points; }
    const t_settle_rule& settle_rule() const { return rule; }
    // The table was written (or the write ended) and the wizard has said how it went.
    bool finished() const { return stage == Stage::Done; }
    // The sensor was lost before anything was written.
    bool sensor_lost() const { return stage == Stage::Lost; }

  public slots:
    void on_btn_start_clicked();
    void on_btn_poured_clicked();
    void on_btn_take_clicked();
    void on_btn_redo_clicked();
    void on_btn_review_clicked();
    void on_btn_remove_point_clicked();
    void on_btn_save_csv_clicked();
    void on_btn_write_clicked();
    void on_btn_close_clicked();
    void on_rb_by_portion_toggled(bool on);
    void on_sb_volume_valueChanged(int);
    void on_sb_portion_valueChanged(int);
    void on_sb_count_valueChanged(int);
    void on_cb_replace_toggled(bool);

  private:
    enum class Stage { Setup, Pour, Review, Writing, Done, Lost };

    // A session left in the sensor's file, and whether the technician carries it on.
    struct Offer {
        enum Kind { None, Resume, Declined, Refused } kind = None;
        t_pouring_session session;
        QString error; // why the file was refused
    };
    static Offer ask_resumption(const PouringTarget& target, QWidget* parent);
    void resume(const t_pouring_session& s);
    // The plan the setup page describes now; empty when it does not fit the sensor.
    QVector<int> planned() const;
    // Points the plan may have: the sensor's records, less those a kept table still holds.
    int plan_points_max() const;
    void show_plan();
    void begin_step(bool needs_pour);
    void show_step();
    void on_reading(int value);
    void take_point(int reading);
    void save_session();
    void drop_session_file();
    void enter_review();
    void fill_review();
    void review_edited(int row, int column);
    void show_review();
    void on_read_back(const QVector<t_ct_row>& rows);
    void on_write_failed(const QString& why);
    void on_lost();
    void finish(const QString& text);
    // Closed: deleted now, or once the box it has open returned.
    void go_when_free();

    std::unique_ptr<Ui::PouringWizard> ui;
    QPointer<PouringTarget> m_target;
    Stage stage = Stage::Setup;
    t_pouring_session session;
    t_settle_rule rule;
    bool waiting_pour = false; // the technician has yet to pour this step's portion
    QVector<t_ct_row> wanted;  // what the sensor should hold once written
    bool filling_review = false;
    int boxes_open = 0;
    bool close_pending = false;
    QtCharts::QLineSeries* plot_line = nullptr;
    QtCharts::QScatterSeries* plot_points = nullptr;
    QtCharts::QValueAxis* plot_x = nullptr;
    QtCharts::QValueAxis* plot_y = nullptr;
};

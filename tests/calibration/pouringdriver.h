#pragma once
// A technician at a tank with the pouring wizard open: sets up the plan, pours each portion the wizard
// asks for into the simulated tank and presses its buttons, while the form's ticks bring the readings.
#include "calibration/pouringwizard.h"
#include "common/clock.h"
#include "simlib/simtank.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <functional>

namespace pourtest {
struct Driver {
    PouringWizard* wizard = nullptr;
    SimTank* tank = nullptr;
    std::function<void()> tick; // one tick of the form, with its clock advanced

    template <class W> W* w(const char* name) const {
        return wizard->findChild<W*>(QString::fromLatin1(name));
    }
    void click(const char* name) { w<QPushButton>(name)->click(); }
    QString text(const char* name) const { return w<QLabel>(name)->text(); }
    int page() const { return wizard->findChild<QStackedWidget*>("sw_pages")->currentIndex(); }

    void set_up(int volume, int portions, bool replace = true) {
        w<QSpinBox>("sb_volume")->setValue(volume);
        w<QRadioButton>("rb_by_count")->setChecked(true);
        w<QSpinBox>("sb_count")->setValue(portions);
        w<QCheckBox>("cb_replace")->setChecked(replace);
    }
    // Ticks until the wizard has taken one more point; false when it did not within max_ticks.
    bool wait_point(int max_ticks = 200) {
        const int before = wizard->points().size();
        for (int i = 0; i < max_ticks; ++i) {
            tick();
            if (wizard->points().size() != before)
                return true;
        }
        return false;
    }
    // Pours up to the litres the wizard shows for this step and says so.
    void pour() {
        tank->pour(w<QSpinBox>("sb_litres")->value() - tank->poured(), zm::now_ms());
        click("btn_poured");
    }
    void drain(double litres) {
        tank->pour(-litres, zm::now_ms());
        click("btn_poured");
    }
    // Takes every step, pouring as asked, to the review page.
    bool run_to_review() {
        if (!wait_point())
            return false;
        while (page() == PouringWizard::PAGE_POUR) {
            pour();
            if (!wait_point())
                return false;
        }
        return page() == PouringWizard::PAGE_REVIEW;
    }
    bool wait_finished(int max_ticks = 400) {
        for (int i = 0; i < max_ticks && !wizard->finished(); ++i)
            tick();
        return wizard->finished();
    }
    QStringList warnings() const {
        QStringList out;
        auto* l = w<QListWidget>("lw_warnings");
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
};

// A calibration left in a sensor's file ("pouring/<key>.json"), as a wizard closed before Write leaves it:
// the plan's litres and the points taken at its first steps. False when the file could not be written.
inline bool leave_session(const QString& file, const QVector<int>& plan,
                          const QVector<t_pouring_point>& points) {
    t_pouring_session s;
    s.volume = plan.last();
    s.plan = plan;
    s.band = 2;
    s.seconds = 10;
    s.points = points;
    QDir().mkpath(QString::fromLatin1(t_pouring_session::FOLDER));
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(s.to_json()) > 0;
}

inline void forget_sessions() {
    QDir(QStringLiteral("pouring")).removeRecursively();
}
} // namespace pourtest

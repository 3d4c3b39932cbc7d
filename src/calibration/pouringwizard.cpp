/*
 * Runs a pouring calibration against a PouringTarget in stages. Setup plans the volumes. Pour
 * collects one settled reading for each planned volume. Review lets the technician edit and check
 * the points. Writing sends the difference from the sensor's table and compares the table that is
 * read back. Done and Lost end the run. The session, meaning the plan, the points and the settling
 * settings, is saved to a per-sensor file after each change of points, so open_for can offer to
 * resume it. The wizard owns its target and deletes itself once it is finished, waiting first
 * while one of its own boxes is open.
 */
#include "calibration/pouringwizard.h"

#include "common/clock.h"
#include "common/ctfiledialogs.h"
#include "common/logcategories.h"
#include "common/prompts.h"
#include "common/settings.h"
#include "common/userfiles.h"
#include "ui_pouringwizard.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cstdlib>

using namespace QtCharts;

namespace {
// The band and time last used to start a run become the defaults the next wizard shows.
const char kBandKey[] = "settle_band";
const char kSecondsKey[] = "settle_seconds";

QString point_text(const t_pouring_point& p) {
    return PouringWizard::tr("%1 л — %2 ед").arg(p.litres).arg(p.reading);
}

QString rows_text(const QVector<t_ct_row>& rows) {
    QStringList parts;
    for (const t_ct_row& r : rows)
        parts << PouringWizard::tr("%1 ед — %2 л").arg(r.reading).arg(r.volume);
    return parts.join(QStringLiteral("; "));
}

// The rows of `a` that `b` lacks, one for one.
QVector<t_ct_row> minus(const QVector<t_ct_row>& a, QVector<t_ct_row> b) {
    QVector<t_ct_row> out;
    for (const t_ct_row& r : a) {
        // Each match is removed from b, so duplicates count: a = {x, x} and b = {x} give {x}.
        const int at = b.indexOf(r);
        if (at >= 0)
            b.remove(at);
        else
            out << r;
    }
    return out;
}
} // namespace

PouringWizard::PouringWizard(PouringTarget* target, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::PouringWizard>()), m_target(target) {
    ui->setupUi(this);
    // As the wizard's child, the target is deleted with it.
    target->setParent(this);
    setWindowTitle(tr("Тарировка: %1").arg(target->sensor_name()));
    connect(target, &PouringTarget::reading, this, &PouringWizard::on_reading);
    connect(target, &PouringTarget::table_read_back, this, &PouringWizard::on_read_back);
    connect(target, &PouringTarget::write_failed, this, &PouringWizard::on_write_failed);
    connect(target, &PouringTarget::lost, this, &PouringWizard::on_lost);
    // Table edits go to review_edited; fill_review raises filling_review so that its own setItem
    // calls are ignored there.
    connect(ui->tw_points, &QTableWidget::cellChanged, this, &PouringWizard::review_edited);
    ui->tw_points->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    const auto s = zm::open_settings(QString::fromLatin1(SETTINGS_GROUP));
    ui->sb_band->setValue(s->value(QString::fromLatin1(kBandKey), t_settle_rule::BAND_DEFAULT).toInt());
    ui->sb_seconds->setValue(
        s->value(QString::fromLatin1(kSecondsKey), t_settle_rule::SECONDS_DEFAULT).toInt());

    auto* chart = new QChart();
    chart->legend()->hide();
    chart->setMargins(QMargins(2, 2, 2, 2));
    plot_line = new QLineSeries(chart);
    plot_points = new QScatterSeries(chart);
    plot_points->setMarkerSize(7);
    chart->addSeries(plot_line);
    chart->addSeries(plot_points);
    plot_x = new QValueAxis(chart);
    plot_x->setTitleText(tr("Объём, л"));
    plot_x->setLabelFormat(QStringLiteral("%d"));
    plot_y = new QValueAxis(chart);
    plot_y->setTitleText(tr("Показания, ед"));
    plot_y->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(plot_x, Qt::AlignBottom);
    chart->addAxis(plot_y, Qt::AlignLeft);
    for (QXYSeries* series : {static_cast<QXYSeries*>(plot_line), static_cast<QXYSeries*>(plot_points)}) {
        series->attachAxis(plot_x);
        series->attachAxis(plot_y);
    }
    auto* view = new QChartView(chart, ui->w_plot);
    view->setObjectName(QStringLiteral("cv_plot"));
    view->setRenderHint(QPainter::Antialiasing);
    auto* layout = new QVBoxLayout(ui->w_plot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);

    ui->sw_pages->setCurrentIndex(PAGE_SETUP);
    // Called by hand so that the boxes' enabled state and the plan label match the radio button
    // before any toggle arrives.
    on_rb_by_portion_toggled(ui->rb_by_portion->isChecked());
}

PouringWizard::~PouringWizard() = default;

PouringWizard* PouringWizard::open_for(PouringTarget* target, QWidget* parent) {
    // Held here so the target is deleted if the form dies during the question and no wizard is
    // made.
    std::unique_ptr<PouringTarget> owned(target);
    // Asked before the wizard exists, on behalf of the form: the question's event loop may close the
    // form, and a wizard closed under its own box would take the box with it.
    const QPointer<QWidget> alive(parent);
    const Offer offer = ask_resumption(*target, parent);
    if (!alive)
        return nullptr;
    auto* w = new PouringWizard(owned.release(), parent);
    w->setWindowModality(Qt::WindowModal);
    // finished comes from reject or any other close; go_when_free holds the deletion back while
    // one of the wizard's boxes is open.
    connect(w, &QDialog::finished, w, &PouringWizard::go_when_free);
    switch (offer.kind) {
    case Offer::None:
        break;
    case Offer::Resume:
        w->resume(offer.session);
        break;
    case Offer::Declined:
        w->ui->lbl_resume->setText(
            tr("Незавершённая тарировка будет заменена новой, когда будет взята первая точка"));
        break;
    case Offer::Refused:
        w->ui->lbl_resume->setText(tr("Файл незавершённой тарировки не принят: %1").arg(offer.error));
        break;
    }
    // The question's event loop may have lost the sensor before the wizard listened to its target.
    if (!target->available())
        w->on_lost();
    w->show();
    return w;
}

// ---- set-up ----

int PouringWizard::plan_points_max() const {
    // The room left for new points is the sensor's capacity less the records it keeps when not
    // replacing, never below zero: a capacity of 30 with 12 kept gives 18, and without a read
    // table nothing is subtracted.
    if (!m_target)
        return 0;
    int n = m_target->points_max();
    QVector<int> numbers;
    QVector<t_ct_row> rows;
    if (!ui->cb_replace->isChecked() && m_target->current_table(&numbers, &rows))
        n -= rows.size();
    return std::max(0, n);
}

QVector<int> PouringWizard::planned() const {
    const int n = plan_points_max();
    return ui->rb_by_portion->isChecked()
               ? t_pouring_plan::by_portion(ui->sb_volume->value(), ui->sb_portion->value(), n)
               : t_pouring_plan::by_count(ui->sb_volume->value(), ui->sb_count->value(), n);
}

void PouringWizard::show_plan() {
    const int n = plan_points_max();
    // At most n-1 portions, because the plan also holds the empty-tank point; the maximum never
    // drops below 1.
    ui->sb_count->setMaximum(std::max(1, n - 1));
    const QVector<int> plan = planned();
    if (plan.isEmpty())
        ui->lbl_plan->setText(
            tr("Такой план не помещается в датчик: не больше %1 точек вместе с точкой пустого бака").arg(n));
    else
        ui->lbl_plan->setText(
            tr("Порций: %1, точек в таблице: %2 (датчик хранит до %3). Первая порция — %4 л.")
                .arg(plan.size() - 1)
                .arg(plan.size())
                .arg(m_target ? m_target->points_max() : 0)
                .arg(plan.value(1)));
    // Start can be pressed only in Setup.
    ui->btn_start->setEnabled(!plan.isEmpty() && stage == Stage::Setup);
}

void PouringWizard::on_rb_by_portion_toggled(bool on) {
    ui->sb_portion->setEnabled(on);
    ui->sb_count->setEnabled(!on);
    show_plan();
}
void PouringWizard::on_sb_volume_valueChanged(int) {
    show_plan();
}
void PouringWizard::on_sb_portion_valueChanged(int) {
    show_plan();
}
void PouringWizard::on_sb_count_valueChanged(int) {
    show_plan();
}
void PouringWizard::on_cb_replace_toggled(bool) {
    show_plan();
}

// No file gives None. A file that cannot be read or parsed gives Refused together with its error.
// A file with no points gives None without a question. Otherwise the technician's answer gives
// Resume or Declined.
PouringWizard::Offer PouringWizard::ask_resumption(const PouringTarget& target, QWidget* parent) {
    Offer offer;
    const QString path = t_pouring_session::file_for(target.sensor_key());
    if (!QFile::exists(path))
        return offer;
    QByteArray data;
    // Read with a size cap, and parsed with the sensor's current capacity passed in.
    if (!zm::read_user_file(path, t_pouring_session::FILE_MAX, &data, &offer.error) ||
        !t_pouring_session::parse(data, target.points_max(), &offer.session, &offer.error)) {
        qCDebug(lcApp).noquote() << "Pouring session file refused: " + offer.error;
        offer.kind = Offer::Refused;
        return offer;
    }
    // A file without points has nothing to offer; the next save replaces it or removes it.
    if (offer.session.points.isEmpty())
        return offer;
    const auto answer = zm::prompts().question(
        parent, tr("Тарировка"),
        tr("Для датчика %1 есть незавершённая тарировка: взято точек %2 из %3. Продолжить её?")
            .arg(target.sensor_name())
            .arg(offer.session.points.size())
            .arg(offer.session.plan.size()),
        QMessageBox::Yes | QMessageBox::No);
    offer.kind = answer == QMessageBox::Yes ? Offer::Resume : Offer::Declined;
    return offer;
}

// Restores the saved settings into the controls, rebuilds the list of taken points and goes
// straight to Pour, or to review when the points already cover the plan.
void PouringWizard::resume(const t_pouring_session& s) {
    session = s;
    ui->sb_volume->setValue(s.volume);
    ui->sb_band->setValue(s.band);
    ui->sb_seconds->setValue(s.seconds);
    ui->cb_replace->setChecked(s.replace);
    ui->cb_auto->setChecked(s.automatic);
    // The rule is built from the session's settings, with seconds turned into milliseconds: 20 s
    // gives 20000.
    rule = t_settle_rule(s.band, qint64(s.seconds) * 1000);
    ui->lw_taken->clear();
    for (const t_pouring_point& p : session.points)
        ui->lw_taken->addItem(point_text(p));
    stage = Stage::Pour;
    ui->btn_start->setEnabled(false);
    ui->sw_pages->setCurrentIndex(PAGE_POUR);
    qCDebug(lcApp).noquote() << "Pouring resumed, points: " + QString::number(session.points.size());
    if (session.points.size() >= session.plan.size())
        enter_review();
    else
        begin_step(true);
}

void PouringWizard::on_btn_start_clicked() {
    const QVector<int> plan = planned();
    if (stage != Stage::Setup || plan.isEmpty() || !m_target)
        return;
    // The old file is not touched here: the first take_point saves over it.
    session = t_pouring_session();
    session.volume = ui->sb_volume->value();
    session.plan = plan;
    session.band = ui->sb_band->value();
    session.seconds = ui->sb_seconds->value();
    session.replace = ui->cb_replace->isChecked();
    session.automatic = ui->cb_auto->isChecked();
    const auto s = zm::open_settings(QString::fromLatin1(SETTINGS_GROUP));
    s->setValue(QString::fromLatin1(kBandKey), session.band);
    s->setValue(QString::fromLatin1(kSecondsKey), session.seconds);
    rule = t_settle_rule(session.band, qint64(session.seconds) * 1000);
    qCDebug(lcApp).noquote() << "Pouring started, steps: " + QString::number(plan.size());
    stage = Stage::Pour;
    ui->btn_start->setEnabled(false);
    ui->lw_taken->clear();
    ui->sw_pages->setCurrentIndex(PAGE_POUR);
    // The first step reads the empty tank, so there is nothing to pour.
    begin_step(false);
}

// ---- pouring ----

void PouringWizard::begin_step(bool needs_pour) {
    // The first step never waits for a pour, whatever is asked; the restart keeps readings from
    // before this step out of its settling.
    waiting_pour = needs_pour && !session.points.isEmpty();
    rule.restart();
    // The litres box proposes this step's planned total; the technician may change it, and
    // take_point records the box's value.
    ui->sb_litres->setValue(session.plan.value(session.points.size()));
    show_step();
}

void PouringWizard::show_step() {
    const int step = session.points.size();
    const int litres = session.plan.value(step);
    ui->lbl_step->setText(tr("Шаг %1 из %2").arg(step + 1).arg(session.plan.size()));
    if (step == 0)
        ui->lbl_target->setText(tr("Бак пуст: дождитесь, пока показания успокоятся"));
    else if (waiting_pour)
        ui->lbl_target->setText(
            tr("Налейте следующую порцию, чтобы всего было налито %1 л, и нажмите «Налито»").arg(litres));
    else
        ui->lbl_target->setText(tr("Налито %1 л: ждём, пока топливо успокоится").arg(litres));
    const bool live = stage == Stage::Pour;
    ui->btn_poured->setEnabled(live && waiting_pour);
    // Take also needs at least one reading since the last restart.
    ui->btn_take->setEnabled(live && !waiting_pour && !rule.empty());
    ui->btn_redo->setEnabled(live && !session.points.isEmpty());
    ui->btn_review->setEnabled(live && session.points.size() >= 2);
    // The rule's progress is scaled by 100: 0.4 shows 40.
    ui->pb_settle->setValue(waiting_pour ? 0 : int(rule.progress() * 100));
    if (waiting_pour)
        ui->lbl_settle->clear();
    else if (rule.settled())
        ui->lbl_settle->setText(tr("Показания успокоились"));
    else
        ui->lbl_settle->setText(tr("Показания держатся в пределах ±%1 ед: %2 из %3 с")
                                    .arg(session.band)
                                    .arg(rule.stable_ms() / 1000)
                                    .arg(session.seconds));
}

void PouringWizard::on_reading(int value) {
    ui->lbl_reading->setText(QString::number(value));
    // The label always updates, but the rule is fed only while pouring and not waiting for a
    // portion, so fuel moving during a pour does not count as settling.
    if (stage != Stage::Pour || waiting_pour)
        return;
    rule.add(zm::now_ms(), value);
    show_step();
    // In manual mode settling only enables the Take button, through show_step.
    if (!rule.settled() || !session.automatic)
        return;
    // A sensor that averages over a long interval may not have moved yet when "Налито" is pressed: a
    // reading still at the previous point's is that point again, not this step's. The technician decides.
    if (!session.points.isEmpty() && std::abs(rule.value() - session.points.last().reading) <= session.band) {
        ui->lbl_settle->setText(
            tr("Показания не отличаются от предыдущей точки: долейте порцию или нажмите «Записать»"));
        return;
    }
    take_point(rule.value());
}

void PouringWizard::on_btn_poured_clicked() {
    if (stage != Stage::Pour || !waiting_pour)
        return;
    waiting_pour = false;
    // Only readings that arrive after the portion was poured decide the settling.
    rule.restart();
    show_step();
}

void PouringWizard::on_btn_take_clicked() {
    if (stage != Stage::Pour || waiting_pour || rule.empty())
        return;
    take_point(rule.value());
}

void PouringWizard::take_point(int reading) {
    // The point pairs the litres box value, possibly corrected by the technician, with the settled
    // reading.
    const t_pouring_point p{ui->sb_litres->value(), reading};
    session.points << p;
    ui->lw_taken->addItem(point_text(p));
    qCDebug(lcApp).noquote() << "Pouring point " + QString::number(session.points.size()) + ": " +
                                    QString::number(p.litres) + " l, " + QString::number(p.reading);
    // Saved before moving on, so a close or a lost sensor after this keeps the point.
    save_session();
    // The last planned point leads to review; each earlier one leads to a step that waits for the
    // next portion.
    if (session.points.size() >= session.plan.size())
        enter_review();
    else
        begin_step(true);
}

void PouringWizard::on_btn_redo_clicked() {
    if (stage != Stage::Pour || session.points.isEmpty())
        return;
    // The tank still holds what it held at that step: no portion to pour, only the settling again, and
    // the litres the technician gave for it still stand.
    const int litres = session.points.takeLast().litres;
    // The list item goes with the point so the two stay one to one.
    delete ui->lw_taken->takeItem(ui->lw_taken->count() - 1);
    save_session();
    begin_step(false);
    // Set after begin_step, which puts the planned litres into the box.
    ui->sb_litres->setValue(litres);
}

void PouringWizard::on_btn_review_clicked() {
    if (stage == Stage::Pour && session.points.size() >= 2)
        enter_review();
}

void PouringWizard::save_session() {
    if (!m_target)
        return;
    // With no points left the file is removed, so the next opening offers nothing to resume.
    if (session.points.isEmpty()) {
        drop_session_file();
        return;
    }
    QString error;
    // The folder is created first, and the file is then written whole from the session's JSON.
    if (!QDir().mkpath(QString::fromLatin1(t_pouring_session::FOLDER)) ||
        !zm::write_user_file(t_pouring_session::file_for(m_target->sensor_key()), session.to_json(),
                             &error)) {
        qCDebug(lcApp).noquote() << "Pouring session not saved: " + error;
        ui->lbl_status->setText(tr("Точки не удалось сохранить в файл: %1").arg(error));
    }
}

void PouringWizard::drop_session_file() {
    if (m_target)
        QFile::remove(t_pouring_session::file_for(m_target->sensor_key()));
}

// ---- review ----

void PouringWizard::enter_review() {
    // The review stage is set before fill_review, so that review_edited accepts the technician's
    // edits that follow.
    stage = Stage::Review;
    ui->sw_pages->setCurrentIndex(PAGE_REVIEW);
    fill_review();
    show_review();
}

void PouringWizard::fill_review() {
    filling_review = true;
    QTableWidget* t = ui->tw_points;
    t->setRowCount(session.points.size());
    for (int r = 0; r < session.points.size(); ++r) {
        t->setItem(r, 0, new QTableWidgetItem(QString::number(session.points[r].litres)));
        t->setItem(r, 1, new QTableWidgetItem(QString::number(session.points[r].reading)));
    }
    filling_review = false;
}

void PouringWizard::review_edited(int row, int column) {
    // Edits to rows outside the points are ignored.
    if (filling_review || row < 0 || row >= session.points.size())
        return;
    // Once the write started, the points are what was sent: the table shows them as they stay.
    if (stage != Stage::Review && stage != Stage::Lost) {
        fill_review();
        return;
    }
    bool ok = false;
    const int v = ui->tw_points->item(row, column)->text().trimmed().toInt(&ok);
    t_pouring_point& p = session.points[row];
    // Whole numbers from 0 to VALUE_MAX are kept; "12a", "-1" or anything above VALUE_MAX is
    // refused and the status label says why.
    if (ok && v >= 0 && v <= t_calibration_csv::VALUE_MAX)
        (column == 0 ? p.litres : p.reading) = v;
    else
        ui->lbl_status->setText(
            tr("Значение должно быть целым числом от 0 до %1").arg(t_calibration_csv::VALUE_MAX));
    // A refused value shows the point as it stays.
    fill_review();
    save_session();
    show_review();
}

void PouringWizard::on_btn_remove_point_clicked() {
    const QModelIndexList sel = ui->tw_points->selectionModel()->selectedRows();
    if (stage != Stage::Review || sel.isEmpty())
        return;
    // Only the first selected row is removed.
    const int row = sel.first().row();
    if (row < 0 || row >= session.points.size())
        return;
    session.points.remove(row);
    fill_review();
    save_session();
    show_review();
}

void PouringWizard::show_review() {
    const QVector<t_pouring_plan::Warning> warnings = t_pouring_plan::review(session.points);
    ui->lw_warnings->clear();
    for (const t_pouring_plan::Warning& w : warnings)
        ui->lw_warnings->addItem(w.text);
    if (warnings.isEmpty())
        ui->lw_warnings->addItem(tr("Замечаний нет"));
    QVector<QPointF> xy;
    // y_min starts at 65535 and y_max at 0 so the first reading sets both; x starts at 1 so that
    // all-zero volumes still give a range.
    int x_max = 1, y_min = 65535, y_max = 0;
    for (const t_pouring_point& p : session.points) {
        xy << QPointF(p.litres, p.reading);
        x_max = std::max(x_max, p.litres);
        y_min = std::min(y_min, p.reading);
        y_max = std::max(y_max, p.reading);
    }
    plot_line->replace(xy);
    plot_points->replace(xy);
    plot_x->setRange(0, x_max);
    if (xy.isEmpty())
        plot_y->setRange(0, 1);
    else
        plot_y->setRange(std::max(0, y_min - 10), y_max + 10);
    // Writing needs the Review stage, warnings that still allow writing, and a sensor that can be
    // reached.
    ui->btn_write->setEnabled(stage == Stage::Review && t_pouring_plan::writable(warnings) && m_target &&
                              m_target->available());
    ui->btn_remove_point->setEnabled(stage == Stage::Review);
}

void PouringWizard::go_when_free() {
    // A box of the wizard lives on the stack of the code that opened it: the wizard goes once it closed.
    if (boxes_open > 0)
        close_pending = true;
    else
        deleteLater();
}

void PouringWizard::on_btn_save_csv_clicked() {
    // While this box is open, a close only sets close_pending; the wizard is then deleted here
    // after the dialog returns, and nothing more of it is touched.
    ++boxes_open;
    const QString file = zm::t_ct_file_dialogs::export_rows(this, t_pouring_plan::rows(session.points));
    --boxes_open;
    if (close_pending) {
        deleteLater();
        return;
    }
    if (!file.isEmpty())
        ui->lbl_status->setText(tr("Точки записаны в файл %1").arg(file));
}

// ---- write ----

void PouringWizard::on_btn_write_clicked() {
    if (stage != Stage::Review || !m_target)
        return;
    // Repeats the button's conditions, since the sensor or the points may have changed after
    // show_review ran.
    if (!m_target->available() || !t_pouring_plan::writable(t_pouring_plan::review(session.points)))
        return;
    QVector<int> numbers;
    QVector<t_ct_row> current;
    // Without the sensor's current table, the difference cannot be worked out.
    if (!m_target->current_table(&numbers, &current)) {
        ui->lbl_status->setText(tr("Таблица датчика ещё не прочитана, записать нельзя"));
        return;
    }
    // The table the sensor should hold after the write, built from the current table, the points
    // and the replace choice, is checked against its capacity.
    const QVector<t_ct_row> want = t_pouring_plan::wanted(current, session.points, session.replace);
    if (want.size() > m_target->points_max()) {
        ui->lbl_status->setText(tr("Датчик хранит не больше %1 записей, а таблица получилась из %2")
                                    .arg(m_target->points_max())
                                    .arg(want.size()));
        return;
    }
    // Kept for comparison with the table that is read back.
    wanted = want;
    stage = Stage::Writing;
    ui->btn_write->setEnabled(false);
    ui->btn_remove_point->setEnabled(false);
    ui->sw_pages->setCurrentIndex(PAGE_WRITE);
    ui->lbl_write_state->setText(tr("Таблица записывается в датчик…"));
    const t_calibration_csv::Diff d = t_calibration_csv::diff(current, wanted);
    qCDebug(lcApp).noquote() << "Pouring write: remove " + QString::number(d.remove.size()) + ", add " +
                                    QString::number(d.add.size());
    // Even with nothing to change the table is read again: the one the form holds may be old, and only
    // what the sensor answers now says that it holds these points.
    QVector<int> remove;
    // diff gives positions in current, but the sensor is addressed by record numbers: position 2
    // with numbers {1, 2, 5} removes record 5.
    for (int i : d.remove)
        remove << numbers.at(i);
    // A send that fails at once ends through the same path as a later failure, since the stage is
    // already Writing.
    if (!m_target->write_table(remove, d.add))
        on_write_failed(tr("команды не отправлены"));
}

void PouringWizard::on_read_back(const QVector<t_ct_row>& rows) {
    // Read-backs outside Writing, such as the form refreshing its table, are ignored.
    if (stage != Stage::Writing)
        return;
    if (t_pouring_plan::same_records(rows, wanted)) {
        // The points are now in the sensor, so the resumption file goes.
        drop_session_file();
        // Records beyond the points: 14 wanted with 10 points means 4 of the sensor's own records
        // stayed.
        const int kept = wanted.size() - session.points.size();
        finish(kept > 0 ? tr("Датчик хранит ровно эти точки (%1) и свои прежние записи (%2).")
                              .arg(session.points.size())
                              .arg(kept)
                        : tr("Датчик хранит ровно эти точки (%1).").arg(wanted.size()));
        return;
    }
    // Counted both ways, one for one; the file stays, so the points can be written again.
    const QVector<t_ct_row> missing = minus(wanted, rows), extra = minus(rows, wanted);
    QString text = tr("Таблица, прочитанная из датчика, отличается от записанной.");
    if (!missing.isEmpty())
        text += QLatin1Char('\n') + tr("Нет точек: %1").arg(rows_text(missing));
    if (!extra.isEmpty())
        text += QLatin1Char('\n') + tr("Лишние точки: %1").arg(rows_text(extra));
    text += QLatin1Char('\n') + tr("Точки сохранены, тарировку можно открыть снова и повторить запись.");
    finish(text);
}

void PouringWizard::on_write_failed(const QString& why) {
    // Failures that arrive outside Writing change nothing.
    if (stage != Stage::Writing)
        return;
    finish(tr("Запись таблицы не завершена: %1. Точки сохранены, тарировку можно открыть снова и повторить "
              "запись.")
               .arg(why));
}

void PouringWizard::on_lost() {
    // During a write the sensor's table is unknown, so the run ends in Done; at any other stage
    // the wizard stays open in Lost with its points saved.
    if (stage == Stage::Writing) {
        finish(tr("Связь с датчиком потеряна во время записи: проверьте его таблицу. Точки сохранены."));
        return;
    }
    if (stage == Stage::Done || stage == Stage::Lost)
        return;
    stage = Stage::Lost;
    qCDebug(lcApp).noquote() << "Pouring: sensor lost, points kept: " +
                                    QString::number(session.points.size());
    for (QWidget* w : {static_cast<QWidget*>(ui->btn_start), static_cast<QWidget*>(ui->btn_poured),
                       static_cast<QWidget*>(ui->btn_take), static_cast<QWidget*>(ui->btn_redo),
                       static_cast<QWidget*>(ui->btn_review), static_cast<QWidget*>(ui->btn_write),
                       static_cast<QWidget*>(ui->btn_remove_point)})
        w->setEnabled(false);
    ui->lbl_status->setText(
        session.points.isEmpty()
            ? tr("Связь с датчиком потеряна. В датчик ничего не записано.")
            : tr("Связь с датчиком потеряна. В датчик ничего не записано; взятые точки сохранены и будут "
                 "предложены при следующем открытии тарировки."));
}

void PouringWizard::finish(const QString& text) {
    // The handlers for pouring, review and writing check the stage, so from here on they do
    // nothing; saving to CSV still works.
    stage = Stage::Done;
    ui->sw_pages->setCurrentIndex(PAGE_WRITE);
    ui->lbl_write_state->setText(text);
    // Only the first line of the text goes to the log.
    qCDebug(lcApp).noquote() << "Pouring finished: " + text.section(QLatin1Char('\n'), 0, 0);
}

void PouringWizard::on_btn_close_clicked() {
    // reject emits finished, which leads to go_when_free.
    reject();
}

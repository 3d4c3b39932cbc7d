// Every text of every form and dialog readable as a technician sees it: at the window's default size, at
// 100-200 % scale and with larger fonts, no button, label, group title, tab or table header (nor the MAC
// and name cells) is cut. Scale and font DPI are fixed when QApplication starts, so each setting runs this
// program again in a child process (TextFitHere) and the parent names what did not fit.
#include "app/desk_dialogs.h"
#include "common/columnfit.h"
#include "common/settings.h"
#include "lls/zmllsdevice.h"
#include "support/test_registry.h"
#include "support/window_rig.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QProcess>
#include <QRadioButton>
#include <QStyleOption>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <functional>
#include <memory>

using namespace zmtest;

namespace {
// Names a widget in failure lines by its object name, or its class when unnamed, prefixed with
// only the nearest named ancestor; ancestors whose names start with qt_ are passed over, so
// internal Qt containers never appear in the path.
QString where(const QWidget* w) {
    QString path = w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName();
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith("qt_")) {
            path = p->objectName() + "/" + path;
            break;
        }
    return path;
}

// One failure line: where, the text with newlines written as \n so each misfit stays on one output
// line for the parent to filter, then the size needed and the size available.
QString misfit(const QWidget* w, const QString& text, QSize need, QSize room) {
    return QString("%1 \"%2\": needs %3x%4, has %5x%6")
        .arg(where(w), QString(text).replace('\n', "\\n"))
        .arg(need.width())
        .arg(need.height())
        .arg(room.width())
        .arg(room.height());
}

// Both dimensions must fit: a text one pixel too tall fails just as one too wide does.
bool fits(QSize need, QSize room) {
    return need.width() <= room.width() && need.height() <= room.height();
}

// Measures a push button, check box or radio button text against the content rect the current
// style gives that kind of button; empty texts and other buttons, such as tool buttons, are
// skipped.
void check_button(QAbstractButton* b, QStringList* out) {
    if (b->text().isEmpty())
        return;
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    QStyle::SubElement room_of = QStyle::SE_PushButtonContents;
    if (qobject_cast<QCheckBox*>(b))
        room_of = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<QRadioButton*>(b))
        room_of = QStyle::SE_RadioButtonContents;
    else if (!qobject_cast<QPushButton*>(b))
        return;
    const QSize room = b->style()->subElementRect(room_of, &opt, b).size();
    // TextShowMnemonic keeps an & marker from taking width, since it is drawn as an underline.
    QSize need = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
    // An icon sits beside the text, so its width plus a 4-pixel gap is added.
    if (!b->icon().isNull())
        need.rwidth() += b->iconSize().width() + 4;
    if (!fits(need, room))
        *out << misfit(b, b->text(), need, room);
}

void check_label(QLabel* l, QStringList* out) {
    if (l->text().isEmpty())
        return;
    // The room is the contents rect shrunk by the label's margin on every side: a 100x20 contents
    // rect with margin 2 leaves 96x16.
    const QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    QSize need;
    // Rich text is laid out through a QTextDocument with the label's font and no document margin;
    // a wrapping label gives it the room's width, so extra lines show up as height.
    if (Qt::mightBeRichText(l->text()) && l->textFormat() != Qt::PlainText) {
        QTextDocument doc;
        doc.setDefaultFont(l->font());
        doc.setDocumentMargin(0);
        doc.setHtml(l->text());
        if (l->wordWrap())
            doc.setTextWidth(room.width());
        // Adding 0.99 before truncating rounds fractional sizes up: 40.2 pixels becomes a need of
        // 41.
        need = QSize(int(doc.idealWidth() + 0.99), int(doc.size().height() + 0.99));
    } else if (l->wordWrap()) {
        // Wrapped plain text is laid out in the room's width with a practically unlimited height,
        // so the height it takes decides the fit, or a single word wider than the room.
        need = l->fontMetrics()
                   .boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, l->text())
                   .size();
    } else {
        need = l->fontMetrics().size(0, l->text());
    }
    if (!fits(need, room.size()))
        *out << misfit(l, l->text(), need, room.size());
}

// A group box title is checked against the box width less twice the style's left layout margin,
// and against the height the style gives the title area.
void check_group(QGroupBox* g, QStringList* out) {
    if (g->title().isEmpty())
        return;
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.subControls = QStyle::SC_GroupBoxLabel;
    const QSize need = g->fontMetrics().size(Qt::TextShowMnemonic, g->title());
    // The title may take the box's whole width; the style reserves its own margins.
    const QSize room(
        g->width() - 2 * g->style()->pixelMetric(QStyle::PM_LayoutLeftMargin, &opt, g),
        g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g).height());
    if (!fits(need, room))
        *out << misfit(g, g->title(), need, room);
}

// Each tab needs its text, the style's horizontal tab padding and the width of any button on
// either side, against the rect the bar gave that tab.
void check_tabs(QTabBar* bar, QStringList* out) {
    const int pad = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    for (int i = 0; i < bar->count(); ++i) {
        QSize need = bar->fontMetrics().size(Qt::TextShowMnemonic, bar->tabText(i));
        need.rwidth() += pad;
        for (auto side : {QTabBar::LeftSide, QTabBar::RightSide})
            if (QWidget* extra = bar->tabButton(i, side))
                need.rwidth() += extra->sizeHint().width();
        if (!fits(need, bar->tabRect(i).size()))
            *out << misfit(bar, bar->tabText(i), need, bar->tabRect(i).size());
    }
}

// Each visible column is checked twice: its header text plus twice the header margin, and the sort
// mark with one more margin when the indicator is shown, against the section; then every cell's
// text plus padding against the column width. Tables with no model or a hidden header are skipped.
void check_table(QTableView* t, QStringList* out) {
    QHeaderView* h = t->horizontalHeader();
    QAbstractItemModel* m = t->model();
    if (!m || h->isHidden())
        return;
    QStyleOptionHeader opt;
    opt.initFrom(h);
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, &opt, h);
    const int mark =
        h->isSortIndicatorShown() ? h->style()->pixelMetric(QStyle::PM_HeaderMarkSize, &opt, h) + margin : 0;
    // Two pixels beyond the focus frame margin on each side: with a margin of 1 a cell needs its
    // text width plus 4.
    const int cell_pad = 2 * (t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1);
    for (int c = 0; c < m->columnCount(); ++c) {
        if (h->isSectionHidden(c))
            continue;
        const QString text = m->headerData(c, Qt::Horizontal).toString();
        QSize need = h->fontMetrics().size(0, text);
        need.rwidth() += 2 * margin + mark;
        const QSize room(h->sectionSize(c), h->height());
        if (!fits(need, room))
            *out << misfit(h, text, need, room);
        for (int r = 0; r < m->rowCount(); ++r) {
            const QString cell = m->index(r, c).data().toString();
            const int cell_need = t->fontMetrics().horizontalAdvance(cell) + cell_pad;
            if (cell_need > t->columnWidth(c))
                *out << misfit(t, cell, QSize(cell_need, 0), QSize(t->columnWidth(c), 0));
        }
    }
}

// Walks the top widget and all its descendants, top first, and runs the one check matching each
// widget's kind; the else-if chain checks a widget once, by its first matching class.
QStringList misfits(QWidget* top) {
    QStringList out;
    QList<QWidget*> all = top->findChildren<QWidget*>();
    all.prepend(top);
    for (QWidget* w : all) {
        // Widgets hidden within the top, such as pages behind other tabs, are skipped; the top
        // itself is always checked.
        if (!w->isVisibleTo(top) && w != top)
            continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            check_button(b, &out);
        else if (auto* l = qobject_cast<QLabel*>(w))
            check_label(l, &out);
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            check_group(g, &out);
        else if (auto* bar = qobject_cast<QTabBar*>(w))
            check_tabs(bar, &out);
        else if (auto* t = qobject_cast<QTableView*>(w))
            check_table(t, &out);
    }
    return out;
}

// Rows a calibration table shows without scrolling.
QStringList short_tables(QWidget* top) {
    QStringList out;
    for (QTableView* t : top->findChildren<QTableView*>("tw_calibration_table")) {
        if (!t->isVisibleTo(top))
            continue;
        // Integer division: a 240-pixel viewport with 30-pixel rows shows 8 rows and passes, while
        // 239 pixels shows 7 and fails.
        const int rows = t->viewport()->height() / t->verticalHeader()->defaultSectionSize();
        if (rows < 8)
            out << QString("%1 shows %2 rows").arg(where(t)).arg(rows);
    }
    return out;
}

// Fills one row of each device list with wide values, then refits its columns the way a live table
// is fitted.
void fill_device_table(QWidget* form) {
    // A MAC and a name as long as the radio sends them, and readings of full width.
    const QStringList row = {
        "00:55:44:33:22:11", "ZMD_FUEL_SENSOR_01", "-100", "65535", "65535", "-40", "100", "23:59:59", "255"};
    for (QTableWidget* t : form->findChildren<QTableWidget*>("tw_device_list")) {
        // Sorting is turned off so setting items cannot move the row while it is being filled.
        t->setSortingEnabled(false);
        t->setRowCount(1);
        for (int c = 0; c < t->columnCount() && c < row.size(); ++c)
            t->setItem(0, c, new QTableWidgetItem(row.at(c)));
        // A live table is fitted on the form's tick after rows came; the row here came by hand.
        zm::refit_columns(t);
    }
}

// Two rows of five-digit values in the first two columns of each calibration table, so those
// columns are measured with content in them.
void fill_calibration(QWidget* top) {
    for (QTableWidget* t : top->findChildren<QTableWidget*>("tw_calibration_table")) {
        t->setRowCount(2);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                t->setItem(r, c, new QTableWidgetItem("65535"));
    }
}

// Fills calibration tables, lets pending events and the layout settle so sizes are final, then
// collects misfits; the short table check runs only at a font DPI of 96 or less, which includes an
// unset variable since that reads as 0. Every line is prefixed with the top widget's object name.
QStringList look_at(QWidget* top) {
    fill_calibration(top);
    QCoreApplication::processEvents();
    if (QLayout* l = top->layout())
        l->activate();
    QCoreApplication::processEvents();
    QStringList out = misfits(top);
    if (qgetenv("QT_FONT_DPI").toInt() <= 96)
        out += short_tables(top);
    for (QString& line : out)
        line.prepend(top->objectName() + ": ");
    return out;
}
} // namespace

// Runs only as the child of TextFitTest, under the scale and font DPI it was started with.
class TextFitHere : public QObject {
    Q_OBJECT
    bool child() const { return qEnvironmentVariableIsSet("ZM_TEXT_FIT_CHILD"); }

  private slots:
    // Outside the child process every test here is skipped, so a plain run of the program does not
    // measure at whatever scale it happens to have.
    void init() {
        if (!child())
            QSKIP("run by TextFitTest under each scale and font setting");
        // Same port setting as the other window tests, so the BLE form's bridge can open beside
        // other programs.
        zm::open_settings("Laser")->setValue("ezcad_port", 0);
    }

    // Every form button except the USB RS485 adapter one.
    void forms_data() {
        QTest::addColumn<QString>("button");
        for (const char* b : {"btn_dfm_device", "btn_can_device", "btn_ble_device", "btn_dut_device",
                              "btn_config", "btn_ble_base_device"})
            QTest::newRow(b) << QString(b);
    }
    // Measures the main window, then the form the button opens; both lists are reported together,
    // so one run names every misfit.
    void forms() {
        QFETCH(QString, button);
        WindowRig rig;
        rig.connect_link();
        rig.win->show();
        QStringList out = look_at(rig.win.get());
        rig.button(button.toLatin1().constData())->click();
        QDialog* holder = rig.win->holder();
        QVERIFY(holder);
        // The LLS form gets one sensor tab so that tab's widgets are measured too.
        if (auto* lls = qobject_cast<ZMLLSDevice*>(rig.win->holder()->device()))
            lls->add_sensor_tab(QStringLiteral("ДУТ"), 1);
        fill_device_table(holder);
        out += look_at(holder);
        holder->close();
        QVERIFY2(out.isEmpty(), qPrintable("\n" + out.join('\n')));
    }

    void dialogs_data() { add_dialog_rows(); }
    // Each dialog from the shared list is shown at its own default size and measured once.
    void dialogs() {
        QFETCH(MakeWidget, make);
        std::unique_ptr<QWidget> w(make());
        w->show();
        const QStringList out = look_at(w.get());
        QVERIFY2(out.isEmpty(), qPrintable("\n" + out.join('\n')));
    }
};

class TextFitTest : public QObject {
    Q_OBJECT
  private slots:
    // Six runs: scales 1, 1.5 and 2 at 96 DPI, font DPI 120 and 144 at scale 1, and the largest of
    // both together.
    void every_text_fits_data() {
        QTest::addColumn<QString>("scale");
        QTest::addColumn<QString>("dpi");
        for (const char* s : {"1", "1.5", "2"})
            QTest::newRow(qPrintable(QString("scale %1").arg(s))) << QString(s) << QString("96");
        for (const char* d : {"120", "144"})
            QTest::newRow(qPrintable(QString("font dpi %1").arg(d))) << QString("1") << QString(d);
        QTest::newRow("scale 2, font dpi 144") << QString("2") << QString("144");
    }
    // Runs this same executable again with only TextFitHere selected, under the offscreen platform
    // and the row's scale and font DPI; output channels are merged so failure lines from either
    // one are collected.
    void every_text_fits() {
        QFETCH(QString, scale);
        QFETCH(QString, dpi);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZM_TEXT_FIT_CHILD", "1");
        env.insert("QT_SCALE_FACTOR", scale);
        env.insert("QT_FONT_DPI", dpi);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"-class", "TextFitHere", "-silent"});
        // Waits up to 300000 ms, five minutes, for the child to finish.
        QVERIFY(child.waitForFinished(300000));
        const QString said = QString::fromUtf8(child.readAll());
        QStringList failures;
        // Keeps QTest FAIL and ERROR lines and the misfit and short table lines look_at writes, so
        // the parent's message lists what did not fit.
        for (const QString& line : said.split('\n'))
            if (line.startsWith("FAIL") || line.contains(": needs ") || line.contains(" rows") ||
                line.contains("ERROR"))
                failures << line;
        // Passes only on a normal exit with code 0, so both a crash and a failed check in the
        // child fail this row.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 qPrintable("\n" + failures.join('\n')));
    }
};
// A live table's header is measured once and then only when what it shows changes: a text, the sort
// indicator, the font. A header measured once for good would cut a longer or taller text given later.
class LiveHeaderTest : public QObject {
    Q_OBJECT
  private slots:
    // fit_columns_live must leave sorting and the sort indicator on, and the header's size hint
    // must grow when a header text gains a second line, when the font doubles, and when a header
    // text becomes wider.
    void header_follows_what_it_shows() {
        QTableWidget t(3, 2);
        t.setHorizontalHeaderLabels({"MAC", "RSSI"});
        t.setSortingEnabled(true);
        t.horizontalHeader()->setSortIndicatorShown(true);
        zm::fit_columns_live(&t);
        QVERIFY(t.isSortingEnabled());
        QVERIFY(t.horizontalHeader()->isSortIndicatorShown());
        const int one_line = t.horizontalHeader()->sizeHint().height();
        t.horizontalHeaderItem(1)->setText("RSSI\nдБм");
        const int two_lines = t.horizontalHeader()->sizeHint().height();
        QVERIFY2(two_lines > one_line, qPrintable(QString("%1 -> %2").arg(one_line).arg(two_lines)));
        QFont big = t.font();
        big.setPointSizeF(big.pointSizeF() * 2);
        t.setFont(big);
        QVERIFY(t.horizontalHeader()->sizeHint().height() > two_lines);
        const int wide = t.horizontalHeader()->sizeHint().width();
        t.horizontalHeaderItem(0)->setText("MAC address of the device heard");
        QVERIFY(t.horizontalHeader()->sizeHint().width() > wide);
    }
};

ZM_TEST(TextFitHere)
ZM_TEST(TextFitTest)
ZM_TEST(LiveHeaderTest)
#include "test_textfit.moc"

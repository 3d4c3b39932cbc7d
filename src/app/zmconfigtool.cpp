/*
 * Keeps a link to a HID adapter through an exchanger thread and shows what the adapter reports.
 * While no link is up, an idle timer asks the exchanger to connect every two seconds. The
 * exchanger's connect and disconnect results set the shared link state, the status bar text and
 * m_connected, and pass the event on to the open holder. Incoming packets are either adapter info,
 * shown in the header labels, or handed to the open form. Device buttons build a form and run it
 * modally in a holder. The demo swaps the exchanger's port for one made by the factory before any
 * link is up.
 */
#include "app/zmconfigtool.h"

#include "adapter/zmcandevice.h"
#include "adapter/zmconfigdevice.h"
#include "ble/zmbledevice.h"
#include "blebase/zmblebasedevice485.h"
#include "calibration/t_pouring_session.h"
#include "common/applog.h"
#include "common/logcategories.h"
#include "common/prompts.h"
#include "common/windowsize.h"
#include "devices/zmbasedevice.h"
#include "devices/zmdeviceholder.h"
#include "firmware/fwsender.h"
#include "firmware/t_fw_file.h"
#include "flowmeter/zmdfmdevice.h"
#include "journal/journalhost.h"
#include "journal/servicejournal.h"
#include "link/tchidexchanger.h"
#include "lls/dutllsonusbrs485adapter.h"
#include "lls/zmllsdevice.h"
#include "ui_zmconfigtool.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QLibraryInfo>
#include <QPushButton>
#include <QStatusBar>

using zm::StringToLog;

namespace {
// Idle timer period: while no link is up, a connect attempt starts at most this often.
constexpr int kConnectPeriodMs = 2000;
// How long the exchanger's worker gets to stop, on destruction or after a failed or lost link.
constexpr int kWorkerStopWaitMs = 2000;
} // namespace

ZMConfigTool::ZMConfigTool(std::unique_ptr<zm::HidPort> port, QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::ZMConfigTool>()) {
    ui->setupUi(this);
    // Made here rather than in the form file: everything of the demo stays in this class.
    m_demo_button = new QPushButton(this);
    m_demo_button->setObjectName(QStringLiteral("btn_demo"));
    // Same minimum size as the language button it is placed before, so the header buttons line up.
    m_demo_button->setMinimumSize(ui->btn_rus->minimumSize());
    // Inserting at the index of btn_rus puts the demo button just before it in the header layout.
    ui->header_layout->insertWidget(ui->header_layout->indexOf(ui->btn_rus), m_demo_button);
    connect(m_demo_button, &QPushButton::clicked, this, &ZMConfigTool::start_demo);
    zm::init_app_log();
    zm::app_log_record(QStringLiteral("---------------------------"));

    // The exchanger owns the port from here on; start_demo later hands it a different one through
    // replacePort.
    m_exchanger = std::make_unique<tcHIDExchanger>(std::move(port));
    tcHIDExchanger* ex = m_exchanger.get();
    connect(ex, &tcBaseExchanger::Error, this, &ZMConfigTool::ErrorToLog);
    connect(ex, &tcBaseExchanger::Message, this, &ZMConfigTool::MessageToLog);
    connect(ex, &tcBaseExchanger::Receive, this, &ZMConfigTool::on_command_receive_str);
    connect(ex, &tcBaseExchanger::CommandReady, this, &ZMConfigTool::on_command_complete);
    connect(ex, &tcBaseExchanger::ConnectResult, this, &ZMConfigTool::OnConnectResult);
    connect(ex, &tcBaseExchanger::DisconnectResult, this, &ZMConfigTool::OnDisconnectResult);
    // Connect attempts are asked for only through this signal, which on_idle emits.
    connect(this, &ZMConfigTool::HIDConnect, ex, &tcBaseExchanger::Connect);
    connect(ex, &tcBaseExchanger::SensorData, this, &ZMConfigTool::OnSensorsData);

    // Runs before anything arrives, so the labels start at "---"; update_demo_marks inside it
    // needs m_demo_button, made above.
    show_state(LinkState::NoLink);
    // A passing message (the journal's) covers the link's state for a while; once it times out, the
    // state (in the demo, its mark) comes back instead of an empty bar.
    connect(ui->statusbar, &QStatusBar::messageChanged, this, [this](const QString& message) {
        if (message.isEmpty())
            ui->statusbar->showMessage(state_text());
    });
    connect(&m_idle_timer, &QTimer::timeout, this, &ZMConfigTool::on_idle);
    // The first attempt comes on the first timeout, not at construction.
    m_idle_timer.start(kConnectPeriodMs);
    ui->btn_rs232_test->hide();
    ui->btn_rs485_test->hide();
    m_journal_host = new JournalHost(this); // the service journal every form writes to
    // m_language starts empty, so "ru" always passes the same-code check here and the form texts
    // get translated.
    load_language(QStringLiteral("ru"));
    // Reads the geometry that closeEvent saves under the same key.
    zm::restore_size(this, QStringLiteral("ZMConfigTool"));
}

void ZMConfigTool::closeEvent(QCloseEvent* event) {
    zm::save_size(this, QStringLiteral("ZMConfigTool"));
    QMainWindow::closeEvent(event);
}

ZMConfigTool::~ZMConfigTool() {
    // The timer stops first so that no on_idle restarts the worker during teardown; the holder,
    // whose form was given the exchanger, goes before the worker stops.
    m_idle_timer.stop();
    delete m_holder;
    m_holder = nullptr;
    m_exchanger->stop_worker(kWorkerStopWaitMs);
}

void ZMConfigTool::ErrorToLog(QString strError) {
    // Empty texts are dropped; CR and LF become spaces so each message takes a single log line.
    if (strError.isEmpty())
        return;
    strError.replace('\r', ' ').replace('\n', ' ');
    StringToLog("Error: " + strError);
}

void ZMConfigTool::MessageToLog(QString strMessage) {
    if (strMessage.isEmpty())
        return;
    strMessage.replace('\r', ' ').replace('\n', ' ');
    StringToLog("Message: " + strMessage);
}

QString ZMConfigTool::state_text() const {
    // In the demo, only Connected is told apart; NoLink and NoPermission both give the "no virtual
    // adapter" text.
    if (m_demo)
        return m_state == LinkState::Connected ? tr("Демо: все значения смоделированы")
                                               : tr("Демо: нет связи с виртуальным адаптером");
    switch (m_state) {
    case LinkState::Connected:
        return tr("Подключение выполнено");
    case LinkState::NoPermission:
        return tr("Адаптер найден, но нет прав на его открытие. Установите правило udev "
                  "из packaging/70-zm-adapter.rules (см. README).");
    case LinkState::NoLink:
        break;
    }
    // Reached for NoLink and for any value the switch does not list.
    return tr("Нет связи с адаптером");
}

void ZMConfigTool::show_state(LinkState state) {
    m_state = state;
    ui->statusbar->showMessage(state_text());
    update_demo_marks();
    const QString none = QStringLiteral("---");
    // Every adapter value is reset on each state change, so nothing from a lost link stays on
    // screen until the next info packet.
    for (QLabel* l : {ui->lbl_v_in, ui->lbl_v_out, ui->lbl_freq, ui->lbl_counter, ui->lbl_fw_version,
                      ui->lbl_fw_date, ui->lbl_rs232_speed, ui->lbl_rs485_speed, ui->lbl_can_speed})
        l->setText(none);
}

void ZMConfigTool::OnConnectResult(bool bResult) {
    // A failed connect is handled as a disconnect; when the port reported a lack of permission,
    // the state is then raised from NoLink to NoPermission.
    if (!bResult) {
        OnDisconnectResult();
        if (m_exchanger->lastOpenResult() == zm::HidPort::OpenResult::NoPermission) {
            show_state(LinkState::NoPermission);
            // The flag is cleared only by a successful connect, so the timer's retries every two
            // seconds log the permission text once, not on each attempt.
            if (!m_permission_reported)
                StringToLog(state_text());
            m_permission_reported = true;
        }
        return;
    }
    m_permission_reported = false;
    StringToLog(tr("Подключение выполнено."));
    show_state(LinkState::Connected);
    m_connected = true;
    if (m_holder)
        m_holder->on_hid_connect();
}

void ZMConfigTool::OnDisconnectResult() {
    // Stops the worker only when called from another thread, so the exchanger's own thread is
    // never asked to wait for itself.
    if (m_exchanger->isRunning() && QThread::currentThread() != m_exchanger.get())
        m_exchanger->stop_worker(kWorkerStopWaitMs);
    show_state(LinkState::NoLink);
    m_connected = false;
    if (m_holder)
        m_holder->on_hid_disconnect();
    zm::app_log_record(QStringLiteral("No link to vuve.vive"));
}

void ZMConfigTool::on_idle() {
    // Nothing to do while linked. Otherwise the signal asks for a connect and start runs the
    // worker; QThread::start does nothing on a thread that is already running.
    if (m_connected)
        return;
    emit HIDConnect();
    m_exchanger->start(QThread::InheritPriority);
}

void ZMConfigTool::OnSensorsData(QByteArray baData) {
    // Short packets are padded with zero bytes to PACKET_SIZE so the decoders can read a whole
    // packet: a 10-byte packet gets PACKET_SIZE - 10 zeros.
    if (baData.size() < zm::PACKET_SIZE) {
        qCDebug(lcApp) << "Short adapter packet of" << baData.size() << "bytes padded to" << zm::PACKET_SIZE;
        baData.append(QByteArray(zm::PACKET_SIZE - baData.size(), '\0'));
    }
    auto* packet = reinterpret_cast<uint8_t*>(baData.data());
    // The first byte is the packet type; anything but adapter info goes to the open form and is
    // dropped when none is open.
    if (packet[0] == zm::PKT_ADAPTER_INFO) {
        show_adapter_info(packet);
        return;
    }
    if (m_holder)
        m_holder->dispatch_packet(packet);
}

void ZMConfigTool::show_adapter_info(const uint8_t* packet) {
    const zm::t_adapter_info info = zm::decode_adapter_info(packet);
    // v_in is in hundredths: 1234 shows as "12.34".
    ui->lbl_v_in->setText(QString::asprintf("%4.2f", info.v_in / 100.0) + tr(" в"));
    ui->lbl_freq->setText(QString::number(info.freq) + tr(" Гц"));
    ui->lbl_counter->setText(QString::number(info.counter) + tr(" ед"));
    ui->lbl_fw_version->setText(QString::number(info.fw_major) + "." + QString::number(info.fw_minor));
    ui->lbl_fw_date->setText(info.fw_date);
    // The journal gets version and date as one string, e.g. "1.2" followed by a space and the
    // date.
    zm::journal_adapter_version(ui->lbl_fw_version->text() + QLatin1Char(' ') + info.fw_date);
    ui->lbl_can_speed->setText(zm::can_speed_text(info.can_speed));
    ui->lbl_rs232_speed->setText(QString::number(info.rs232_speed));
    ui->lbl_rs485_speed->setText(QString::number(info.rs485_speed));
}

bool ZMConfigTool::check_connected() {
    if (m_connected)
        return true;
    zm::prompts().information(this, tr("Ошибка подключения"), tr("Адаптер не подключен"));
    return false;
}

// The form belongs to this call: deleted here when there is no link, otherwise handed to the
// holder. It gets the exchanger and an on_hid_connect before set_device, as if the link had just
// come up. m_holder is set before the run so that packets and link events during it reach this
// form.
void ZMConfigTool::open_device(ZMBaseDevice* form, const QString& title) {
    if (!check_connected()) {
        delete form;
        return;
    }
    auto* holder = new ZMDeviceHolder(this);
    m_holder = holder;
    holder->setWindowTitle(m_demo ? tr("%1 — Демо").arg(title) : title);
    form->set_exchanger(m_exchanger.get());
    form->on_hid_connect();
    holder->set_device(form);
    // Forgotten as soon as it closes (a late packet finds no form); deleted only once its modal run has
    // returned, since it may close inside a box of its form.
    connect(holder, &QDialog::finished, this, [this, holder] {
        if (m_holder == holder)
            m_holder = nullptr;
    });
    // The holder is deleted here only when run returns true.
    if (holder->run())
        delete holder;
}

void ZMConfigTool::open_unavailable_form() {
    // check_connected already shows its own box when there is no link, so only one box appears
    // either way.
    if (check_connected())
        not_implemented();
}

void ZMConfigTool::display_dfm_widget() {
    open_device(new ZMDFMDevice, tr("Расходомер Земарк"));
}
void ZMConfigTool::on_btn_dfm_device_clicked() {
    display_dfm_widget();
}
void ZMConfigTool::on_btn_can_device_clicked() {
    open_device(new ZMCANDevice, tr("CAN-шина Земарк"));
}
void ZMConfigTool::on_btn_ble_device_clicked() {
    open_device(new ZMBLEDevice, tr("Датчики BLE Земарк"));
}
void ZMConfigTool::on_btn_dut_device_clicked() {
    open_device(new ZMLLSDevice, tr("Данные ДУТ/LLS"));
}
void ZMConfigTool::on_btn_config_clicked() {
    open_device(new ZMConfigDevice, tr("Конфигурирование адаптера"));
}

void ZMConfigTool::on_btn_ble_base_device_clicked() {
    qCDebug(lcApp) << "on_btn_ble_base_device_clicked";
    open_device(new ZMBLEBaseDevice485, tr("Базовая станция BLE (интерфейс RS485)"));
}

void ZMConfigTool::on_btn_lls_on_usb_rs485_adapter_clicked() {
    // Refused in the demo; the controller lives only for the duration of its run.
    if (m_demo)
        return; // a real serial port, and a real sensor's values under the demo's title
    DUTLLSOnUSBRS485Adapter controller;
    controller.run(this);
}

void ZMConfigTool::on_btn_rus_clicked() {
    load_language(QStringLiteral("ru"));
}
void ZMConfigTool::on_btn_eng_clicked() {
    load_language(QStringLiteral("en"));
}

void ZMConfigTool::load_language(const QString& code) {
    // Both translators are removed before loading, so when the file fails to load the old language
    // is gone and the tr texts show as written in the source.
    if (code == m_language)
        return;
    m_language = code;
    qApp->removeTranslator(&m_translator);
    qApp->removeTranslator(&m_qt_translator);
    const QString file = QStringLiteral("zm_config_tool_qt_%1.qm").arg(code);
    // The file is looked up in the current working directory.
    if (m_translator.load(file, QStringLiteral("."))) {
        qApp->installTranslator(&m_translator);
        qCDebug(lcApp) << "Loaded language:" << code;
    } else {
        qCDebug(lcApp) << "Failed to load language:" << code << "file:" << file;
    }
    // Standard buttons (Yes, No, Cancel) in the same language, when Qt's own translations are present.
    if (m_qt_translator.load("qtbase_" + code, QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        qApp->installTranslator(&m_qt_translator);
    // retranslateUi resets the form's texts; the demo button and status bar message are outside
    // the form, so they are set again here, and update_demo_marks re-adds the demo suffix if the
    // title lost it.
    ui->retranslateUi(this);
    m_demo_button->setText(tr("Демо"));
    m_demo_button->setToolTip(tr("Все формы на виртуальном адаптере со смоделированным оборудованием, "
                                 "без настоящего адаптера"));
    ui->statusbar->showMessage(state_text());
    update_demo_marks();
}

void ZMConfigTool::set_demo_port_factory(PortFactory factory) {
    m_demo_factory = std::move(factory);
    // A factory given after construction enables the demo button as soon as the other conditions
    // allow.
    update_demo_marks();
}

bool ZMConfigTool::start_demo() {
    // Nothing sets m_demo back, so once started the demo lasts for the rest of the run; a second
    // call just reports success.
    if (m_demo)
        return true;
    // Refused while linked, with no factory, or when the exchanger does not take the new port;
    // then nothing else changes.
    if (m_connected || !m_demo_factory || !m_exchanger->replacePort(m_demo_factory()))
        return false;
    m_demo = true;
    m_journal_host->use_demo_journal();
    // A calibration left unfinished in the demo is no real sensor's, nor the other way round.
    t_pouring_session::keep_apart_for_demo();
    StringToLog(tr("Демо: вместо адаптера работает виртуальный адаптер"));
    // Same state, but the status text, labels and marks are redrawn with the demo's wording.
    show_state(m_state);
    // Connects on the next pass of the event loop, as the idle timer would a little later.
    QTimer::singleShot(0, this, &ZMConfigTool::on_idle);
    return true;
}

void ZMConfigTool::update_demo_marks() {
    // Enabled only while no demo runs, no link is up and a factory is set.
    m_demo_button->setEnabled(!m_demo && m_state != LinkState::Connected && m_demo_factory);
    ui->btn_lls_on_usb_rs485_adapter->setEnabled(!m_demo);
    const QString demo_suffix = QStringLiteral(" — ") + tr("Демо");
    const QString title = windowTitle();
    // The endsWith check keeps the suffix from being added twice, e.g. after a language change.
    if (m_demo && !title.endsWith(demo_suffix))
        setWindowTitle(title + demo_suffix);
}

bool ZMConfigTool::send_test_request(const QByteArray& data) {
    // Larger data would not fit one bus request; nothing is sent.
    if (data.size() > zm::BUS_DATA_MAX) {
        qCDebug(lcApp).noquote() << "HID packet size exceed. Requested len: " + QString::number(data.size()) +
                                        "; Max len: " + QString::number(zm::BUS_DATA_MAX);
        return false;
    }
    qCDebug(lcApp).noquote() << "Send test HID request len: " + QString::number(data.size());
    zm::t_bus_request req;
    req.packet_type = zm::PKT_RS232_TX;
    req.mode = 1;
    req.reply_wait = 100;
    req.len = static_cast<uint8_t>(data.size());
    // req.data points into data, which outlives build_bus_request.
    req.data = reinterpret_cast<const uint8_t*>(data.constData());
    zm::Packet p = zm::build_bus_request(req);
    // A full PACKET_SIZE report is always sent; true is returned whatever SendRaw returns.
    m_exchanger->SendRaw(zm::HID_REPORT_PACKET, p.data(), zm::PACKET_SIZE);
    return true;
}

void ZMConfigTool::on_btn_rs232_test_clicked() {
    // Without a link the click is only noted in the debug log.
    if (!m_connected) {
        qCDebug(lcApp) << "HID not connected";
        return;
    }
    send_test_request(zm::rs232_test_data());
}

void ZMConfigTool::on_btn_rs485_test_clicked() {
    // Sends the chosen .bin as a firmware image over HID; t_fw_file::problem reads and checks the
    // file, and any problem it reports stops the send with a warning.
    const QString file = zm::prompts().get_open_file_name(this, tr("Открыть файл"), QString(),
                                                          QStringLiteral("bin files (*.bin)"));
    QByteArray image;
    const QString problem = t_fw_file::problem(file, &image);
    if (!problem.isEmpty()) {
        zm::prompts().warning(this, tr("Обновление прошивки"), problem);
        return;
    }
    StringToLog("fw load OK. Size: " + QString::number(image.size()));
    tcHIDExchanger* ex = m_exchanger.get();
    const zm::FwSendResult res = zm::send_fw_image(
        [ex](uint8_t* packet, uint8_t len) { return ex->SendRaw(zm::HID_REPORT_PACKET, packet, len) >= 0; },
        image,
        [](uint32_t size, uint32_t offset) {
            StringToLog("fw_size: " + QString::number(size) + "; sent: " + QString::number(offset));
            // The send runs on the GUI thread; processing events after each progress report keeps
            // the window responsive.
            QCoreApplication::processEvents();
        });
    // A test button: the outcome goes to the log, not to a box.
    if (!res.ok)
        StringToLog(res.error);
}

void ZMConfigTool::not_implemented() {
    zm::prompts().information(this, tr("Функционал не реализован"), tr("Данный функционал не реализован"));
}

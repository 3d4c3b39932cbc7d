#pragma once
// The adapter's BLE side and a BLE base station, played on top of the simulated adapter. One model for
// the tests that talk to BLE devices or to the base station, and for the demo's virtual adapter:
// - BLE: the test advertises devices (kind-1 records); connect, write, read and disconnect frames
//   (checked for magic and CRC) get link-state and data records as an adapter would send them, and each
//   AT command is answered by the connected device's responder;
// - RS485: peer-record and bind/unbind requests are answered by a base station, in receive packets of
//   a few bytes each.
// Everything runs when the tool writes a report; the test pumps the exchanger to see the answers, the
// demo's virtual adapter reads them.
#include "simlib/simulated_adapter.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class SimTank;

namespace zmsim {

// Answers AT commands of one BLE device with reply blocks (bytes 0 and 1 filler, byte 2 the reply type).
class SimBleResponder {
  public:
    virtual ~SimBleResponder() = default;
    // The reply block, or empty for no answer.
    virtual QByteArray respond(const QString& cmd) = 0;

    // A text reply block: type 1, "REPLY:" + text, NUL.
    static QByteArray text_block(const QString& text);
};

// A peer sensor of a base station.
struct SimPeer {
    QByteArray mac = QByteArray(6, '\0'); // as sent on the wire
    int8_t rssi = -60;
    uint16_t upd = 0;
    uint8_t type = 0; // 0 fuel sensor, 2 ESCORT
    bool bound = false;
    uint8_t address = 0;
    uint16_t lvl = 0;
    uint16_t freq = 0;
    int16_t tmp = 0;
    uint8_t battery = 0;
};

// A BLE base station: its peers, as RS485 answers and as the BLE side's AT commands see them.
class SimBaseStation : public SimBleResponder {
  public:
    QList<SimPeer> peers;
    uint8_t address = 1;
    QString user_password = QStringLiteral("9172");
    int rs485_speed = 19200;
    int rs232_speed = 9600;
    bool use_rs232 = false;
    QList<QByteArray> rs485_requests; // every whole request frame, in order
    int rs485_dropped = 0;            // frames with a bad CRC or an unknown command

    // One whole RS485 request frame; returns the reply (empty = the station stays silent). A peer index
    // past the list gets no answer, except that a station without peers answers index 0 with count 0.
    QByteArray handle_rs485(const QByteArray& frame);
    // The 25-byte peer reply for peer i.
    QByteArray peer_reply(int i) const;
    // The 28-byte BLE-side record of peer i; a free slot (MAC all 0xFF) past the list.
    QByteArray ble_record(int i) const;
    // TVER, SPED (query and write), LBND, BIND.
    QByteArray respond(const QString& cmd) override;
    int find(const QByteArray& mac) const;
};

// A BLE fuel level sensor with the settings the parameter dialog reads and writes.
class SimBleFuelSensor : public SimBleResponder {
  public:
    QString user_password = QStringLiteral("9172");
    QString master_password = QStringLiteral("50318462");
    int dut_len = 700, freq_min = 1000, freq_max = 20000, level_min = 0, level_max = 4095;
    bool escort_emu = false;
    int cal_state = 0; // bit 0 empty, bit 1 full, bit 2 error
    int r_avg_rate = 10, avg_mode = 0, temp_c = 735, tc_method = 1;
    int escort_id = 1, uptime = 3600, fw_major = 2, fw_minor = 15;
    QString hw_version = QStringLiteral("HW1");
    int level = 1500, period = 640, freq = 15625, temp = 2150, battery = 87;
    QList<QPair<uint16_t, uint16_t>> ct; // calibration points: reading, volume (at most 28)
    QStringList commands;                // every command answered, as received
    QString refuse_key;                  // commands with this key (queries too) are answered "ERROR_PASSWORD"
    // A tank the probe stands in: "AT+CDAT=?" then reads its level at the test clock's time. Not owned.
    SimTank* tank = nullptr;

    QByteArray respond(const QString& cmd) override;
};

// A BLE device as the adapter reports it.
struct SimBleDevice {
    QByteArray mac = QByteArray(6, '\0'); // in the order the report carries it
    QString name = QStringLiteral("ZMD_FUEL");
    int8_t rssi = -50;
    uint8_t address_type = 1;
    QByteArray adv; // report body bytes 30..58, type-specific (at most 29 bytes)
    std::shared_ptr<SimBleResponder> responder;
};

class SimBle {
  public:
    // Installs itself as the adapter's write hook; `sim` must outlive it.
    explicit SimBle(SimControl& sim);
    ~SimBle();

    QList<SimBleDevice> devices;
    std::shared_ptr<SimBaseStation> station; // answers on RS485 when set
    int rs485_chunk = 20;                    // receive packet size of RS485 answers
    bool answer_connect = true;              // false: connects time out
    bool answer_commands = true;             // false: writes get no answer
    bool answer_disconnect = true;           // false: a disconnect frame gets no link-state record

    // What the tool sent.
    QList<QByteArray> ble_payloads; // the 42 payload bytes of every valid BLE frame
    QStringList commands;           // AT command texts of every write frame
    int bad_ble_frames = 0;         // wrong magic or CRC
    int connected = -1;             // device index with a link, or -1

    // Queues the device's report (kind-1 record).
    void advertise(int device);
    // Queues a link-state record as the adapter reports a lost link.
    void drop_link();
    // Queues "connected" for a device, as an adapter that completes a connect late reports it.
    void report_connected(int device);
    // The 63-byte kind-1 record of a device.
    static QByteArray device_report(const SimBleDevice& d);
    // A report the tool wrote; the constructor installs it as the adapter's write hook, a user that
    // routes the reports itself calls it with those meant for the radio or the station.
    void on_write(const Report& r);

  private:
    void on_ble_frame(const uint8_t* packet);
    void on_rs485(const QByteArray& frame);
    void push_record(uint8_t kind, const QByteArray& body);

    SimControl& sim;
    QByteArray pending_reply; // waits for the read frame
};
} // namespace zmsim

#include "devices/zmbasedevice.h"

#include "common/clock.h"
#include "link/tcbaseexchanger.h"

#include <QDebug>
#include <cstring>

ZMBaseDevice::ZMBaseDevice(QWidget* parent) : QWidget(parent) {
    qDebug() << "ZMBAse device...";
    connect(&idle_timer, &QTimer::timeout, this, &ZMBaseDevice::on_idle_inner);
    idle_timer.start(REPLY_LIMIT_MS);
}

ZMBaseDevice::~ZMBaseDevice() = default;

bool ZMBaseDevice::send_raw(uint8_t* packet, uint8_t len) {
    if (m_link_up && m_exchanger) {
        // The transport's refusal counts: a firmware transfer must not be reported done when its packets
        // never left.
        return m_exchanger->SendRaw(zm::HID_REPORT_PACKET, packet, len) > 0;
    }
    if (!m_link_up)
        qDebug() << "hid NOT connected";
    if (!m_exchanger)
        qDebug() << "Exchanger NOT connected";
    return false;
}

bool ZMBaseDevice::send_packet(uint8_t packet_type, const uint8_t* data, uint8_t len) {
    zm::t_bus_request req;
    req.packet_type = packet_type;
    req.mode = 1;
    req.reply_wait = 200;
    req.len = len;
    req.data = data;
    if (len > zm::BUS_DATA_MAX)
        qDebug() << "Bus request too long, cut to" << zm::BUS_DATA_MAX << "bytes. Requested len:" << len;
    zm::Packet p = zm::build_bus_request(req);
    return send_raw(p.data(), zm::PACKET_SIZE);
}

bool ZMBaseDevice::send_rs485(const uint8_t* data, uint8_t len) {
    qDebug().noquote() << "Send rs485 request. len: " + QString::number(len);
    return send_packet(zm::PKT_RS485_TX, data, len);
}

bool ZMBaseDevice::send_rs232(const uint8_t* data, uint8_t len) {
    return send_packet(zm::PKT_RS232_TX, data, len);
}

bool ZMBaseDevice::send_ble_frame(const uint8_t* data, uint8_t len) {
    zm::Packet p = zm::build_ble_tx_frame(data, len);
    return send_raw(p.data(), zm::BLE_TX_FRAME_SIZE);
}

bool ZMBaseDevice::send_can_frames(const zm::t_can_frame* frames, uint8_t param, uint8_t count) {
    zm::Packet p = zm::build_can_tx(frames, param, count);
    return send_raw(p.data(), zm::PACKET_SIZE);
}

void ZMBaseDevice::touch_activity() {
    last_activity = zm::now_ms();
}

bool ZMBaseDevice::activity_elapsed(uint32_t seconds) {
    const qint64 now = zm::now_ms();
    if (now - last_activity > static_cast<qint64>(seconds) * 1000) {
        last_activity = now;
        return true;
    }
    return false;
}

int ZMBaseDevice::request_command_data_len(uint8_t cmd) {
    qDebug().noquote() << "Request command data len: " + QString::number(cmd, 16);
    switch (cmd) {
    case 0xF0:
        return 48;
    case 0xF7:
        return 17;
    case 0xF8:
        return 5;
    case 0x06:
        return 9;
    default:
        return 4;
    }
}

void ZMBaseDevice::on_can_data_received(zm::t_device_can_data*) {}
void ZMBaseDevice::on_modbus_data(uint16_t, uint16_t*, uint8_t) {}
void ZMBaseDevice::on_config_param_value(zm::t_device_config_param_value*) {}
void ZMBaseDevice::on_ble_data_received(zm::t_ble_cfg_data_struct*) {}
void ZMBaseDevice::on_lls_data_received(t_lls_data_read_reply*, uint8_t) {}
void ZMBaseDevice::on_hid_connect() {
    m_link_up = true;
}
void ZMBaseDevice::on_hid_disconnect() {
    m_link_up = false;
}

// The Modbus reply parser arrives with the flow meter form; until then Modbus bytes are not interpreted.
void ZMBaseDevice::modbus_parse(const uint8_t*, int) {}

void ZMBaseDevice::on_rs485_data_received(uint8_t* data, uint8_t len) {
    t_lls_data_read_reply reply;
    bool complete = false;
    {
        QMutexLocker lock(&rx_lock);
        if (modbus_mode)
            modbus_parse(data, len);
        if (lls_mode)
            complete = collect_lls_reply(data, len, &reply);
    }
    // Delivered after the lock is released: a handler may show a message box, whose event loop lets the
    // next packet in, and that packet must not find the lock held by its own thread.
    if (complete)
        on_lls_data_received(&reply, static_cast<uint8_t>(reply.len));
}

void ZMBaseDevice::on_rs232_data_received(uint8_t* data, uint8_t len) {
    if (modbus_mode)
        modbus_parse(data, len);
    if (lls_mode)
        assemble_lls_reply(data, len);
}

void ZMBaseDevice::on_idle_inner() {
    on_idle_tick();
    const qint64 now = zm::now_ms();
    if (modbus_req_time > 0 && now - modbus_req_time > REPLY_LIMIT_MS) {
        modbus_req_reg = 0;
        modbus_req_time = 0;
    }
    if (lls_rx_time >= 1 && now - lls_rx_time > REPLY_LIMIT_MS)
        lls_rx_len = 0;
}

bool ZMBaseDevice::send_lls_read_data(uint8_t address) {
    qDebug().noquote() << "LLS Reading data sensor_id: " + QString::number(address);
    const QByteArray f = zm::build_lls_read_data(address);
    return send_rs485(reinterpret_cast<const uint8_t*>(f.constData()), static_cast<uint8_t>(f.size()));
}

bool ZMBaseDevice::send_lls_read_param(uint8_t address, uint8_t idx) {
    qDebug().noquote() << "LLS Reading param_value. sensor_id: " + QString::number(address) +
                              "; idx: " + QString::number(idx);
    const QByteArray f = zm::build_lls_read_param(address, idx);
    return send_rs485(reinterpret_cast<const uint8_t*>(f.constData()), static_cast<uint8_t>(f.size()));
}

bool ZMBaseDevice::send_lls_write_param(uint8_t address, const t_param_value& pv) {
    const QByteArray f = zm::build_lls_write_param(address, pv);
    return send_rs485(reinterpret_cast<const uint8_t*>(f.constData()), static_cast<uint8_t>(f.size()));
}

void ZMBaseDevice::assemble_lls_reply(const uint8_t* data, int len) {
    t_lls_data_read_reply reply;
    if (collect_lls_reply(data, len, &reply))
        on_lls_data_received(&reply, static_cast<uint8_t>(reply.len));
}

bool ZMBaseDevice::collect_lls_reply(const uint8_t* data, int len, t_lls_data_read_reply* out) {
    if (!data || len <= 0)
        return false;
    lls_rx_time = zm::now_ms();
    if (lls_rx_len == 0) {
        if (data[0] != zm::LLS_PREFIX_REPLY)
            return false;
        lls_rx_expected = 0; // known once the command byte (third byte) has arrived
    }
    if (lls_rx_expected == 0) {
        if (lls_rx_len + len < 3) {
            // Too short to name its command: keep it and wait for the rest of the header.
            qDebug().noquote() << "LLS Got len: " + QString::number(len) +
                                      "; buf_ptr: " + QString::number(lls_rx_len);
            std::memcpy(lls_rx_buf + lls_rx_len, data, static_cast<size_t>(len));
            lls_rx_len += len;
            return false;
        }
        const uint8_t cmd = data[2 - lls_rx_len];
        const int expected = request_command_data_len(cmd);
        // A reply needs prefix, address, command and CRC, and must fit the buffer whatever a table says.
        if (expected < 4 || expected > LLS_RX_BUF_SIZE) {
            qDebug().noquote() << "LLS reply len out of range: " + QString::number(expected) +
                                      "; cmd: " + QString::number(cmd, 16);
            lls_rx_len = 0;
            return false;
        }
        lls_rx_expected = expected;
        qDebug().noquote() << "LLS Get valid hdr. Expected len: " + QString::number(lls_rx_expected);
    }
    qDebug().noquote() << "LLS Got len: " + QString::number(len) +
                              "; buf_ptr: " + QString::number(lls_rx_len);
    if (lls_rx_len + len > lls_rx_expected) {
        qDebug().noquote() << "LLS packet len excced expected size. Size expected: " +
                                  QString::number(lls_rx_expected) +
                                  "; already have: " + QString::number(lls_rx_len) +
                                  "; get: " + QString::number(len);
        lls_rx_len = 0;
        return false;
    }
    std::memcpy(lls_rx_buf + lls_rx_len, data, static_cast<size_t>(len));
    lls_rx_len += len;
    qDebug().noquote() << "LLS remain: " + QString::number(lls_rx_expected - lls_rx_len) +
                              "; buf_ptr: " + QString::number(lls_rx_len) +
                              "; packet_len: " + QString::number(lls_rx_expected);
    if (lls_rx_len < lls_rx_expected)
        return false;
    qDebug().noquote() << "Enter IF cond";
    const int n = lls_rx_len;
    lls_rx_len = 0; // the next chunk starts a new reply, whatever the handler below does
    if (lls_rx_buf[n - 1] != zm::crc8_dallas(lls_rx_buf, static_cast<size_t>(n - 1))) {
        qDebug().noquote() << "LLS CRC error";
        return false;
    }
    qDebug().noquote() << "Dallas CRC OK. len: " + QString::number(n);
    static_assert(t_lls_data_read_reply::MAX_LEN >= LLS_RX_BUF_SIZE, "a reply must fit the delivered record");
    std::memcpy(out->raw, lls_rx_buf, static_cast<size_t>(n));
    out->len = n;
    return true;
}

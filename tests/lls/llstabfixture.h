/*
 * Drives a single LLSTab with no form or line behind it. TabHarness records each signal the tab
 * emits (parameter writes, reads, host commands, firmware requests) in its own list, in order.
 * Tests build sensor replies with param_reply or data_reply and push them in through feed, which
 * calls the tab's reply handler directly. load answers every parameter request with default_value,
 * leaving the tab fully read. clear_ini removes the LLSFuel group from the ini file between tests.
 */
#pragma once
// A sensor tab with everything it emits recorded, and replies built as a sensor would send them.
#include "lls/llstab.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <cstring>

namespace lltest {
struct Write {
    int address;
    t_param_value pv;
    QByteArray bytes() const { return QByteArray(reinterpret_cast<const char*>(pv.value), pv.len); }
};
struct Host {
    void* self;
    int cmd;
    uint32_t data;
};
struct FwRequest {
    QString file;
    int address;
    QString pin;
    bool send_cmd;
};

// Replies skip the CRC: the reassembly has checked it before a tab ever sees one.
inline t_lls_data_read_reply param_reply(uint8_t address, uint8_t idx, const QByteArray& value,
                                         uint8_t status = 0) {
    // In a parameter reply, byte 12 holds the index, byte 13 the value length and byte 14 the
    // status; the value starts at byte 15 and is cut to 32 bytes. len is always 48, whatever the
    // value size. For example, idx 4 with "c409" gives raw[12]=4, raw[13]=2 and raw[15..16]=c4 09.
    t_lls_data_read_reply r;
    r.raw[0] = 0x3E;
    r.raw[1] = address;
    r.raw[2] = 0xF0;
    r.raw[12] = idx;
    r.raw[13] = static_cast<uint8_t>(value.size());
    r.raw[14] = status;
    memcpy(r.raw + 15, value.constData(), static_cast<size_t>(std::min(value.size(), 32)));
    r.len = 48;
    return r;
}

inline t_lls_data_read_reply data_reply(uint8_t address, const QByteArray& payload) {
    // A data frame is 3e, the address, 06, the payload and one zero byte, and len is the exact
    // byte count. For example, address 5 with payload "0102" gives 3e 05 06 01 02 00, with len 6.
    t_lls_data_read_reply r;
    const QByteArray b = QByteArray::fromHex("3e") + char(address) + char(0x06) + payload + char(0);
    memcpy(r.raw, b.constData(), static_cast<size_t>(b.size()));
    r.len = b.size();
    return r;
}

// The value every parameter has in a freshly loaded sensor (little-endian bytes).
inline QByteArray default_value(int idx) {
    switch (idx) {
    case 0:
        return QByteArray::fromHex("004b0000"); // 19200 baud
    case 3:
        return QByteArray::fromHex("e803");
    case 4:
        return QByteArray::fromHex("c409"); // period 2500
    case 5:
        return QByteArray::fromHex("e803"); // period 1000
    case 6:
        return QByteArray::fromHex("0300");
    case 7:
        return QByteArray::fromHex("0a006400e8032c01d0075802") + QByteArray(20, '\xff');
    case 8:
        return QByteArray(32, '\xff');
    case 9:
        return QByteArray::fromHex("0000");
    case 10:
        return QByteArray::fromHex("ff03");
    case 11:
        return QByteArray::fromHex("05");
    case 12:
        return QByteArray::fromHex("02");
    case 13:
        return QByteArray::fromHex("01");
    case 14:
        return QByteArray::fromHex("03");
    case 15:
        return QByteArray::fromHex("02");
    case 19:
        return QByteArray::fromHex("40420f00"); // 1000000 Hz
    case 20:
        return QByteArray::fromHex("00000000");
    case 22:
        return QByteArray::fromHex("e803");
    case 23:
        return QByteArray::fromHex("8813");
    case 25:
        return QByteArray::fromHex("5678cefa") + QByteArray("LLS\0\0\0\0\0\0\0\0\0", 12) +
               QByteArray::fromHex("0502");
    default:
        // Any index without its own case reads as two zero bytes.
        return QByteArray::fromHex("0000");
    }
}

struct TabHarness {
    LLSTab tab;
    QList<Write> writes;
    QList<QPair<int, int>> reads;
    QList<Host> host;
    QList<FwRequest> fw;

    TabHarness(uint8_t address = 255) {
        tab.sensor_address = address;
        // The parameter value is copied into the list when the signal fires, so the record does
        // not depend on the pointer after the slot returns.
        QObject::connect(&tab, &LLSTab::save_param_value, [this](uint8_t a, t_param_value* pv) {
            writes << Write{a, *pv};
        });
        QObject::connect(&tab, &LLSTab::get_param_value,
                         [this](uint8_t a, uint8_t i) { reads << qMakePair(int(a), int(i)); });
        QObject::connect(&tab, &LLSTab::on_host_command, [this](void* s, uint8_t c, uint32_t d) {
            host << Host{s, c, d};
        });
        QObject::connect(&tab, &LLSTab::on_fw_update, [this](QString f, uint8_t a, QString p, bool c) {
            fw << FwRequest{f, a, p, c};
        });
    }

    void feed(const t_lls_data_read_reply& r) { tab.on_lls_reply(&r, static_cast<uint8_t>(r.len)); }
    void param(uint8_t address, uint8_t idx, const QByteArray& value, uint8_t status = 0) {
        feed(param_reply(address, idx, value, status));
    }
    // Answers every parameter the tab asks for, as the form would, until it has them all.
    void load(uint8_t address) {
        uint8_t idx = 0;
        // The tab reports through idx the next index it still needs. Each answer goes back into
        // the tab at once, so the tab's own bookkeeping decides when the loop ends.
        while (tab.next_param_to_read(idx))
            param(address, idx, default_value(idx));
    }

    template <class T> T* w(const char* name) { return tab.findChild<T*>(QString::fromLatin1(name)); }
    // Looks the name up as a line edit first, then a combo box (its current text), and last a
    // label.
    QString text(const char* name) {
        if (auto* le = w<QLineEdit>(name))
            return le->text();
        if (auto* cb = w<QComboBox>(name))
            return cb->currentText();
        return w<QLabel>(name)->text();
    }
    void set_text(const char* name, const QString& t) {
        if (auto* le = w<QLineEdit>(name))
            le->setText(t);
        else
            w<QComboBox>(name)->setEditText(t);
    }

    // The dialog the tab is showing through the prompts seam, if any.
    template <class D> D* dialog() {
        // Pending deleteLater deletions run first, so a dialog that was closed and queued for
        // deletion is gone before the search. The result is the first visible match, or nullptr.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (D* d : tab.findChildren<D*>())
            if (d->isVisible())
                return d;
        return nullptr;
    }
};

inline void clear_ini() {
    // The relative file name points at the ini in the working directory. sync writes the removal
    // to disk before the next test reads the settings.
    QSettings s("zm_config_tool_qt.ini", QSettings::IniFormat);
    s.remove("LLSFuel");
    s.sync();
}
} // namespace lltest

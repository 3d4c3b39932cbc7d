#pragma once
#include "common/clock.h"
#include "link/adapterpacket.h"
#include "link/tcbaseexchanger.h"
#include "lls/llstab.h"
#include "lls/zmllsdevice.h"
#include "simlib/llssimsensor.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>

namespace llsrig {
// The LLS form with one simulated sensor at address 5 that answers every frame the form sends. Records
// the parameter frames in the order they reach the line: "W16@5" writes index 16 to address 5, "R4@5"
// reads index 4.
struct QueueRig {
    struct Wire : tcBaseExchanger {
        QList<QByteArray> frames;
        int SendRaw(uint8_t, uint8_t* packet, uint8_t len) override {
            if (len > 5 && packet[0] == zm::PKT_RS485_TX)
                frames << QByteArray(reinterpret_cast<const char*>(packet + 5), packet[4]);
            return len;
        }
    };
    Wire wire;
    LLSSimSensor::Line line{{5}};
    ZMLLSDevice form;
    LLSTab* tab = nullptr;
    QStringList sent;
    bool recording = false;

    QueueRig() {
        form.set_exchanger(&wire);
        form.on_hid_connect();
        tab = form.tabs().first();
        settle();
    }
    void answer() {
        while (!wire.frames.isEmpty()) {
            const QByteArray f = wire.frames.takeFirst();
            if (recording && f.size() == zm::LLS_PARAM_FRAME_LEN)
                sent << QString("%1%2@%3")
                            .arg(f[zm::LLS_PARAM_OP_OFS] ? "W" : "R")
                            .arg(uint8_t(f[zm::LLS_PARAM_IDX_OFS]))
                            .arg(uint8_t(f[1]));
            QByteArray reply = line.feed(f, zm::now_ms());
            // As the adapter hands it over: RS485 packets of up to 20 bytes.
            for (int at = 0; at < reply.size(); at += 20) {
                QByteArray part = reply.mid(at, 20);
                form.on_rs485_data_received(reinterpret_cast<uint8_t*>(part.data()), uint8_t(part.size()));
            }
        }
    }
    void tick() {
        zm::testing::advance_clock(500);
        form.on_idle_inner();
        answer();
    }
    // Ticks until the queue is empty and the tab has every parameter.
    void settle() {
        for (int i = 0; i < 60; ++i)
            tick();
    }
    template <class D> D* dialog() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (D* d : tab->findChildren<D*>())
            if (d->isVisible())
                return d;
        return nullptr;
    }
};
} // namespace llsrig

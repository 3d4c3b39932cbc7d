#pragma once
// A simulated LLS fuel level sensor, and the RS485 line that several of them share. Pure: request bytes
// and the time go in, reply bytes come out; no port, no clock, no output. The sensor simulator tool
// drives it from a pseudo-terminal, the tests drive it directly.
#include "lls/llsprotocol.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <vector>

class SimTank;

class LLSSimSensor {
  public:
    static constexpr const char* DEFAULT_PIN = "64027153";
    static constexpr int CT_RECORDS_MAX = 2 * zm::LLS_CT_RECORDS_PER_PART;
    // What the simulated probe measures: the signal's frequency with an empty and with a full tank,
    // and the frequency of the timer that measures its period.
    static constexpr uint32_t TIMER_FREQ = 16000000;
    static constexpr uint32_t FREQ_EMPTY = 25000;
    static constexpr uint32_t FREQ_FULL = 12500;

    explicit LLSSimSensor(uint8_t address = 1, const QString& pin = QString::fromLatin1(DEFAULT_PIN));

    uint8_t address() const;
    // A whole request frame (prefix, CRC and length already checked by the caller) meant for this
    // sensor; returns the reply, or nothing when a sensor would stay silent (unknown command or op).
    QByteArray handle_request(const QByteArray& frame, qint64 now_ms);

    // Parameter idx as a read would return it; len 0 for an index the sensor does not know.
    t_param_value param(uint8_t idx) const;
    // The live data a read-data request gets at now_ms.
    zm::t_lls_data live_data(qint64 now_ms) const;
    const std::vector<zm::t_ct_record>& ct_records() const { return m_ct; }
    bool pin_accepted(const QByteArray& pin_field) const { return pin_field == m_pin; }
    // A tank the probe stands in: the level then follows the fuel in it instead of the slow fill and
    // empty the sensor plays on its own. Not owned; nullptr goes back to playing.
    void set_tank(SimTank* tank) { m_tank = tank; }

    class Line;

  private:
    QByteArray read_data_reply(qint64 now_ms) const;
    QByteArray param_reply(uint8_t idx, uint8_t status) const;
    QByteArray param_reply(uint8_t idx, uint8_t status, const uint8_t* value, uint8_t len) const;
    // Applies a write whose PIN was accepted; false when the sensor refuses the value.
    bool apply_write(uint8_t idx, const uint8_t* value, uint8_t len, qint64 now_ms);
    double live_frequency(qint64 now_ms) const;
    uint32_t current_period(qint64 now_ms) const;
    uint32_t number(uint8_t idx) const;
    void set_number(uint8_t idx, uint32_t v);
    void set_param(uint8_t idx, uint8_t len, uint32_t v);

    t_param_value m_params[zm::LLS_PARAM_COUNT];
    std::vector<zm::t_ct_record> m_ct; // sorted by value
    QByteArray m_pin;                  // the 8-byte PIN field a write must carry
    double m_phase = 0;                // so that sensors on one line do not move in step
    SimTank* m_tank = nullptr;
};

// Several sensors on one RS485 line: collects the bytes written to the line into request frames and
// lets the addressed sensor answer. A request to address 255 is answered by the first sensor (the tool
// asks 255 while it looks for a sensor of unknown address).
class LLSSimSensor::Line {
  public:
    explicit Line(const QList<uint8_t>& addresses, const QString& pin = QString::fromLatin1(DEFAULT_PIN));

    struct Exchange {
        QByteArray request; // the whole frame, PIN included: do not print it as it is
        QByteArray reply;   // empty when no sensor answered
    };
    // Bytes as they arrive from the line; returns the replies to every request they completed, and
    // appends each request with its reply to *exchanges when given.
    QByteArray feed(const QByteArray& bytes, qint64 now_ms, QList<Exchange>* exchanges = nullptr);
    // The sensor that answers at address now, or nullptr.
    LLSSimSensor* sensor(uint8_t address);
    std::vector<LLSSimSensor>& sensors() { return m_sensors; }
    // Request frames dropped for a bad CRC or an unknown command since the start.
    int dropped() const { return m_dropped; }

    // A burst of noise on the line, hitting the next `times` writes of parameter idx: Request loses the
    // frame before any sensor hears it; Reply lets the sensor carry the write out and loses its answer.
    enum class Loss { Request, Reply };
    void add_noise(Loss what, uint8_t idx, int times = 1);

  private:
    struct Noise {
        Loss what;
        uint8_t idx;
        int times;
    };
    // The loss the next frame suffers, if any (and one fewer of it to come).
    const Noise* take_noise(const QByteArray& frame);

    std::vector<LLSSimSensor> m_sensors;
    std::vector<Noise> m_noise;
    QByteArray m_pending;
    qint64 m_last_rx = -1;
    int m_dropped = 0;
};

#pragma once
// A simulated Modbus flow meter on the RS485 line. Pure: a request frame and the time go in, the reply
// frame comes out. Fuel flows in slow waves, so the counters advance at a rate that rises and falls;
// the network address and the pulses per litre it is given are kept and read back.
#include <QByteArray>
#include <cstdint>

namespace zmsim {
class SimFlowMeter {
  public:
    uint16_t netaddress = 1;
    uint16_t ppl = 10000;         // hundredths of a pulse per litre
    uint16_t fw_version = 0x0402; // low byte major, high byte minor
    double litres_at_start = 12345.678;
    int reboots = 0;
    int dropped = 0; // frames with a bad CRC, for another unit or of an unknown function

    // One whole request frame; the reply, or empty when the meter stays silent.
    QByteArray handle_request(const QByteArray& frame, qint64 now_ms);
    // Input register `reg` at now_ms (0 for a register the meter does not have).
    uint16_t input_register(uint16_t reg, qint64 now_ms) const;
    // Litres that have flowed through by now_ms, and the flow then in litres per hour.
    double litres(qint64 now_ms) const;
    double flow_lph(qint64 now_ms) const;
};
} // namespace zmsim

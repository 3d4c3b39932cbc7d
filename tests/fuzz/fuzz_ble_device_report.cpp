// A BLE device report (kind-1 record) as the devices form takes it: the line for the data log and the
// decoded row. Reports shorter than the layout or of unknown devices give nothing; the radio-supplied
// name never yields a log file name outside the working directory.
#include "ble/blecommands.h"
#include "ble/t_ble_data_rec.h"
#include "fuzz_support.h"
#include "link/adapterpacket.h"

using namespace zm;

namespace {
void check_report(const uint8_t* body, int len) {
    const QString line = ble_report_line(body, len);
    FUZZ_CHECK(line.isEmpty() == (len < BLE_REPORT_BODY_LEN));
    const QString name = ble_report_name(body, len);
    FUZZ_CHECK(name.size() <= BLE_REPORT_NAME_END - BLE_REPORT_NAME_OFS && !name.contains(QChar(0)));

    const auto r = decode_ble_device_report(body, len);
    FUZZ_CHECK(r.has_value() == (len >= BLE_REPORT_BODY_LEN && ble_device_type(name) >= 0));
    if (!r)
        return;
    FUZZ_CHECK(r->device_type == ble_device_type(name) && r->device_type >= BLE_DEV_FUEL &&
               r->device_type <= BLE_DEV_TRACK);
    FUZZ_CHECK(r->mac.size() == 6 && std::memcmp(r->mac.constData(), body, 6) == 0);
    FUZZ_CHECK(r->mac_str.size() == 17 && r->name.size() == name.size() + 13 && r->name.startsWith(name));
    FUZZ_CHECK(r->rssi == int8_t(body[BLE_REPORT_RSSI_OFS]) &&
               r->address_type == body[BLE_REPORT_ADDR_TYPE_OFS]);

    const QString file = r->log_file_name();
    FUZZ_CHECK(file.endsWith(QLatin1String(".log")) && file.size() == r->name.size() + 4);
    for (int i = 0; i < file.size() - 4; ++i) {
        const ushort u = file[i].unicode();
        FUZZ_CHECK((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' ||
                   u == '-');
    }
    FUZZ_CHECK(r->csv_line(QDateTime(QDate(2025, 3, 14), QTime(12, 0))).count(QLatin1Char(';')) == 5);
    (void)r->state_column();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet_logs();
    // As the form passes it: the record's whole body, from a packet of type 14.
    const std::vector<uint8_t> packet = fuzz::fixed(data, size, PACKET_SIZE);
    const t_ble_cfg_data_struct rec = decode_ble_cfg(packet.data());
    const std::vector<uint8_t> body(rec.body, rec.body + sizeof(rec.body));
    check_report(body.data(), int(body.size()));
    // And cut where the input ends, so that a short report is read only as far as it goes.
    if (size >= 2 && size < PACKET_SIZE) {
        const std::vector<uint8_t> cut(data + 2, data + size);
        check_report(cut.data(), int(cut.size()));
    }
    return 0;
}

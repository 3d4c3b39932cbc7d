// The BLE link's records from the adapter (link state, kind 2; device data, kind 3; any other kind) mixed
// with the user's requests and the form's ticks, in an order the fuzzer picks, through t_ble_sm. Every
// frame for the adapter fits its 42 bytes; a data reply is the record's own bytes and never longer than
// a record holds; every accepted request is reported exactly once, and only results with data carry data.
#include "ble/blecommands.h"
#include "ble/t_ble_sm.h"
#include "fuzz_support.h"

using namespace zm;

namespace {
struct Rig {
    t_ble_sm sm;
    bool open = false;       // a request was accepted and its outcome is not reported yet
    QByteArray expect_write; // the text a write frame sent now must carry
    QByteArray delayed;      // the text of the scheduled command
    const t_ble_cfg_data_struct* record = nullptr; // the record being handed in, if any

    Rig() {
        QObject::connect(&sm, &t_ble_sm::send_ble_request, [this](uint8_t* d, uint8_t len) {
            FUZZ_CHECK(d && len >= 1 && len <= BLE_PAYLOAD_MAX);
            switch (d[0]) {
            case t_ble_sm::BLE_OP_CONNECT:
            case t_ble_sm::BLE_OP_DISCONNECT:
                FUZZ_CHECK(len == BLE_PAYLOAD_MAX);
                open = true;
                break;
            case t_ble_sm::BLE_OP_WRITE: {
                FUZZ_CHECK(len == BLE_PAYLOAD_MAX);
                const int n = d[1] - 1; // characters, then one NUL
                FUZZ_CHECK(n >= 0 && n <= BLE_CMD_MAX_LEN && n == expect_write.size());
                FUZZ_CHECK(std::memcmp(d + 2, expect_write.constData(), size_t(n)) == 0 && d[2 + n] == 0);
                open = true;
                break;
            }
            case t_ble_sm::BLE_OP_READ:
                FUZZ_CHECK(len == 2 && d[1] == t_ble_sm::READ_LEN && open);
                break;
            default:
                FUZZ_CHECK(!"unknown op code");
            }
        });
        QObject::connect(&sm, &t_ble_sm::on_complete, [this](t_sm_res res, uint8_t* d, uint8_t len) {
            FUZZ_CHECK(res >= sm_res_ok && res <= sm_res_too_long);
            if (res != sm_res_ok)
                FUZZ_CHECK(d == nullptr && len == 0);
            switch (res) {
            case sm_res_not_connected:
            case sm_res_busy:
            case sm_res_too_long:
                return; // a refusal: the request in progress, if any, goes on
            case sm_res_ok:
                FUZZ_CHECK(record && record->kind == 3);
                FUZZ_CHECK(len == record->body[0] && len <= t_ble_sm::DATA_MAX);
                FUZZ_CHECK(len == 0 || std::memcmp(d, record->body + 1, len) == 0);
                break;
            default:
                break;
            }
            FUZZ_CHECK(open);
            open = false;
        });
    }

    void deliver(const std::vector<uint8_t>& packet) {
        const t_ble_cfg_data_struct rec = decode_ble_cfg(packet.data());
        record = &rec;
        sm.on_ble_packet(&rec);
        record = nullptr;
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet_logs();
    fuzz::Input in(data, std::min(size, fuzz::STEPS_INPUT_MAX));
    Rig rig;
    while (!in.empty()) {
        const uint8_t op = in.byte();
        switch (op & 7) {
        case 0: {
            const std::vector<uint8_t> mac = in.take(6);
            rig.sm.do_connect(fuzz::bytes(mac), in.byte());
            break;
        }
        case 1:
            rig.sm.do_disconnect();
            break;
        case 2:
        case 3: {
            // Typed commands: a length, then up to a few characters more than a write frame holds.
            const QString text = QString::fromLatin1(fuzz::bytes(in.take(in.byte() % 48)));
            if (op & 1) {
                rig.sm.send_delayed(text);
                if (ble_command_size(text) <= BLE_CMD_MAX_LEN) {
                    rig.delayed = text.toUtf8();
                    rig.open = true; // scheduled: it replaces whatever was waiting
                }
            } else {
                rig.expect_write = text.toUtf8();
                rig.sm.send_cmd(text);
            }
            break;
        }
        case 4:
            rig.expect_write = rig.delayed;
            rig.sm.on_tick();
            break;
        case 5: { // link state: the operation it refers to, the state
            std::vector<uint8_t> p(PACKET_SIZE, 0);
            p[0] = PKT_BLE_RX;
            p[1] = 2;
            p[2] = in.byte();
            p[3] = in.byte();
            const bool was_down = rig.sm.is_link_down();
            rig.deliver(p);
            if (p[3] == 1)
                FUZZ_CHECK(!rig.sm.is_link_down());
            else if (p[3] == 2 || p[3] == 4)
                FUZZ_CHECK(rig.sm.is_link_down());
            else
                FUZZ_CHECK(rig.sm.is_link_down() == was_down);
            break;
        }
        case 6: { // data: a count of bytes to take, then its length byte and the data
            std::vector<uint8_t> p(PACKET_SIZE, 0);
            p[0] = PKT_BLE_RX;
            p[1] = 3;
            const std::vector<uint8_t> body = in.take(in.byte() % (PACKET_SIZE - 1));
            p[2] = body.empty() ? 0 : body[0];
            if (body.size() > 1)
                std::memcpy(&p[3], body.data() + 1, body.size() - 1);
            rig.deliver(p);
            break;
        }
        default: { // a whole record of any kind
            std::vector<uint8_t> p = in.take(PACKET_SIZE);
            p.resize(PACKET_SIZE, 0);
            rig.deliver(p);
            break;
        }
        }
        FUZZ_CHECK(rig.sm.state() == t_ble_sm::STATE_IDLE || rig.sm.state() == t_ble_sm::STATE_WAITING ||
                   rig.sm.state() == t_ble_sm::STATE_DELAYED);
        // Busy exactly while an accepted request waits for its outcome.
        FUZZ_CHECK((rig.sm.state() != t_ble_sm::STATE_IDLE) == rig.open);
    }
    return 0;
}

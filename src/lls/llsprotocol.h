#pragma once
// LLS fuel level sensor protocol: frames, CRC and the records replies are decoded into.
// Pure codec: builders return the bytes to send, decoders check a received buffer before reading it.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// One assembled LLS reply as received: prefix, address, command, payload, CRC.
struct t_lls_data_read_reply {
    static constexpr int MAX_LEN = 128;
    uint8_t raw[MAX_LEN] = {};
    int len = 0;

    uint8_t prefix() const { return raw[0]; }
    uint8_t address() const { return raw[1]; }
    uint8_t cmd() const { return raw[2]; }
};

// One sensor parameter as the tool holds it.
struct t_param_value {
    static constexpr uint16_t IDX_NOT_SET = 0xFFFF;
    static constexpr int VALUE_MAX = 32;

    uint16_t idx = IDX_NOT_SET;
    uint8_t len = 0; // value bytes in use, at most VALUE_MAX
    uint8_t value[VALUE_MAX] = {};
    QString pin; // sent with a write; never logged
    uint8_t changed = 0;

    // len 1, 2 or 4 read as an unsigned little-endian number; any other length gives -1.
    qint64 number() const;
    // Stores the `len` low-order bytes of v, little-endian (bytes past the fourth are zero).
    void set_number(quint32 v);
};

namespace zm {
constexpr uint8_t LLS_PREFIX_REQUEST = 0x31;
constexpr uint8_t LLS_PREFIX_REPLY = 0x3E;

constexpr uint8_t LLS_CMD_READ_DATA = 0x06;
constexpr uint8_t LLS_CMD_PARAM = 0xF0;

constexpr int LLS_READ_DATA_REQUEST_LEN = 4;
constexpr int LLS_READ_DATA_REPLY_LEN = 9;
constexpr int LLS_PARAM_FRAME_LEN = 48;
constexpr int LLS_PIN_LEN = 8;

// Offsets in a parameter frame (request and reply share the layout).
constexpr int LLS_PARAM_PIN_OFS = 3;
constexpr int LLS_PARAM_IDX_OFS = 12;
constexpr int LLS_PARAM_LEN_OFS = 13;
constexpr int LLS_PARAM_OP_OFS = 14; // op in a request, status in a reply
constexpr int LLS_PARAM_VALUE_OFS = 15;

constexpr uint8_t LLS_OP_READ = 0;
constexpr uint8_t LLS_OP_WRITE = 1;
constexpr uint8_t LLS_STATUS_PIN_REJECTED = 0x55;

// Parameter indices; the names are returned by lls_param_name().
enum : uint8_t {
    LLS_P_USART_SPEED = 0,
    LLS_P_NET_ADDRESS = 1,
    LLS_P_SERIAL = 2,
    LLS_P_SENSOR_LEN = 3,
    LLS_P_PERIOD_MIN = 4,
    LLS_P_PERIOD_MAX = 5,
    LLS_P_REC_NUM = 6,
    LLS_P_CT_PART1 = 7,
    LLS_P_CT_PART2 = 8,
    LLS_P_NORM_VALUE_MIN = 9,
    LLS_P_NORM_VALUE_MAX = 10,
    LLS_P_AVG_STAGES = 11,
    LLS_P_SENSOR_TC = 12,
    LLS_P_AVG_TYPE = 13,
    LLS_P_DEVICE_FLAGS = 14,
    LLS_P_SENSOR_TC_TYPE = 15,
    LLS_P_CALIBRATE_EMPTY_CMD = 16,
    LLS_P_CALIBRATE_FULL_CMD = 17,
    LLS_P_CALIBRATE_AUTO_CMD = 18,
    LLS_P_GET_TIMER_FREQ = 19,
    LLS_P_ADD_CT_REC_CMD = 20,
    LLS_P_REMOVE_CT_REC_CMD = 21,
    LLS_P_FREQ_OUT_MIN = 22,
    LLS_P_FREQ_OUT_MAX = 23,
    LLS_P_FORCE_FW_UPDATE = 24,
    LLS_P_GET_FW_VERSION = 25,
    PIN_CHANGE_IDX = 26,
};
constexpr int LLS_PARAM_COUNT = 26; // named, readable parameters 0..25

// Dallas/Maxim CRC-8: reflected polynomial 0x8C, initial 0, no final XOR.
uint8_t crc8_dallas(const uint8_t* data, size_t len);

// A write of one of these indices is an action of the sensor (calibration, calibration records,
// firmware loader, PIN change), not a value it keeps.
bool lls_is_command(uint16_t idx);

// Name of parameter idx (0..25); empty for any other index, PIN_CHANGE_IDX included.
QString lls_param_name(int idx);

// The 8-byte PIN field: the PIN cut to 8 characters, UTF-8, first 8 bytes, zero-padded.
QByteArray lls_pin_field(const QString& pin);

// Received bytes as the debug log shows them ("3e:01:f0:…"), with the PIN field of every parameter frame
// that starts in them shown as "**": a sensor that echoes a write would otherwise put its PIN there. A
// chunk that begins inside a frame is shown as it is.
QString lls_log_hex(const QByteArray& bytes);

// --- requests ---
QByteArray build_lls_read_data(uint8_t address);
QByteArray build_lls_read_param(uint8_t address, uint8_t idx);
// Index = low byte of pv.idx; a length above 32 is sent as 32.
QByteArray build_lls_write_param(uint8_t address, const t_param_value& pv);
// The value of a PIN change (PIN_CHANGE_IDX): the new PIN's field and one zero byte, len 9.
t_param_value lls_pin_change_value(const QString& new_pin, const QString& current_pin);

// --- replies ---
struct t_lls_data {
    uint8_t address = 0;
    int8_t temperature = 0;
    uint16_t level = 0;
    uint16_t frequency = 0;
};
// A read-data reply: false unless it holds 9 bytes or more with command 0x06.
bool decode_lls_read_data(const uint8_t* raw, int len, t_lls_data* out);

enum class ParamReply { Ok, Short, NotParam, ValueTooLong };
// A parameter reply: idx, len and value (rest zero), empty pin, changed 0. The reply's status byte goes
// to *status whenever the frame is complete (Ok or ValueTooLong); *out is filled only when the result is Ok.
ParamReply decode_lls_param_reply(const uint8_t* raw, int len, t_param_value* out, uint8_t* status);

// --- calibration table (parameters 7 and 8) ---
constexpr int LLS_CT_RECORDS_PER_PART = 8;
constexpr uint16_t LLS_CT_EMPTY = 0xFFFF;
struct t_ct_record {
    uint16_t value = LLS_CT_EMPTY; // sensor reading, units
    uint16_t volume = 0;           // litres
    bool empty() const { return value == LLS_CT_EMPTY; }
};
// The 8 records of a part; a record the value's length does not cover is reported empty.
void decode_ct_part(const t_param_value& pv, t_ct_record out[LLS_CT_RECORDS_PER_PART]);

// --- firmware identification (parameter 25) ---
constexpr uint32_t LLS_FW_PREAMBLE = 0xFACE7856;
// "major.minor (text)"; a value without the preamble (or too short to hold the identification) gives
// the translated "Ошибка".
QString lls_fw_version_text(const t_param_value& pv);
} // namespace zm

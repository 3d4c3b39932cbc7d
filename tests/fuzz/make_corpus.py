#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into corpus/<target>/.

Seeds are the frames and records the protocols are documented with, wrapped in each target's input
layout (see the comment at the top of each fuzz_<target>.cpp). They are inputs, not expected results:
CRCs are computed here only so that the fuzzer starts from frames the decoders accept. Inputs the
fuzzer found are added by hand next to these (never rewritten by this script, which only writes the
seed-* files).
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def dallas(data):
    crc = 0
    for b in data:
        for _ in range(8):
            mix = (crc ^ b) & 1
            crc >>= 1
            if mix:
                crc ^= 0x8C
            b >>= 1
    return crc


def lls(frame):
    return bytes(frame) + bytes([dallas(frame)])


def modbus(frame):
    crc = 0xFFFF
    for b in frame:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return bytes(frame) + struct.pack('<H', crc)


def pad(data, size):
    return bytes(data) + bytes(size - len(data))


def param_reply(idx, value, status=0, address=5):
    f = bytearray(47)
    f[0:3] = b'\x3e' + bytes([address]) + b'\xf0'
    f[12], f[13], f[14] = idx, len(value), status
    f[15:15 + len(value)] = value
    return lls(f)


READ_DATA_REPLY = bytes.fromhex('3E 05 06 19 10 02 34 12 F1')
MAC = bytes.fromhex('11 22 33 44 55 66')
CAN_TEST_FRAME = bytes.fromhex('21 43 65 17 08 11 22 33 44 55 66 77 88')
FW_VERSION = struct.pack('<I', 0xFACE7856) + pad(b'LLS-2.4', 12) + bytes([4, 2])
CT_PART = b''.join(struct.pack('<HH', v, l) for v, l in [(0, 0), (1000, 50), (2000, 100), (4095, 200)]) + \
    b'\xff\xff\x00\x00' * 4
PEER_REPLY = lls(b'\x3e\x00\xf8\x00\x03' + MAC + bytes([0xC4, 1, 7]) + struct.pack('<HBHHhB', 12, 0, 2048, 30000,
                                                                                    -5, 87))
BIND_REPLY = param_reply(4, MAC + b'\x07', address=0)
BLE_RECORD_FUEL = MAC + bytes([0xC4]) + struct.pack('<I', 120) + bytes([0, 1, 7, 0, 0]) + \
    struct.pack('<HHhB', 2048, 30000, 2150, 87) + bytes(5)
BLE_RECORD_ESCORT = bytes.fromhex('A1 B2 C3 D4 E5 F6') + bytes([0xB0]) + struct.pack('<I', 9) + bytes([2, 0, 0, 0, 0, 0]) + \
    struct.pack('<H', 512) + bytes([90, 25]) + bytes([0]) + struct.pack('<H', 700) + bytes(4)
BLE_RECORD_EMPTY = b'\xff' * 6 + bytes(22)
TEXT_REPLIES = [
    b'+RESP:PRMS,700,1000,20000,0,4095,1,5',
    b'+RESP:PRM1,10,5,30,1',
    b'+RESP:TVER,1234,86400,2,15,HW-3',
    b'+RESP:CDAT,2048,500,30000,-305,90',
    b'+RESP:SPED,19200,9600,1',
    b'+RESP:PRMS,ERROR_PASSWORD',
    b'+RESP:SMPW,ERROR_PESMISSION',
    b'+RESP:CALA,OK',
    b'AT+SUPW=1234,5678,',
    b'AT+PRMS=pass,700,1000,20000,0,4095,1',
]


def packet(ptype, body):
    return pad(bytes([ptype]) + bytes(body), 63)


def seeds():
    s = {}
    rs485 = packet(6, bytes(3) + bytes([len(READ_DATA_REPLY)]) + READ_DATA_REPLY)
    info = packet(13, struct.pack('<HHHI', 1215, 0, 50, 123456) + pad(b'Mar 14 2024', 12) +
                  bytes([1, 7]) + struct.pack('<II', 115200, 19200) + bytes([4]))
    s['adapter_packet'] = {
        'rs485-read-data': b'\x09' + rs485,
        'rs232-clamped': b'\x09' + packet(5, bytes(3) + bytes([59]) + b'0123456789' * 5),
        'adapter-info': b'\x09' + info,
        'adapter-info-date-12': b'\x09' + info[:11] + b'Mar-14-2024X' + info[23:],
        'ble-rx-link-state': b'\x09' + packet(14, [2, 0x81, 1]),
        'can-rx': b'\x09' + packet(3, [1, 0] + list(CAN_TEST_FRAME)),
        'config-value': b'\x09' + packet(11, [5] + list(struct.pack('<I', 19200))),
        'unsupported-type': b'\x09' + packet(12, b'\x01'),
        'text-reply': pad(b'\x06+RESP:TVER,1234,86400,2,15,HW-3', 64),
        'text-63': b'\x06' + b'A' * 63,
        'debug': pad(b'\x05boot ok', 64),
        'short-read': b'\x09\x06\x00',
    }
    s['can_record'] = {
        'test-frame': packet(3, [1, 0] + list(CAN_TEST_FRAME)),
        'four-frames': packet(3, [4, 0] + list(CAN_TEST_FRAME) * 4),
        'count-6': packet(3, [6, 0] + list(CAN_TEST_FRAME) * 4) + b'\x04',
        'none': packet(3, [0]),
    }
    s['config_value'] = {
        'rs485-speed': packet(11, [5] + list(struct.pack('<I', 115200))),
        'can-speed': packet(11, [0, 3, 0, 0, 0]),
        'save-mark': packet(11, [6, 85, 0, 0, 0]),
        'max': packet(11, [255, 255, 255, 255, 255]),
    }
    param48 = param_reply(25, FW_VERSION)
    s['lls_framer'] = {
        'read-data-whole': b'\x00' + bytes([9]) + READ_DATA_REPLY,
        'read-data-split': b'\x00' + bytes([2]) + READ_DATA_REPLY[:2] + bytes([7]) + READ_DATA_REPLY[2:],
        'read-data-byte-by-byte': b'\x00' + b''.join(bytes([1, b]) for b in READ_DATA_REPLY),
        'param-two-chunks': b'\x00' + bytes([40]) + param48[:40] + bytes([8]) + param48[40:],
        'stale-then-new': b'\x00' + bytes([2]) + READ_DATA_REPLY[:2] + bytes([0x80 | 70]) + bytes([9]) +
        READ_DATA_REPLY,
        'bad-crc': b'\x00' + bytes([9]) + READ_DATA_REPLY[:8] + b'\x00',
        'base-peer': b'\x01' + bytes([25]) + PEER_REPLY,
        'base-bind': b'\x01' + bytes([48]) + BIND_REPLY,
        'own-table': b'\x02' + bytes([2, 4, 9, 24, 64, 0x80, 0xFF, 3]) + bytes([9]) + READ_DATA_REPLY,
    }
    s['lls_reply'] = {
        'read-data': READ_DATA_REPLY,
        'fw-version': param48,
        'ct-first-records': param_reply(7, CT_PART),
        'speed-u32': param_reply(0, struct.pack('<I', 19200)),
        'pin-rejected': param_reply(26, b'', status=0x55),
        'value-33': param_reply(2, b'\x01' * 32)[:13] + b'\x21' + param_reply(2, b'\x01' * 32)[14:],
        'short': param48[:30],
    }
    header = struct.pack('<I', 0xFACE7856) + bytes(range(4, 31))
    image = header + bytes((i * 7) & 0xFF for i in range(600))
    s['fw_image'] = {
        'image-600': b'\x00' + image,
        'image-refused-4th': b'\x83' + image,
        'image-refused-first': b'\x80' + image,
        'header-only': b'\x00' + header,
        'bad-preamble': b'\x00' + b'\x00' * 40,
        'short': b'\x00' + header[:10],
        'empty': b'\x00',
    }
    ble_tver = b'AT+TVER=?'
    data_reply = b'\x00\x00\x01' + TEXT_REPLIES[2] + b'\x00'
    s['ble_sm'] = {
        # connect, link up, command, data available, the data
        'connect-command-data': b'\x00' + MAC + b'\x00' + b'\x05\x81\x01' + b'\x02' + bytes([len(ble_tver)]) +
        ble_tver + b'\x05\x83\x05' + b'\x06' + bytes([len(data_reply) + 1, len(data_reply)]) + data_reply,
        'connect-timeout': b'\x00' + MAC + b'\x01' + b'\x04' * 41,
        'command-not-connected': b'\x02' + bytes([len(ble_tver)]) + ble_tver,
        'delayed': b'\x00' + MAC + b'\x00' + b'\x05\x81\x01' + b'\x03' + bytes([len(ble_tver)]) + ble_tver +
        b'\x04' * 4 + b'\x05\x83\x05',
        'too-long': b'\x02' + bytes([45]) + b'A' * 45,
        'disconnect-lost': b'\x01\x05\x84\x02',
        'record-any-kind': b'\x07' + packet(14, [1] + list(MAC) + [0xC4]),
    }
    s['ble_data_reply'] = {
        'ct-first-half': b'\x00\x00\x02' + CT_PART + CT_PART[:24],
        'ct-second-half-first-empty': b'\x00\x00\x03' + b'\xff\xff\x00\x00' + CT_PART + CT_PART[:20],
        'peer-block0': b'\x00\x00\x10' + BLE_RECORD_FUEL + BLE_RECORD_EMPTY,
        'peer-block2': b'\x00\x00\x12' + BLE_RECORD_ESCORT + BLE_RECORD_FUEL,
        'peer-odd': b'\x00\x00\x11',
        'text': data_reply,
        'text-unterminated': b'\x00\x00\x01' + TEXT_REPLIES[0],
    }
    s['ble_text_reply'] = {f'{i}-type{t}': bytes([t]) + r for i, r in enumerate(TEXT_REPLIES) for t in (0, 3)}
    s['base_peer'] = {
        'peer-reply': PEER_REPLY,
        'bind-reply': BIND_REPLY,
        'unbind-reply': param_reply(5, MAC + b'\x07', address=0),
        'param-no-value': param_reply(4, b'', status=0x55, address=0),
        'ble-record-fuel': BLE_RECORD_FUEL,
        'ble-record-escort': BLE_RECORD_ESCORT,
    }
    regs = modbus(b'\xff\x04\x20' + bytes(range(32)))
    s['modbus_reply'] = {
        'read-16-registers': b'\xc0\xe8\x03' + bytes([len(regs)]) + regs,
        'exception': b'\xc0\xd0\x07' + bytes([5]) + modbus(b'\xff\x84\x02'),
        'write-echo': b'\xc0\xd2\x07' + bytes([8]) + bytes.fromhex('FF 06 07 D2 15 B3 72 7C'),
        'short-count': b'\xc0\xb8\x0b' + bytes([9]) + modbus(b'\xff\x04\x20\x01\x02\x03\x04'),
        'late': b'\xc0\xe8\x03\x99' + bytes([len(regs)]) + regs,
        'bad-crc': b'\xc0\xe8\x03' + bytes([len(regs)]) + regs[:-1] + b'\x00',
        'two-bytes': b'\xc0\x00\x00\x02\x40\xbf',
    }
    s['ezcad_request'] = {
        'mac': b'TCP:MAC',
        'sn-crlf': b'TCP:SN\r\n',
        'two-requests': b'TCP:DATE\r\nTCP:SN\r\n',
        'zero-byte': b'TCP:MAC\x00TCP:SN',
        'tracker-qr': b'TCP:TRACKER_QR',
        'not-tcp': b'XYZ',
        'too-long': b'TCP:SN\r\n' * 40,
        'tracker-name': b'ZMD_TR_5120_A1B2C3D4E5F6',
        'tracker-name-bad': b'ZMD_TR_X1',
        'production-name': b'ZMD_MFR_17_0011223344',
    }
    s['tracker_reply'] = {
        'ok': b'{"status":"ok","data":{"tracker_id":77,"imei":"860","mac":"01:02"}}',
        'id-string': b'{"status":"ok","data":{"tracker_id":"5120","imei":"860000000000001","mac":"AA:BB"}}',
        'id-fraction': b'{"status":"ok","data":{"tracker_id":1.5,"imei":7,"mac":null}}',
        'id-huge': b'{"status":"ok","data":{"tracker_id":1e30}}',
        'id-negative': b'{"status":"ok","data":{"tracker_id":-5}}',
        'no-data': b'{"status":"ok"}',
        'status-upper': b'{"status":"OK","message":"use lower case"}',
        'error': b'{"status":"error","message":"not found"}',
        'array': b'[1,2,3]',
        'not-json': b'<html>502</html>',
    }
    def report(name, tail, rssi=0xC4, addr_type=1):
        body = bytearray(61)
        body[0:6] = MAC
        body[6] = rssi
        body[7:7 + len(name)] = name
        body[30:30 + len(tail)] = tail
        body[59] = addr_type
        return packet(14, b'\x01' + bytes(body))
    s['ble_device_report'] = {
        'fuel': report(b'ZMD_FUEL', struct.pack('<HHhBB', 2048, 30000, 2150, 87, 3)),
        'base': report(b'ZMD_BASE', struct.pack('<HHhBB', 0, 0, -305, 100, 0)),
        'td': report(b'TD_0042', bytes([0]) + struct.pack('<HBbxI', 512, 9, -7, 123456) + bytes([2])),
        'tag-key': report(b'ZMD_SENS', bytes([0]) + struct.pack('<hBxHI', 2150, 90, 7, 0xA1B2C3D4)),
        'tag-angles': report(b'ZMD_SENS', bytes([3]) + struct.pack('<hBxHbbb', 2150, 90, 12, -45, 0, 90)),
        'tag-unknown-kind': report(b'ZMD_SENS', bytes([9])),
        'tracker': report(b'ZMD_TR_5120', b''),
        'unknown-device': report(b'PHONE', b''),
        'name-23-chars': report(b'TD_../../etc/passwd\\x:y', b''),
    }
    s['calibration_csv'] = {
        'header-semicolon': b'\x02' + struct.pack('<HHHH', 0, 0, 1000, 50) + '\u041f\u043e\u043a\u0430\u0437\u0430\u043d\u0438\u044f;\u041e\u0431\u044a\u0435\u043c\r\n0;0\r\n1000;55\r\n4095;200\r\n'.encode(),
        'comma-no-header': b'\x80' + b'0,0\n2000,100\n\n65534,65534\n',
        'duplicate-reading': b'\x00' + b'reading;volume\n5;1\n5;2\n',
        'too-large': b'\x00' + b'65535;1\n',
        'too-many-lls': b'\x00' + b''.join(b'%d;%d\n' % (i, i) for i in range(17)),
        'empty': b'\x00',
    }
    s['lls_profile'] = {
        'profile': b'\x00{"usart_speed": 19200, "sensor_len": 700, "r_avg_type": 1, "freq_out_max_freq": 2000}',
        'small-range': b'\x00{"usart_speed": 500}',
        'not-taken': b'\x80{"usart_speed": 19200}',
        'unknown-key': b'\x00{"net_address": 5, "serial": 1}',
        'fraction': b'\x00{"sensor_len": 700.5}',
        'negative': b'\x00{"sensor_len": -1, "sensor_tc": "7"}',
        'array': b'\x00[19200]',
        'dup-key': b'\x00{"sensor_len": {}, "sensor_len": 5}',
    }
    return s


def main():
    for target, files in seeds().items():
        folder = os.path.join(HERE, 'corpus', target)
        os.makedirs(folder, exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(folder, 'seed-' + name), 'wb') as f:
                f.write(data)


if __name__ == '__main__':
    main()

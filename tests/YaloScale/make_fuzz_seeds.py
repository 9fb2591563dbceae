#!/usr/bin/env python3
"""Writes the seed inputs of the decoder fuzzer into fuzz_corpus/.

Input format (see fuzz_decoderchain.cpp): one byte choosing the default unit,
then chunks of a 2-byte little-endian length and that many bytes; a length of
0xFFFF releases the chain's lock as a flush would.
"""
import os
import struct

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'fuzz_corpus')
RELEASE = None


def chunks(*parts, unit=0):
    out = bytes([unit])
    for part in parts:
        if part is RELEASE:
            out += b'\xff\xff'
        else:
            out += struct.pack('<H', len(part)) + part
    return out


def gbk(text):
    return text.encode('gbk')


def dahua(plu=b"0001", id=b"0000123", price=b"001250", pricing=b"0", ddl=b"007",
          name=b"16011602", end=b"C00D00E\r\n"):
    f = b"!0V" + plu + b"A" + id + price + pricing + b"XXXXXX" + ddl
    f += b"x" * (82 - len(f))
    return f + name + end


def toledo(command, count, records):
    f = bytearray(15)
    f[0] = 0x02
    f[3] = count & 0xff
    f[5] = command
    f += records
    struct.pack_into('<H', f, 1, len(f) - 9)
    return bytes(f)


def toledo_long(plu, code, name, price, sale, ddl):
    r = bytearray(424)
    struct.pack_into('<i', r, 0, plu)
    r[10:10 + len(code)] = code
    n = name.encode('utf-16-le')[:56]
    r[20:20 + len(n)] = n
    r[76:79] = struct.pack('<I', price)[:3]
    r[104] = sale
    struct.pack_into('<i', r, 112, ddl)
    return bytes(r)


def toledo_short(plu, code, name, price, sale, ddl):
    r = bytearray(68)
    struct.pack_into('<i', r, 0, plu)
    r[4:4 + len(code[:13])] = code[:13]
    r[17:17 + len(name[:29])] = name[:29]
    r[46:49] = struct.pack('<I', price)[:3]
    r[60] = sale
    struct.pack_into('<H', r, 64, ddl)
    return bytes(r)


XML = ('<?xml version="1.0" encoding="UTF-8"?><Message><ARTSCommonHeader MessageType="Request"/>'
       '<Item><PLU>12</PLU><AlternativeItemID>0000456</AlternativeItemID>'
       '<Description Type="ItemName">西瓜</Description>'
       '<Description Type="ShortPinYinCode">XG,XIGUA</Description>'
       '<ItemPrice UnitOfMeasureCode="KGM">12.5</ItemPrice>'
       '<DateOffset Type="SellBy">3</DateOffset></Item></Message>').encode('utf-8')


def aclas(size=206, unit=4):
    f = bytearray(size)
    f[0] = 0xAA
    f[5] = 0x98
    f[7], f[8] = 1, 2
    f[14:16] = bytes.fromhex('1234')
    f[23:26] = bytes.fromhex('012345')
    name = gbk('苹果')
    f[26:26 + len(name)] = name
    f[150] = unit
    f[154:157] = bytes.fromhex('001250')
    if size >= 206:
        f[204:206] = bytes.fromhex('000A')
    return bytes(f)


def teraoka(code_type=2, blocks=b'\x17\x04ABCD\x00\x17\x02EF\x00'):
    f = bytearray(34)
    f[0:2] = b'\xf1\x25'
    f[2:6] = bytes.fromhex('00001234')
    f[8] = 0x54
    f[14:17] = bytes.fromhex('001250')
    f[18] = code_type
    f[20:25] = bytes.fromhex('0123456789')
    f[28:30] = bytes.fromhex('0007')
    return bytes(f) + blocks + b'\x0c\x00'


def teraoka_b():
    f = bytearray(136)
    f[0:2] = b'\xf1\x25'
    f[2:6] = bytes.fromhex('00005678')
    f[8] = 0x5c
    f[18] = 0x40
    f[31:33] = bytes.fromhex('0015')
    name = gbk('西瓜')
    f[135] = len(name)
    return bytes(f) + name + b'\x0c\x00'


def rongta_record(layout, name):
    newer = layout == 1
    r = bytearray(124 if newer else 64)
    n = gbk(name)[:36]
    r[0:len(n)] = n
    o = (72, 98, 81, 84, 85, 90, 75) if newer else (36, 39, 43, 46, 47, 48, 59)
    r[o[0]:o[0] + 3] = bytes.fromhex('000012')
    r[o[1]] = 12
    r[o[2]:o[2] + 3] = bytes.fromhex('000012')
    r[o[3]] = 0x50
    r[o[4]] = 9
    r[o[5]:o[5] + 2] = bytes.fromhex('c800')
    r[o[6]:o[6] + 5] = bytes.fromhex('0000012345')
    return bytes(r)


def pretty(action, request_id, items=b''):
    return (b'<?xml version="1.0" encoding="UTF-8"?>\r\n<Message>\r\n'
            b'  <ARTSCommonHeader MessageType="Request" ActionCode="' + action + b'">\r\n'
            b'    <RequestID>' + request_id + b'</RequestID>\r\n  </ARTSCommonHeader>\r\n'
            + items + b'</Message>\r\n')


PRETTY_ITEM = ('  <Item>\r\n    <PLU>12</PLU>\r\n    <AlternativeItemID>0000456</AlternativeItemID>\r\n'
               '    <Description Type="ItemName">西瓜</Description>\r\n'
               '    <ItemPrice UnitOfMeasureCode="KGM">12.50</ItemPrice>\r\n'
               '    <DateOffset Type="BestBefore">4</DateOffset>\r\n  </Item>\r\n').encode('utf-8')

version = b'\x0e\x01' + bytes(13) + b'RONGTA_PV2.0'
FOUR = dahua() + dahua(plu=b"0002", name=b"1603") + dahua(plu=b"0003") + dahua(plu=b"0004", name=b"160416051606")
seeds = {
    'dahua_standard': chunks(dahua()),
    'dahua_two_frames': chunks(dahua(), RELEASE, dahua(plu=b"0002")),
    'dahua_ow': chunks(b"!0W0001A0000456B001250C1D010EFGH1601160200I00J"),
    'dahua_yunguo': chunks(dahua(name=b"1601", end=b"") + b"00C160100D160100E\r\n"),
    'dahua_hui': chunks(b"!0O01", dahua(name=b"B1602", end=b"C"), dahua(name=b"B1601", end=b"CDE\r\n\x03")),
    'dahua_zhonglun': chunks(b"!0Z01", b"!0N01", dahua(name=b"", end=b"") + b"C1601D1601E\r\n"),
    'dahua_four_in_one': chunks(FOUR),
    'dahua_split': chunks(FOUR[:150], FOUR[150:260], FOUR[260:]),
    'toledo_pretty_pair': chunks(pretty(b'DeleteAll', b'1')[:-2], b'\r\n' + pretty(b'Write', b'2', PRETTY_ITEM)),
    'toledo_ack': chunks(bytes.fromhex('020000000001020304'), bytes.fromhex('020000000010010304')),
    'toledo_long': chunks(toledo(0xA8, 1, toledo_long(1234, b'0000123', '西瓜', 1234567, 0, 5))),
    'toledo_short': chunks(toledo(0x44, 2, toledo_short(7, b'  12 34', gbk('苹 果'), 1250, 0x20, 258)
                                  + toledo_short(8, b'ABC', gbk('香蕉'), 300, 1, 3))),
    'toledo_lying_count': chunks(toledo(0x44, 127, toledo_short(7, b'7', b'x', 1, 0, 1)),
                                 toledo(0xA8, 3, toledo_long(1, b'1', 'x', 1, 0, 1)[:200])),
    'toledo_xml_three_chunks': chunks(XML[:80], XML[80:200], XML[200:]),
    'toledo_xml_then_binary': chunks(XML, toledo(0x44, 1, toledo_short(7, b'7', b'x', 1, 0, 1))),
    'aclas_query': chunks(bytes.fromhex('AA0000000071'), bytes.fromhex('AA0000000070')),
    'aclas_download': chunks(aclas(), RELEASE, aclas(157, 7), aclas(156), unit=1),
    'teraoka_layout_a': chunks(teraoka(), RELEASE, teraoka(0x21), RELEASE, teraoka(8)),
    'teraoka_layout_b': chunks(teraoka_b(), teraoka(2, b'\x17\x40AB')),
    'rongta_layout0': chunks(b'\x0e\x02', b'\xd2\x01', b'\x0b\x00\x00' + rongta_record(0, '苹果')
                             + rongta_record(0, '面包') + rongta_record(0, '   ') + rongta_record(0, 'x')),
    'rongta_version': chunks(version, b'\x0b' + bytes(6) + rongta_record(1, '苹果') + rongta_record(1, '面包'),
                             RELEASE, b'\x0e\x01' + bytes(13) + b'RONGTA_PV1.0',
                             b'\xd2\x02\x00' + rongta_record(0, '苹果')[:40]),
}

os.makedirs(here, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(here, name), 'wb') as f:
        f.write(data)

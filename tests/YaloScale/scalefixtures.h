#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "scaledata.h"

class TransferDecode;

// What one decoder made of one chunk, called in the chain's order.
struct DecodeResult
{
    bool matched = false;
    bool analysed = false;
    QList<ScaleData> records;
    QByteArray reply;          // the reply as the server sends it
};

namespace ScaleFixtures {

DecodeResult run(TransferDecode &decoder, const QByteArray &frame);

// A DaHua standard record: "!0V" plu "A" id price pricing ... ddl, filler to
// character 82, the area-code name and the end mark.
QByteArray dahuaStandard(const QByteArray &plu = "0001", const QByteArray &id = "0000123",
                         const QByteArray &price = "001250", char pricing = '0',
                         const QByteArray &ddl = "007", const QByteArray &name = "16011602",
                         const QByteArray &endMark = "C00D00E\r\n");

QByteArray hex(const char *text);     // "AA 00 71" -> bytes

} // namespace ScaleFixtures

#include "jsonframereader.h"

#include <QDebug>

JsonFrameReader::JsonFrameReader(int maxFrameBytes)
    : maxBytes(maxFrameBytes)
{
}

void JsonFrameReader::clear()
{
    pending.clear();
    depth = 0;
    inString = false;
    escaped = false;
    skippingLong = false;
}

QList<QByteArray> JsonFrameReader::feed(const QByteArray &bytes)
{
    QList<QByteArray> frames;
    for (const char c : bytes) {
        if (depth == 0) {
            if (c != '{' && c != '[')
                continue;   // between texts
            depth = 1;
            inString = false;
            escaped = false;
            skippingLong = false;
            pending = QByteArray(1, c);
            continue;
        }

        if (!skippingLong)
            pending += c;
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (--depth == 0) {
                if (!skippingLong)
                    frames << pending;
                pending.clear();
                skippingLong = false;
            }
        }
        if (!skippingLong && pending.size() > maxBytes) {
            qDebug() << "POS message longer than" << maxBytes << "bytes dropped";
            pending.clear();
            skippingLong = true;
        }
    }
    return frames;
}

#pragma once

#include <QByteArray>
#include <QList>

// Cuts a TCP byte stream into whole top-level JSON texts ("{...}" or
// "[...]"), so that a message split over two reads, or two messages in one
// read, each arrive once and whole. Bytes between texts (blanks, line ends,
// zero bytes, stray characters) are skipped. A text longer than the limit is
// dropped unread.
class JsonFrameReader
{
public:
    explicit JsonFrameReader(int maxFrameBytes = 64 * 1024);

    QList<QByteArray> feed(const QByteArray &bytes);
    void clear();

private:
    QByteArray pending;   // the start of an unfinished text
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    bool skippingLong = false;   // inside a text that was too long
    int maxBytes;
};

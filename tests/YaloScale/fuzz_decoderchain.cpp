// Feeds arbitrary chunks through the decoder chain the way the server does.
// Input: a sequence of chunks, each a 2-byte little-endian length and that
// many bytes (the rest when it claims more); a length of 0xFFFF releases the
// chain's lock as a flush would. The first byte picks the default unit.
#include <cstddef>
#include <cstdint>

#include "decoderchain.h"
#include "scaleconstants.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    defaultUnit = (data[0] & 1) ? Unit::Jin : Unit::Kilogram;
    size_t pos = 1;
    DecoderChain chain;
    QList<ScaleData> records;
    while (pos < size) {
        size_t length = data[pos];
        if (pos + 1 < size)
            length |= size_t(data[pos + 1]) << 8;
        pos += 2;
        if (length == 0xFFFF) {
            chain.release();
            records.clear();
            continue;
        }
        if (pos > size)
            break;
        length = std::min(length, size - pos);
        const QByteArray chunk(reinterpret_cast<const char *>(data + pos), int(length));
        pos += length;
        QString reply;
        chain.dispatch(chunk, &records, &reply);
        const QByteArray bytes = reply.toLatin1();
        (void)bytes;
    }
    return 0;
}

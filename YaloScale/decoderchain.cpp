#include "decoderchain.h"

#include <cmath>

#include "aclasdecode.h"
#include "dahuadecode.h"
#include "rongtadecode.h"
#include "sigangdecode.h"
#include "toledodecode.h"
#include "transferdecode.h"

DecoderChain::DecoderChain()
    : DecoderChain(QList<TransferDecode *>{new DaHuaDecode, new ToledoDecode, new AclasDecode,
                                           new SiGangDecode, new RongTaDecode})
{
}

DecoderChain::DecoderChain(const QList<TransferDecode *> &decoders)
    : decoders(decoders)
{
}

DecoderChain::~DecoderChain()
{
    qDeleteAll(decoders);
}

void DecoderChain::release()
{
    current = -1;
}

bool DecoderChain::dispatch(const QByteArray &data, QList<ScaleData> *records, QString *reply)
{
    for (int i = 0; i < decoders.size(); ++i) {
        if (current != -1 && current != i)
            continue;
        TransferDecode *decoder = decoders.at(i);
        if (!decoder->isMatch(data)) {
            decoder->reset();
            continue;
        }
        if (!decoder->analysis(data)) {
            decoder->reset();
            continue;
        }
        // Normalised in place: the decoder's list is handed on, not copied.
        QList<ScaleData> normalised = decoder->parseData(data);
        int kept = 0;
        for (int r = 0; r < normalised.size(); ++r) {
            ScaleData out;
            if (normalize(normalised.at(r), &out))
                normalised[kept++] = out;
        }
        normalised.erase(normalised.begin() + kept, normalised.end());
        if (reply)
            *reply = decoder->response();
        decoder->reset();
        if (!normalised.isEmpty()) {
            if (records)
                records->append(normalised);
            current = i;
            return true;
        }
        decoder->reset();
    }
    return false;
}

namespace {

// QString::simplified() that hands back the text itself, without a copy,
// when there is nothing to change: most fields have no white space to fold.
QString simplifiedText(const QString &text)
{
    const int size = text.size();
    const QChar *chars = text.constData();
    bool clean = size == 0 || (!chars[0].isSpace() && !chars[size - 1].isSpace());
    for (int i = 1; clean && i < size; ++i) {
        if (chars[i].isSpace())
            clean = chars[i] == QLatin1Char(' ') && !chars[i - 1].isSpace();
    }
    return clean ? text : text.simplified();
}

} // namespace

bool DecoderChain::normalize(const ScaleData &record, ScaleData *out)
{
    if (record.id.isEmpty())
        return false;
    *out = record;
    out->plu = normalizeCode(record.plu);
    out->id = normalizeCode(record.id);
    out->name = cappedName(simplifiedText(record.name));
    bool ok = false;
    double price = record.unitprice.toDouble(&ok);
    if (!ok || !std::isfinite(price))
        price = 0;
    out->unitprice = QString::number(price, 'f', 3);
    return true;
}

// No decoder hands the host a name longer than kNameLimit characters,
// whatever the sender put in the field; a surrogate pair is never cut.
QString DecoderChain::cappedName(const QString &name)
{
    if (name.size() <= kNameLimit)
        return name;
    int size = kNameLimit;
    if (name.at(size - 1).isHighSurrogate())
        --size;
    return name.left(size);
}

QString DecoderChain::normalizeCode(const QString &code)
{
    const QString text = simplifiedText(code);
    int start = 0;
    while (start < text.size() && text.at(start) == QLatin1Char('0'))
        ++start;
    if (start == text.size())
        start = 0;
    if (text.size() - start > 4)
        return text.mid(start);
    return QString::number(text.toInt()).rightJustified(5, QLatin1Char('0'));
}

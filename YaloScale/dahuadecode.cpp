#include "dahuadecode.h"

#include "framebytes.h"
#include "huivalidator.h"
#include "owvalidator.h"
#include "standardvalidator.h"
#include "yunguovalidator.h"
#include "zhonglunvalidator.h"

namespace {

// "!0" and an upper-case letter start every DaHua message.
bool headerAt(const QByteArray &data, int i)
{
    return i + 2 < data.size() && data.at(i) == '!' && data.at(i + 1) == '0'
        && data.at(i + 2) >= 'A' && data.at(i + 2) <= 'Z';
}

// Bytes that a DaHua text message may hold.
bool recordByte(char c)
{
    return (c >= 0x20 && c < 0x7f) || c == '\r' || c == '\n' || c == '\x03' || c == '\0';
}

} // namespace

DaHuaDecode::DaHuaDecode()
{
    validators << new StandardValidator << new OwValidator << new YunGuoValidator
               << new HuiValidator << new ZhongLunValidator;
}

DaHuaDecode::~DaHuaDecode()
{
    qDeleteAll(validators);
}

QList<QByteArray> DaHuaDecode::splitMessages(const QByteArray &data)
{
    QList<int> starts;
    for (int i = FrameBytes::find(data, '!'); i >= 0 && i + 2 < data.size(); i = FrameBytes::find(data, '!', i + 1)) {
        if (headerAt(data, i))
            starts << i;
    }
    if (starts.isEmpty())
        return {data};
    QList<QByteArray> messages;
    for (int k = 0; k < starts.size(); ++k) {
        const int end = k + 1 < starts.size() ? starts.at(k + 1) : data.size();
        messages << data.mid(starts.at(k), end - starts.at(k));
    }
    return messages;
}

// A chunk continues the unfinished message when everything up to its first
// header could be part of a DaHua text message; anything else (XML, binary
// frames of other makers) means that message is over.
bool DaHuaDecode::continues(const QByteArray &data) const
{
    for (int i = 0; i < data.size(); ++i) {
        if (headerAt(data, i))
            return true;
        if (!recordByte(data.at(i)))
            return false;
    }
    return true;
}

bool DaHuaDecode::isMatch(QByteArray data)
{
    if (matched)
        return true;
    if (!pending.isEmpty() && !continues(data))
        pending.clear();
    work = pending.isEmpty() ? data : pending + data;
    const QList<QByteArray> messages = splitMessages(work);
    for (const QByteArray &message : messages) {
        for (Validator *validator : qAsConst(validators)) {
            if (validator->isMatch(message) >= 0) {
                validator->setAccepted(true);
                matched = true;
            }
        }
        if (matched)
            break;
    }
    // A chunk ending just after a header: the rest of that record follows.
    if (!matched && headerAt(messages.last(), 0))
        pending = messages.last();
    return matched;
}

// Each message of the chunk is offered to the validators on its own, so
// every record keeps its own fields and gets its own reply. The last
// message, when no validator finds its end, waits for the next chunk.
bool DaHuaDecode::analysis(QByteArray data)
{
    Q_UNUSED(data)
    decoded.clear();
    replies.clear();
    QByteArray unfinished;
    const QList<QByteArray> messages = splitMessages(work);
    for (int m = 0; m < messages.size(); ++m) {
        const QByteArray &message = messages.at(m);
        bool found = false;
        for (Validator *validator : qAsConst(validators))
            validator->setAccepted(validator->isMatch(message) >= 0);
        for (Validator *validator : qAsConst(validators)) {
            if (!validator->isAccepted())
                continue;
            position = validator->analysis(message);
            if (position != -1) {
                current = validator;
                decoded << validator->parseData(message, position);
                replies += validator->response();
                found = true;
                break;
            }
        }
        if (!found && m == messages.size() - 1 && headerAt(message, 0)
            && message.size() <= kPendingLimit)
            unfinished = message;
    }
    pending = unfinished;
    return !decoded.isEmpty();
}

QList<ScaleData> DaHuaDecode::parseData(QByteArray data)
{
    Q_UNUSED(data)
    return decoded;
}

QString DaHuaDecode::response()
{
    if (!decoded.isEmpty())
        return replies;
    return current ? current->response() : validators.first()->response();
}

void DaHuaDecode::reset()
{
    // The unfinished message stays: its end may come in the next chunk.
    for (Validator *validator : qAsConst(validators))
        validator->reset();
    matched = false;
    index = -1;
    position = 0;
    decoded.clear();
    replies.clear();
    work.clear();
}

int DaHuaDecode::protocolType()
{
    return 2;
}

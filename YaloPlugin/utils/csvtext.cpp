#include "csvtext.h"

namespace CsvText {

static QString formatField(const QString &field)
{
    const bool needsQuotes = field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"'))
                             || field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'));
    if (!needsQuotes)
        return field;
    QString quoted = field;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString formatRecord(const QStringList &fields)
{
    QStringList out;
    out.reserve(fields.size());
    for (const QString &field : fields)
        out << formatField(field);
    return out.join(QLatin1Char(',')) + QLatin1String("\r\n");
}

bool parse(const QString &text, QList<QStringList> &records)
{
    records.clear();
    QList<QStringList> parsed;
    QStringList record;
    QString field;
    bool inQuotes = false;
    bool wasQuoted = false;       // the current field began with a quote
    bool recordStarted = false;   // something (even an empty field) is pending

    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            if (!field.isEmpty() || wasQuoted)
                return false;
            inQuotes = true;
            wasQuoted = true;
            recordStarted = true;
        } else if (c == QLatin1Char(',')) {
            record << field;
            field.clear();
            wasQuoted = false;
            recordStarted = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            record << field;
            parsed << record;
            record.clear();
            field.clear();
            wasQuoted = false;
            recordStarted = false;
        } else {
            if (wasQuoted)
                return false;   // text after a closing quote
            field += c;
            recordStarted = true;
        }
    }
    if (inQuotes)
        return false;
    if (recordStarted || !field.isEmpty()) {
        record << field;
        parsed << record;
    }
    records = parsed;
    return true;
}

}

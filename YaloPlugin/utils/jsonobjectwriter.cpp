#include "jsonobjectwriter.h"

#include "jsontext.h"

void JsonObjectWriter::key(const QString &name)
{
    if (!body.isEmpty())
        body += QLatin1Char(',');
    body += QLatin1Char('"') + jsonStringContent(name) + QLatin1String("\":");
}

JsonObjectWriter &JsonObjectWriter::text(const QString &name, const QString &value)
{
    key(name);
    body += QLatin1Char('"') + jsonStringContent(value) + QLatin1Char('"');
    return *this;
}

JsonObjectWriter &JsonObjectWriter::number(const QString &name, qint64 value)
{
    key(name);
    body += QString::number(value);
    return *this;
}

JsonObjectWriter &JsonObjectWriter::boolean(const QString &name, bool value)
{
    key(name);
    body += value ? QLatin1String("true") : QLatin1String("false");
    return *this;
}

JsonObjectWriter &JsonObjectWriter::raw(const QString &name, const QString &json)
{
    key(name);
    body += json;
    return *this;
}

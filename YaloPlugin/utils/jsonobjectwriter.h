#pragma once

#include <QString>

// Writes one JSON object with its keys in the order they are added (the
// peers of the template JSON compare texts, so key order matters). Texts are
// escaped as JSON strings; raw() takes a finished JSON value as it is.
class JsonObjectWriter
{
public:
    JsonObjectWriter &text(const QString &key, const QString &value);
    JsonObjectWriter &number(const QString &key, qint64 value);
    JsonObjectWriter &boolean(const QString &key, bool value);
    JsonObjectWriter &raw(const QString &key, const QString &json);

    QString toString() const { return QLatin1Char('{') + body + QLatin1Char('}'); }

private:
    void key(const QString &name);

    QString body;
};

#pragma once

#include <QLatin1String>
#include <QString>

class QJsonObject;

// The inside of a JSON string for `text` (quotes, backslashes and control
// characters escaped), for messages whose layout is written by hand.
QString jsonStringContent(const QString &text);

// The text of a member that is a JSON string; empty when the member is
// missing or of another kind (a number, null, an object).
QString jsonTextMember(const QJsonObject &object, const QString &key);
QString jsonTextMember(const QJsonObject &object, QLatin1String key);
inline QString jsonTextMember(const QJsonObject &object, const char *key)
{
    return jsonTextMember(object, QLatin1String(key));
}

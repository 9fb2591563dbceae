#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// CSV text as RFC 4180 writes it: a field holding a comma, a double quote or
// a line break is enclosed in double quotes with inner quotes doubled; other
// fields stand as they are. Records end with CR LF.
namespace CsvText {

QString formatRecord(const QStringList &fields);

// Parses a whole text. Returns false (and leaves `records` empty) when a
// quoted field is not closed or a quote stands inside an unquoted field.
bool parse(const QString &text, QList<QStringList> &records);

}

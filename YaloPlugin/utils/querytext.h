#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Name and value pairs of a URL query or form body, as typed: nothing in them
// is taken as already encoded.
using QueryItems = QList<QPair<QString, QString>>;

// "name=value&name=value" with every byte other than letters, digits and
// "-._~" percent-encoded (UTF-8), so that "+", "&", "=", "#", "%" and spaces
// arrive as typed at a peer that reads "+" as a space.
QString queryText(const QueryItems &items);

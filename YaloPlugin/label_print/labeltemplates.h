#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

#include "labelprint.h"

// Label templates as stored in `labelTemplete` with their elements in
// `labelTempleteItem`, read into the printer library's records. `where`
// selects template rows (all when empty); `binds` fill its placeholders.
QList<LabelPrint> readLabelTemplates(const QString &where, const QVariantList &binds = {});

#pragma once

// Template rows written straight into a test store for the card, chooser and
// label page tests: one text element each, the size text as the editor
// writes it.

#include <QVariant>

#include "labeltemplatestore.h"
#include "sqlite.h"

struct TemplateRow
{
    QString name;
    int type = 0;
    int isPublic = 0;
    int apply = 0;
    int language = 1;
    int width = 40;
    int height = 30;
    QString imagePath;
    QString imageBase64;
};

inline LabelPrint templateOf(const TemplateRow &row)
{
    LabelPrint label;
    label.name = row.name;
    label.type = row.type;
    label.isPublic = row.isPublic;
    label.language = row.language;
    label.width = row.width;
    label.height = row.height;
    label.size = QStringLiteral("%1 * %2").arg(row.width).arg(row.height);
    label.image_path = row.imagePath;
    label.image_base64 = row.imageBase64;
    LabelPrintItem text;
    text.type = QStringLiteral("txt");
    text.field = QStringLiteral("mc");
    text.value = row.name;
    text.is_public = row.isPublic;
    label.items << text;
    return label;
}

// The new row's id, or -1.
inline int addTemplateRow(SqLite *store, const TemplateRow &row)
{
    const LabelPrint label = templateOf(row);
    const int id = LabelTemplateStore::nextId();
    const bool ok = store->execSqlValues(
        {LabelTemplateStore::insertStatement(label, id), LabelTemplateStore::itemStatement(label.items.first(), id),
         {QStringLiteral("update labelTemplete set apply = ? where id = ?"), {row.apply, id}}});
    return ok ? id : -1;
}

inline int applyOf(SqLite *store, int id)
{
    return store->selectSqlValue(QStringLiteral("apply"), QStringLiteral("id = ?"), QStringLiteral("labelTemplete"), {id})
        .value(0)
        .value(0)
        .toInt();
}

#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "labelprint.h"

// Label templates as stored in `labelTemplete` with their elements in
// `labelTempleteItem`, read into the printer library's records. `where`
// selects template rows (all when empty); `binds` fill its placeholders.
QList<LabelPrint> readLabelTemplates(const QString &where, const QVariantList &binds = {});

// The same, replacing the content of `list` (the chooser's and the label
// page's loader).
void loadLabelTempletes(const QString &where, QList<LabelPrint> &list, const QVariantList &binds = {});

// The filter conditions of a template list, each with its bound value, in
// the order they are added; a name search matches names containing the text
// literally (LIKE wildcards in it are escaped).
class LabelTemplateFilter
{
public:
    void size(const QString &text);
    void type(int value);
    void language(int value);
    void nameContains(const QString &text);

    // `base` and the conditions joined by " and ", then `order`.
    QString where(const QString &base, const QString &order) const;
    QVariantList values() const { return binds; }

    // The conditions a template list's search bar chooses. Item 0 of each
    // list is "all"; `typeItem` 1 is the single-product labels (type 0), 2
    // the price labels (type 2), and -1 stands for a bar without a type list.
    // The language lists' item 1 "中文" is stored as 1, "English" as 3.
    static LabelTemplateFilter fromSearchBar(int sizeItem, const QString &sizeText, int typeItem, int languageItem,
                                             const QString &name);

private:
    QStringList conditions;
    QVariantList binds;
};

#include "labeltemplates.h"

#include "hubinterface.h"
#include "sqlite.h"

QList<LabelPrint> readLabelTemplates(const QString &where, const QVariantList &binds)
{
    QList<LabelPrint> labels;
    HubInterface *hub = HubInterface::instance();
    SqLite *store = hub ? hub->store() : nullptr;
    if (!store)
        return labels;
    const SqlRows templates = store->selectSqlValue(
        QStringLiteral("id,rid,device_id,name,type,width,height,language,image_path,apply,rotate,offsetX,offsetY,"
                       "image_base64,public"),
        where, QStringLiteral("labelTemplete"), binds);
    for (const QList<QVariant> &row : templates) {
        if (row.size() < 15)
            continue;   // the one empty row of a select without rows
        LabelPrint label;
        label.id = row.at(0).toInt();
        label.rid = row.at(1).toString();
        label.device_id = row.at(2).toString();
        label.name = row.at(3).toString();
        label.type = row.at(4).toInt();
        label.width = row.at(5).toInt();
        label.height = row.at(6).toInt();
        label.language = row.at(7).toInt();
        label.image_path = row.at(8).toString();
        label.apply = row.at(9).toInt();
        label.rotate = row.at(10).toInt();
        label.offsetX = row.at(11).toInt();
        label.offsetY = row.at(12).toInt();
        label.image_base64 = row.at(13).toString();
        label.isPublic = row.at(14).toInt();

        const SqlRows items = store->selectSqlValue(
            QStringLiteral("field,font_size,type,value,width,height,w_wrap,h_wrap,x,y,rotate,scale,hri,"
                           "barcode_height,enable,tmlx,public"),
            QStringLiteral("label_id = ?"), QStringLiteral("labelTempleteItem"), {label.id});
        for (const QList<QVariant> &itemRow : items) {
            if (itemRow.size() < 17)
                continue;
            LabelPrintItem item;
            item.field = itemRow.at(0).toString();
            item.font_size = itemRow.at(1).toInt();
            item.type = itemRow.at(2).toString();
            item.value = itemRow.at(3).toString();
            item.width = itemRow.at(4).toInt();
            item.height = itemRow.at(5).toInt();
            item.w_wrap = itemRow.at(6).toInt();
            item.h_wrap = itemRow.at(7).toInt();
            item.x = itemRow.at(8).toInt();
            item.y = itemRow.at(9).toInt();
            item.rotate = itemRow.at(10).toInt();
            item.scale = itemRow.at(11).toFloat();
            item.hri = itemRow.at(12).toInt();
            item.barcode_height = itemRow.at(13).toInt();
            item.enable = itemRow.at(14).toInt();
            item.tmlx = itemRow.at(15).toString();
            item.is_public = itemRow.at(16).toInt();
            label.items << item;
        }
        labels << label;
    }
    return labels;
}

void loadLabelTempletes(const QString &where, QList<LabelPrint> &list, const QVariantList &binds)
{
    list = readLabelTemplates(where, binds);
}

void LabelTemplateFilter::size(const QString &text)
{
    conditions << QStringLiteral("size = ?");
    binds << text;
}

void LabelTemplateFilter::type(int value)
{
    conditions << QStringLiteral("type = ?");
    binds << value;
}

void LabelTemplateFilter::language(int value)
{
    conditions << QStringLiteral("language = ?");
    binds << value;
}

void LabelTemplateFilter::nameContains(const QString &text)
{
    conditions << QStringLiteral("name like ? escape '\\'");
    binds << SqLite::likeContains(text);
}

QString LabelTemplateFilter::where(const QString &base, const QString &order) const
{
    QString text = base;
    if (!conditions.isEmpty())
        text += QStringLiteral(" and ") + conditions.join(QStringLiteral(" and "));
    return text + QLatin1Char(' ') + order;
}

LabelTemplateFilter LabelTemplateFilter::fromSearchBar(int sizeItem, const QString &sizeText, int typeItem,
                                                       int languageItem, const QString &name)
{
    LabelTemplateFilter filter;
    if (sizeItem > 0)
        filter.size(sizeText);
    if (typeItem > 0)
        filter.type(typeItem == 1 ? 0 : 2);
    if (languageItem > 0)
        filter.language(languageItem == 1 ? 1 : 3);
    if (!name.isEmpty())
        filter.nameContains(name);
    return filter;
}

#include "labeltemplatestore.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>


#include "hubinterface.h"
#include "sendinput.h"
#include "sqlite.h"
#include "wholefile.h"

namespace {

int firstInt(const SqlRows &rows)
{
    return rows.isEmpty() || rows.first().isEmpty() ? 0 : rows.first().first().toInt();
}

// The id the next template row takes: above every id in use and every id the
// table has handed out before (its ids are never reused).
int nextTemplateId(SqLite *store)
{
    const int highest = firstInt(store->selectSqlValue(QStringLiteral("max(id)"), QString(),
                                                       QStringLiteral("labelTemplete")));
    const int handedOut = firstInt(store->selectSqlValue(QStringLiteral("seq"), QStringLiteral("name = ?"),
                                                         QStringLiteral("sqlite_sequence"),
                                                         {QStringLiteral("labelTemplete")}));
    return qMax(highest, handedOut) + 1;
}

// The applied template a pick of `type` (0 or 2) prints is dropped when it
// is the template `id`.
void forgetInPrintCache(YaloSendInput *link, int type, int id)
{
    if ((type != 0 && type != 2) || link->labelTemplateOfType(type).id != id)
        return;
    if (type == 0)
        link->clearLabelTemplateType0();
    else
        link->clearLabelTemplateType2();
}

// The preview file of one template: replaced as a whole, and put back as it
// was (or removed when there was none) when the save goes no further.
class PreviewFile
{
public:
    explicit PreviewFile(const QString &path)
        : path(path)
    {
    }

    bool replace(const QByteArray &png)
    {
        QFile old(path);
        existed = old.exists();
        if (existed) {
            if (!old.open(QIODevice::ReadOnly))
                return false;
            before = old.readAll();
        }
        if (!QDir().mkpath(QFileInfo(path).path()))
            return false;
        written = writeWholeFile(path, png);
        return written;
    }

    void restore()
    {
        if (!written)
            return;
        if (existed)
            writeWholeFile(path, before);
        else
            QFile::remove(path);
    }

private:
    QString path;
    QByteArray before;
    bool existed = false;
    bool written = false;
};

} // namespace

LabelTemplateStore::Statement LabelTemplateStore::insertStatement(const LabelPrint &label, int id)
{
    // The documented column list, with the id chosen beforehand so that the
    // element rows of the same transaction can name it.
    return {QStringLiteral("insert into labelTemplete (id, rid, grid, device_id, name, type, size, width, height, "
                           "language, image_path, image_base64, format, public, rotate, offsetX, offsetY) "
                           "values (%1)")
                .arg(SqLite::placeholders(17)),
            {id, label.rid, label.grid, label.device_id, label.name, label.type, label.size, label.width,
             label.height, label.language, label.image_path, label.image_base64, label.format, label.isPublic,
             label.rotate, label.offsetX, label.offsetY}};
}

LabelTemplateStore::Statement LabelTemplateStore::updateStatement(const LabelPrint &label)
{
    return {QStringLiteral("update labelTemplete set name = ?, type = ?, size = ?, width = ?, height = ?, "
                           "language = ?, image_path = ?, image_base64 = ?, format = ?, apply = ?, rotate = ?, "
                           "offsetX = ?, offsetY = ? where id = ?"),
            {label.name, label.type, label.size, label.width, label.height, label.language, label.image_path,
             label.image_base64, label.format, label.apply, label.rotate, label.offsetX, label.offsetY,
             label.id}};
}

LabelTemplateStore::Statement LabelTemplateStore::itemStatement(const LabelPrintItem &item, int labelId)
{
    return {QStringLiteral("insert into labelTempleteItem (label_id, field, font_size, type, value, width, height, "
                           "w_wrap, h_wrap, x, y, rotate, scale, hri, barcode_height, enable, tmlx, public) "
                           "values (%1)")
                .arg(SqLite::placeholders(18)),
            {labelId, item.field, item.font_size, item.type, item.value, item.width, item.height, item.w_wrap,
             item.h_wrap, item.x, item.y, item.rotate, QString::number(double(item.scale), 'g', 6), item.hri,
             QString::number(item.barcode_height), item.enable, item.tmlx, item.is_public}};
}

int LabelTemplateStore::nextId()
{
    SqLite *store = hubStore();
    return store ? nextTemplateId(store) : 1;
}

QString LabelTemplateStore::previewPath(int id)
{
    return QStringLiteral("img/label_private/label_%1.png").arg(id);
}

bool LabelTemplateStore::isPreviewPath(const QString &path)
{
    if (path.isEmpty() || QDir::isAbsolutePath(path) || path.contains(QLatin1Char('\\')))
        return false;
    const QString clean = QDir::cleanPath(path);
    return clean == path && clean.startsWith(QLatin1String("img/")) && !clean.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

bool LabelTemplateStore::nameTaken(const QString &name, int isPublic, int ownId)
{
    SqLite *store = hubStore();
    if (!store)
        return false;
    const SqlRows rows = store->selectSqlValue(QStringLiteral("id"), QStringLiteral("name = ? and public = ?"),
                                               QStringLiteral("labelTemplete"), {name, isPublic});
    for (const QList<QVariant> &row : rows) {
        if (!row.isEmpty() && !row.first().toString().isEmpty() && row.first().toInt() != ownId)
            return true;
    }
    return false;
}

QString LabelTemplateStore::notice(SaveResult result)
{
    switch (result) {
    case SaveResult::Saved: return QCoreApplication::translate("LabelEdit", "保存成功");
    case SaveResult::NoElements: return QCoreApplication::translate("LabelEdit", "请添加标签元素");
    case SaveResult::NameTaken: return QCoreApplication::translate("LabelEdit", "标签名称已存在");
    case SaveResult::Failed: break;
    }
    return QCoreApplication::translate("LabelEdit", "保存失败");
}

LabelTemplateStore::SaveResult LabelTemplateStore::save(LabelPrint &label, bool isStored, int loadedType,
                                                        const QImage &preview)
{
    if (label.items.isEmpty())
        return SaveResult::NoElements;
    SqLite *store = hubStore();
    if (!store)
        return SaveResult::Failed;

    LabelPrint saved = label;
    saved.isPublic = saved.isPublic == 1 ? 1 : 0;
    QByteArray png;
    if (!preview.isNull()) {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!preview.save(&buffer, "PNG"))
            return SaveResult::Failed;
        saved.image_base64 = QString::fromLatin1(png.toBase64());
    }
    // Elements belong to their template: added or loaded, they carry its flag.
    for (LabelPrintItem &item : saved.items)
        item.is_public = saved.isPublic;
    saved.format = saved.toJson();
    if (nameTaken(saved.name, saved.isPublic, isStored ? saved.id : -1)) {
        label = saved;   // the record keeps what was filled in
        return SaveResult::NameTaken;
    }

    QList<Statement> statements;
    if (isStored) {
        // Whether it is the applied one is what the row says now: a card may
        // have applied another template while the editor was open. A row
        // that is gone (a shared download replaced it under a new id, the
        // list was cleared) is not written, nor are elements of nothing: its
        // update, the first statement, changes no row.
        const int apply = firstInt(store->selectSqlValue(QStringLiteral("apply"), QStringLiteral("id = ?"),
                                                         QStringLiteral("labelTemplete"), {saved.id}));
        saved.apply = apply != 0 ? 1 : 0;
        statements << updateStatement(saved);
        if (saved.type != loadedType && saved.apply != 0) {
            statements << Statement(QStringLiteral("update labelTemplete set apply = 0 where apply = 1 and type = ? "
                                                   "and id != ?"),
                                    {saved.type, saved.id});
        }
        statements << Statement(QStringLiteral("delete from labelTempleteItem where label_id = ?"), {saved.id});
    } else {
        saved.id = nextTemplateId(store);
        saved.apply = 0;   // a new template is never the applied one
        statements << insertStatement(saved, saved.id);
    }
    for (const LabelPrintItem &item : qAsConst(saved.items))
        statements << itemStatement(item, saved.id);
    saved.image_path = previewPath(saved.id);
    statements << Statement(QStringLiteral("update labelTemplete set image_path = ? where id = ?"),
                            {saved.image_path, saved.id});

    // The preview is written before the rows and put back when the rows are
    // refused, so that a failure of either leaves the template as it was.
    PreviewFile previewFile(saved.image_path);
    if (!png.isEmpty() && !previewFile.replace(png)) {
        qWarning() << "label preview not written:" << saved.image_path;
        return SaveResult::Failed;
    }
    if (!store->execSqlValues(statements, isStored ? SqLite::FirstChangesRow : SqLite::AnyRows)) {
        qWarning() << "label template" << saved.id << "not saved";
        previewFile.restore();
        return SaveResult::Failed;
    }
    label = saved;
    if (isStored)
        followInPrintCache(saved, loadedType);
    return SaveResult::Saved;
}

void LabelTemplateStore::followInPrintCache(const LabelPrint &saved, int loadedType)
{
    // What each pick prints follows the store at once, whoever opened the
    // editor and whether or not that window is still there (a sync rebuild
    // may have replaced the card the editor was opened from).
    HubInterface *hub = HubInterface::instance();
    YaloSendInput *link = hub ? hub->sendInput() : nullptr;
    if (!link)
        return;
    // Moved out of the type it was printed for: that type prints it no more.
    if (saved.type != loadedType)
        forgetInPrintCache(link, loadedType, saved.id);
    if (saved.type != 0 && saved.type != 2)
        return;
    if (saved.apply == 0) {
        // The row is no longer the applied one of its type.
        forgetInPrintCache(link, saved.type, saved.id);
        return;
    }
    if (saved.type == 0)
        link->setLabelTemplateType0(saved);
    else
        link->setLabelTemplateType2(saved);
}

QList<LabelTemplateStore::Statement> LabelTemplateStore::removeAllStatements(int isPublic)
{
    // The elements go by the ids of the templates that go, whatever flag
    // an element row itself carries.
    return {Statement(QStringLiteral("delete from labelTempleteItem where label_id in "
                                     "(select id from labelTemplete where public = ?)"),
                      {isPublic}),
            Statement(QStringLiteral("delete from labelTemplete where public = ?"), {isPublic})};
}

LabelTemplateStore::Statement LabelTemplateStore::repointPriceGroupsStatement()
{
    // Of several templates of that name the lowest id, as a sync picks one.
    return Statement(QStringLiteral("update priceGroup set "
                                    "label_id = coalesce((select min(t.id) from labelTemplete t "
                                    "where t.type = 0 and t.name = priceGroup.label_name), -1), "
                                    "label_name = case when exists (select 1 from labelTemplete t "
                                    "where t.type = 0 and t.name = priceGroup.label_name) "
                                    "then label_name else ? end "
                                    "where label_id <> -1 and label_id not in (select id from labelTemplete)"),
                     {QStringLiteral("默认")});
}

bool LabelTemplateStore::removeAll(int isPublic)
{
    SqLite *store = hubStore();
    return store && store->execSqlValues(removeAllStatements(isPublic) << repointPriceGroupsStatement());
}

bool LabelTemplateStore::remove(const LabelPrint &label)
{
    HubInterface *hub = HubInterface::instance();
    SqLite *store = hubStore();
    if (!store)
        return false;
    // A price group that printed with it takes the default label, as its
    // editor then shows, rather than naming a template that is gone.
    const bool removed = store->execSqlValues(
        {Statement(QStringLiteral("delete from labelTemplete where id = ?"), {label.id}),
         Statement(QStringLiteral("delete from labelTempleteItem where label_id = ?"), {label.id}),
         Statement(QStringLiteral("update priceGroup set label_id = -1, label_name = ? where label_id = ?"),
                   {QStringLiteral("默认"), label.id})});
    // A template the store kept goes on printing.
    if (!removed)
        return false;
    // Only a print cache that holds this template forgets it: another
    // template may have been applied since the editor opened it.
    if (YaloSendInput *link = hub ? hub->sendInput() : nullptr) {
        forgetInPrintCache(link, 0, label.id);
        forgetInPrintCache(link, 2, label.id);
    }
    if (isPreviewPath(label.image_path))
        QFile::remove(label.image_path);
    else if (!label.image_path.isEmpty())
        qWarning() << "label preview outside img/ left alone:" << label.image_path;
    return true;
}

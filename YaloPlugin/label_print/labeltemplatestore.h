#pragma once

#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantList>

#include "labelprint.h"

// Writes label templates into `labelTemplete` and their elements into
// `labelTempleteItem` of the hub's store. Every value is bound; a save or a
// delete is one transaction, so a failure leaves the rows as they were.
class LabelTemplateStore
{
public:
    enum class SaveResult {
        Saved,
        NoElements,    // "请添加标签元素"
        NameTaken,     // "标签名称已存在"
        Failed,        // the store refused; nothing written
    };

    // Saves `label` as filled from the canvas. `isStored`: the row `label.id`
    // is rewritten with all its elements, keeping whether it is applied as
    // the row holds it now (Failed, nothing written, when the row is gone);
    // otherwise a new row is made and `label.id` becomes its id. `loadedType` is the type the
    // template had when loaded: an applied template that changes type takes
    // the applied place of its new type. `preview` (when not null) becomes
    // image_base64 and the file "img/label_private/label_<id>.png". Failed
    // when the rows or the file cannot be written; the stored rows and the
    // old preview file then stay as they were.
    static SaveResult save(LabelPrint &label, bool isStored, int loadedType, const QImage &preview);
    // The applied templates each pick prints (the POS link's copies) follow
    // a stored template that was saved again: its new contents, or none when
    // it left the type it was applied for.
    static void followInPrintCache(const LabelPrint &saved, int loadedType);
    // Deletes the row, its elements and its preview file; a print cache
    // holding the template the store deleted then drops it (one the store
    // kept goes on printing).
    static bool remove(const LabelPrint &label);
    // Deletes every shared (1) or own (0) template with its elements; the
    // preview files stay. False when the store refused; nothing is deleted.
    static bool removeAll(int isPublic);

    // Whether another template (not `ownId`) with the same `public` value has the name.
    static bool nameTaken(const QString &name, int isPublic, int ownId);
    // The notice for a save result.
    static QString notice(SaveResult result);

    // Bound forms of the documented texts (LabelPrint::getInsertValues,
    // getUpdateSet, the element rows): statement and its values.
    using Statement = QPair<QString, QVariantList>;
    static Statement insertStatement(const LabelPrint &label, int id);
    static Statement updateStatement(const LabelPrint &label);
    static Statement itemStatement(const LabelPrintItem &item, int labelId);
    // Deleting every shared (1) or own (0) template with its elements.
    static QList<Statement> removeAllStatements(int isPublic);
    // Price groups whose label template is gone take the label template of
    // the same name, or else the default label: run after templates were
    // deleted or replaced under new ids.
    static Statement repointPriceGroupsStatement();

    // The id the next template row takes (ids are never reused).
    static int nextId();

    static QString previewPath(int id);   // "img/label_private/label_<id>.png"
    // Whether a stored preview path is a relative path inside "img/".
    static bool isPreviewPath(const QString &path);
};

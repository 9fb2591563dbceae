// The side panel's product search from the on-screen keyboard, and the
// learning records of a candidate.

#include "mainwidget.h"

#include "deleterecord.h"
#include "hubinterface.h"
#include "softkey.h"
#include "searchsort.h"
#include "sqlite.h"
#include "ui_mainwidget.h"

namespace {

QString settingValue(const QString &row, const QString &key)
{
    HubInterface *hub = HubInterface::instance();
    SqLite *store = hub ? hub->store() : nullptr;
    if (!store)
        return QString();
    return store->selectKeyValues({key}, QStringLiteral("v"), QStringLiteral("k = '%1'").arg(row),
                                  QStringLiteral("db"))
        .value(0);
}

} // namespace

QString MainWidget::searchCondition(const QString &text, bool exactNumeric, int sort, QVariantList &binds)
{
    return productSearchCondition(text, exactNumeric, sort, binds);
}

void MainWidget::softKeyEditSlot(QString &text)
{
    // Any nonzero stored value turns on exact numeric matching; a missing row or value reads as 0,
    // so it stays off.
    const bool exactNumeric = settingValue(QStringLiteral("system_set"), QStringLiteral("isProductSearchAly")).toInt() != 0;
    const int sort = searchSortMode(settingValue(QStringLiteral("show_setting"), QStringLiteral("sort")));
    QVariantList binds;
    const QString where = searchCondition(text, exactNumeric, sort, binds);
    // Page 0 puts the stacked widget on the tile page, the same page a recognition reply shows its
    // tiles on.
    showCandidates(where, 0, binds);
}

void MainWidget::openLearningRecords(QString id, QString name)
{
    auto *dialog = new DeleteRecord(id, name, nullptr);
    // Kept so that a recognition reply closes this dialog; it is cleared again when the dialog
    // reports it closed.
    recordsDialog = dialog;
    // Over the panel, and over panel and keyboard together while it is shown.
    const int height = softKey && softKey->isVisible() ? this->height() + softKey->height() : this->height();
    int dx = width() - dialog->width();
    int dy = height - dialog->height();
    // Centres the dialog; a negative odd difference rounds down, e.g. dx = -5 gives (-6)/2 = -3
    // rather than -2.
    dialog->move(x() + (dx >= 0 ? dx / 2 : (dx - 1) / 2), y() + (dy >= 0 ? dy / 2 : (dy - 1) / 2));
    connect(dialog, &DeleteRecord::deleteRecordClosed, this, [this] { recordsDialog = nullptr; });
}

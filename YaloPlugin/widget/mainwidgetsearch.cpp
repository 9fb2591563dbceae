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
    QString where;
    binds.clear();
    if (exactNumeric && !text.isEmpty() && text.at(0).isDigit()) {
        bool ok = false;
        const qulonglong number = text.toULongLong(&ok);
        where = QStringLiteral("CAST(bh as decimal) = ? or CAST(plu as decimal) = ?");
        binds << (ok ? number : 0ULL) << (ok ? number : 0ULL);
    } else {
        where = QStringLiteral("bh like ? ESCAPE '\\' or plu like ? ESCAPE '\\' or mc like ? ESCAPE '\\' "
                               "or zjf like ? ESCAPE '\\'");
        const QString pattern = SqLite::likeContains(text);
        binds << pattern << pattern << pattern << pattern;
    }
    if (sort == 0)
        where += QStringLiteral(" order by CAST(bh as decimal) asc");
    else if (sort == 1)
        where += QStringLiteral(" order by CAST(bh as decimal) desc");
    where += QStringLiteral(" LIMIT 100");
    return where;
}

void MainWidget::softKeyEditSlot(QString &text)
{
    const bool exactNumeric = settingValue(QStringLiteral("system_set"), QStringLiteral("isProductSearchAly")).toInt() != 0;
    const int sort = searchSortMode(settingValue(QStringLiteral("show_setting"), QStringLiteral("sort")));
    QVariantList binds;
    const QString where = searchCondition(text, exactNumeric, sort, binds);
    showCandidates(where, 0, binds);
}

void MainWidget::openLearningRecords(QString id, QString name)
{
    auto *dialog = new DeleteRecord(id, name, nullptr);
    recordsDialog = dialog;
    // Over the panel, and over panel and keyboard together while it is shown.
    const int height = softKey && softKey->isVisible() ? this->height() + softKey->height() : this->height();
    int dx = width() - dialog->width();
    int dy = height - dialog->height();
    dialog->move(x() + (dx >= 0 ? dx / 2 : (dx - 1) / 2), y() + (dy >= 0 ? dy / 2 : (dy - 1) / 2));
    connect(dialog, &DeleteRecord::deleteRecordClosed, this, [this] { recordsDialog = nullptr; });
}

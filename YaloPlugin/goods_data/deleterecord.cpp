#include "deleterecord.h"
#include "ui_deleterecord.h"

#include <QDebug>
#include <QPointer>
#include <QPushButton>

#include "catalogue.h"
#include "dropshadow.h"
#include "goodslabel.h"
#include "goodsnew.h"
#include "hubinterface.h"
#include "reminderlabel.h"
#include "seennotice.h"
#include "sqlite.h"
#include "yalohttpthread.h"
#include "windowtranslucency.h"

DeleteRecord::DeleteRecord(const QString &bh, const QString &name, QWidget *parent)
    : QWidget(parent), ui(new Ui::DeleteRecord), code(bh), hasParent(parent != nullptr)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_NoMousePropagation);
    setWindowModality(Qt::ApplicationModal);
    WindowTranslucency::apply(this);
    if (parent)
        move((parent->width() - width()) / 2, (parent->height() - height()) / 2);
    ui->label_name->setText(name);

    addDropShadow(ui->widget_background, shadowGreen);
    show();

    HubInterface *hub = HubInterface::instance();
    const QString sheet = hub ? hub->styleSheet(QStringLiteral("DeleteRecord")) : QString();
    if (!sheet.isEmpty())
        setStyleSheet(sheet);
}

DeleteRecord::~DeleteRecord()
{
    delete ui;
}

void DeleteRecord::finish(const QString &bh)
{
    if (finished)
        return;
    finished = true;
    emit deleteRecordClosed(bh);
    close();
}

QWidget *DeleteRecord::toastParent() const
{
    HubInterface *hub = HubInterface::instance();
    return hasParent ? parentWidget() : hub ? hub->mainWidget() : nullptr;
}

void DeleteRecord::on_pushButton_close_clicked()
{
    finish(QString());
}

void DeleteRecord::setWaiting(bool waiting)
{
    // One delete at a time, and the dialog stays until its answer is shown.
    for (QPushButton *button : {ui->pushButton_close, ui->pushButton_del_nearest, ui->pushButton_del_all,
                                ui->pushButton_edit})
        button->setEnabled(!waiting);
}

void DeleteRecord::deleteRecords(int count)
{
    YaloHttpThread *http = YaloHttpThread::current();
    if (!http) {
        deleteAnswered(ServiceAnswer());
        return;
    }
    setWaiting(true);
    const quint64 request = http->requestDeleteSku(code, count);
    // Answered even when a recognition or a rebuild took the dialog away
    // meanwhile: the service may have deleted the records, and the clerk
    // learns whether it did.
    QPointer<DeleteRecord> self(this);
    const QString product = code;
    http->whenAnswered(request, http, [self, product](const ServiceAnswer &answer) {
        if (self) {
            self->deleteAnswered(answer);
            return;
        }
        HubInterface *hub = HubInterface::instance();
        QWidget *parent = hub ? hub->dialogParent() : nullptr;
        if (answer.done()) {
            showNotice(parent, tr("刪除成功"));
        } else {
            qDebug() << "learning records of" << product << "not deleted:" << answer.state << answer.message;
            showNotice(parent, tr("删除失败：") + YaloHttpThread::failureReason(answer), true);
        }
    });
}

void DeleteRecord::deleteAnswered(const ServiceAnswer &answer)
{
    setWaiting(false);
    if (!answer.done()) {
        // The records are still there: the dialog stays for another try or "X".
        qDebug() << "learning records of" << code << "not deleted:" << answer.state << answer.message;
        new ReminderLabel(tr("删除失败：") + YaloHttpThread::failureReason(answer), this, true, 1500, 0);
        return;
    }
    HubInterface *hub = HubInterface::instance();
    showNotice(hub ? hub->dialogParent() : nullptr, tr("刪除成功"));
    finish(QString());
}

void DeleteRecord::on_pushButton_del_nearest_clicked()
{
    deleteRecords(1);
}

void DeleteRecord::on_pushButton_del_all_clicked()
{
    deleteRecords(0);
}

void DeleteRecord::on_pushButton_edit_clicked()
{
    QList<GoodsLabelData> products;
    loadProducts(QStringLiteral("bh = ?"), products, {code});
    if (products.isEmpty()) {
        new ReminderLabel(tr("无法打开编辑"), nullptr, true, 1500);
        finish(QString());
        return;
    }

    // The tile lives as long as the editor that uses it, even if this
    // dialog is closed first.
    auto *tile = new GoodsLabel(nullptr, 1);
    tile->setData(products.first());
    auto *editor = new GoodsNew(nullptr, tile);
    connect(editor, &QObject::destroyed, tile, &QObject::deleteLater);
    editor->initStyle();
    if (!hasParent) {
        HubInterface *hub = HubInterface::instance();
        if (QWidget *panel = hub ? hub->mainWidget() : nullptr)
            editor->move(panel->x() + (panel->width() - editor->width()) / 2, panel->y());
    }
    editor->raise();

    // The editor reports to itself, not to this dialog: a recognition on the
    // side panel or a rebuild of the scale front end may take the dialog away
    // while the editor is open, and a save or a delete there is still stored
    // and told. This dialog, while it is still there, hears the outcome.
    QPointer<DeleteRecord> self(this);
    const bool placedOverParent = hasParent;
    const auto outcomeParent = [self, placedOverParent]() -> QWidget * {
        if (self)
            return self->toastParent();
        HubInterface *hub = HubInterface::instance();
        // The window the dialog stood over, as it is now (a rebuilt one).
        return hub ? (placedOverParent ? hub->dialogParent() : hub->mainWidget()) : nullptr;
    };
    connect(editor, &GoodsNew::updateEventSig, editor, [self, editor, outcomeParent](QString before, GLDATA &data) {
        // Codes from the editor are bound, never spliced into the statement;
        // a product that is no longer there is not "saved".
        // Only what the clerk changed: the rest of the row stays as it is now.
        const bool saved = updateProductColumns(data, editor->changedColumns(), QStringLiteral("bh = ?"), {before});
        showNotice(outcomeParent(), saved ? tr("成功") : tr("失败"), true);
        if (!saved) {
            editor->storeFailed();
            return;
        }
        editor->storeTook();
        // The creator shows the product under the code it has now.
        if (self)
            self->finish(data.bh);
    });
    connect(editor, &GoodsNew::deleteEventSig, editor, [self, outcomeParent](GoodsLabel *label) {
        SqLite *store = hubStore();
        const bool deleted = store && store->execSqlValues({{QStringLiteral("delete from pr where bh = ?"),
                                                              {label->data()->bh}}},
                                                            SqLite::FirstChangesRow);
        showNotice(outcomeParent(), deleted ? tr("成功") : tr("失败"), true);
        if (self)
            self->finish(deleted ? self->code : QString());
    });
    connect(editor, &GoodsNew::closeEventSig, this, [this] { finish(QString()); });
}

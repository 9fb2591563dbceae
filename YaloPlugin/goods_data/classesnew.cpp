/*
 * Shows a category form over the product page, in add mode (no tile, delete button hidden) or in
 * edit mode (fields filled from the tile). OK requires a code and a name and, unless the code is
 * the tile's own, that `lb` has no row with that code. It then emits enterEventSig or
 * updateEventSig and reads storeRefused and storeTaken, which the receiver sets through
 * storeFailed or storeTook during the emit. Only a taken save updates the tile and emits
 * closeEventSig; the form never calls close() itself.
 */
#include "classesnew.h"
#include "ui_classesnew.h"

#include <QDebug>

#include "catalogue.h"
#include "classeslabel.h"
#include "dropshadow.h"
#include "hubinterface.h"
#include "reminderlabel.h"
#include "sqlite.h"
#include "yalomessagebox.h"

ClassesNew::ClassesNew(QWidget *parent, ClassesLabel *tile)
    : QWidget(parent), ui(new Ui::ClassesNew)
{
    ui->setupUi(this);
    // Only "stay on top": the dialog remains a child painted over the page.
    setWindowFlags(Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);

    // Centred in the parent's coordinates, keeping the largest position still inside it: a
    // 1024x768 parent with a 400x300 form gives maxX 624 and maxY 468.
    if (parent) {
        move(parent->width() / 2 - width() / 2, parent->height() / 2 - height() / 2);
        maxX = parent->width() - width();
        maxY = parent->height() - height();
    }
    // A drag is clamped to [0, maxX] and [0, maxY]; without a parent both limits are 0, so the
    // form stays at (0, 0).
    connect(ui->widget, &MoveWidget::moveEventSig, this, [this](QPoint offset) {
        const int x = qMin(qMax(this->x() - offset.x(), 0), maxX);
        const int y = qMin(qMax(this->y() - offset.y(), 0), maxY);
        move(x, y);
    });

    if (tile) {
        label = tile;
        ui->label_title->setText(tr("类别编辑"));
        const CLDATA &data = tile->data();
        ui->lineEdit_number->setText(data.bh);
        ui->lineEdit_name->setText(data.mc);
        ui->spinBox_sort->setValue(data.px);
        ui->lineEdit_note->setText(data.bz);
    } else {
        ui->pushButton_del->hide();
    }

    addDropShadow(ui->widget_background);
    show();
}

ClassesNew::~ClassesNew()
{
    delete ui;
}

bool ClassesNew::event(QEvent *e)
{
    // Clicks on the dialog never reach the page beneath it.
    if (e->type() == QEvent::MouseButtonPress)
        return true;
    return QWidget::event(e);
}

void ClassesNew::toast(const QString &text)
{
    new ReminderLabel(text, this, true, 1500, 0);
}

void ClassesNew::on_pushButton_clicked()
{
    emit closeEventSig();
}

void ClassesNew::on_pushButton_ok_clicked()
{
    const QString code = ui->lineEdit_number->text();
    const QString name = ui->lineEdit_name->text();
    if (code.isEmpty() || name.isEmpty()) {
        toast(tr("编号/名称不能为空!"));
        return;
    }
    // Skipped only when editing with the code unchanged; a new code or a renamed one must not be
    // in `lb` yet. With no store there are no rows, and an empty first value counts as no match,
    // so the save goes on.
    if (!(label && code == label->data().bh)) {
        SqLite *store = hubStore();
        const SqlRows rows = store ? store->selectSqlValue(QStringLiteral("bh"), QStringLiteral("bh = ?"),
                                                           QStringLiteral("lb"), {code})
                                   : SqlRows();
        if (!rows.value(0).value(0).toString().isEmpty()) {
            toast(tr("商品分类编号不能重复"));
            return;
        }
    }

    CLDATA data;
    data.bh = code;
    data.mc = name;
    // The sort order is read from the box's text.
    data.px = ui->spinBox_sort->text().toInt();
    data.bz = ui->lineEdit_note->text();
    // Reset before the emit because the receiver sets them while handling it; a previous attempt's
    // answer must not count for this one.
    storeRefused = false;
    storeTaken = false;
    if (label) {
        // The old code is passed so that the receiver can find the stored row even when the code
        // was edited.
        QString before = label->data().bh;
        emit updateEventSig(before, data);
    } else {
        emit enterEventSig(data);
    }
    // The receiver said why; the form and the tile stay as they are.
    if (storeRefused)
        return;
    // Saved only when the store took it; nobody said so: the clerk is told,
    // and the form and the tile stay.
    if (!storeTaken) {
        qDebug() << "category editor: nobody stored" << code;
        toast(tr("保存失败"));
        return;
    }
    // The tile shows the new values only after the store has taken them.
    if (label)
        label->setData(data);
    emit closeEventSig();
}

void ClassesNew::storeFailed()
{
    storeRefused = true;
}

void ClassesNew::storeTook()
{
    storeTaken = true;
}

void ClassesNew::on_pushButton_del_clicked()
{
    auto *box = new YaloMessageBox(tr("确定要删除吗？是否继续？"), 3, 0, tr("提示"));
    ClassesLabel *tile = label;
    // The tile is captured when the box opens; confirming emits the delete and then closeEventSig.
    connect(box, &YaloMessageBox::enterSig, this, [this, tile] {
        emit deleteEventSig(tile);
        emit closeEventSig();
    });
}

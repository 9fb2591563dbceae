#include "labeltemplete.h"
#include "ui_labeltemplete.h"

#include <QEvent>
#include <QFileInfo>

#include "hubinterface.h"
#include "labeledit.h"
#include "labelselection.h"
#include "reminderlabel.h"
#include "sendinput.h"
#include "sqlite.h"

namespace {

bool englishUi()
{
    HubInterface *hub = HubInterface::instance();
    return hub && !hub->isChinese();
}

YaloSendInput *posLink()
{
    HubInterface *hub = HubInterface::instance();
    return hub ? hub->sendInput() : nullptr;
}

} // namespace

LabelTemplete::LabelTemplete(QWidget *parent, int mode)
    : QWidget(parent), ui(new Ui::LabelTemplete), mode(mode)
{
    ui->setupUi(this);
    if (mode == 0) {
        ui->stackedWidget->setCurrentIndex(0);
    } else if (mode == 1) {
        ui->stackedWidget->setCurrentIndex(1);
    } else if (mode == 2) {
        ui->stackedWidget->setCurrentIndex(1);
        ui->label_select_temp->setText(tr("新增标签"));
    }
}

LabelTemplete::~LabelTemplete()
{
    delete ui;
}

QPixmap LabelTemplete::preview(const LabelPrint &label)
{
    QPixmap picture;
    if (!label.image_path.isEmpty() && QFileInfo(label.image_path).isFile() && picture.load(label.image_path))
        return picture;
    picture = QPixmap();
    if (!label.image_base64.isEmpty())
        picture.loadFromData(QByteArray::fromBase64(label.image_base64.toLatin1()));
    return picture;
}

void LabelTemplete::showScaledPreview()
{
    const QPixmap picture = preview(label);
    if (picture.isNull()) {
        ui->label_label->clear();
        return;
    }
    ui->label_label->setPixmap(
        picture.scaled(ui->label_label->size(), Qt::KeepAspectRatio, Qt::FastTransformation));
}

void LabelTemplete::setLabelPrint(LabelPrint record, bool hideApply)
{
    ui->stackedWidget->setCurrentIndex(0);
    label = record;
    ui->label_title->setText(label.name);
    if (mode != 1) {
        ui->label_label->setScaledContents(true);
        const QPixmap picture = preview(label);
        if (picture.isNull())
            ui->label_label->clear();
        else
            ui->label_label->setPixmap(picture);
    } else if (shown) {
        showScaledPreview();
    }
    if (hideApply) {
        ui->pushButton_apply->hide();
    } else {
        if (objectName() != QLatin1String("widget_single_label") && objectName() != QLatin1String("widget_price_label"))
            ui->pushButton_change->hide();
        // A card refilled with an unapplied template loses the applied look.
        ui->pushButton_apply->setChecked(label.apply != 0);
        ui->pushButton_apply->setText(label.apply != 0 ? tr("已应用") : tr("应用"));
    }
    if (englishUi()) {
        ui->pushButton_apply->setStyleSheet(QStringLiteral("font-size: 14px;"));
        ui->pushButton_change->setStyleSheet(QStringLiteral("font-size: 14px;"));
    }
}

void LabelTemplete::setApply(bool apply)
{
    label.apply = apply ? 1 : 0;
    ui->pushButton_apply->setText(apply ? tr("已应用") : tr("应用"));
    ui->pushButton_apply->setChecked(apply);
    ui->pushButton_apply->setStyleSheet(englishUi() && apply ? QStringLiteral("font-size: 14px;")
                                                             : QStringLiteral("font-size: 16px;"));
}

bool LabelTemplete::storeApplied()
{
    HubInterface *hub = HubInterface::instance();
    SqLite *store = hub ? hub->store() : nullptr;
    // Both updates in one transaction: the type never ends with two applied
    // rows, nor with none; a template no longer in the store applies nothing.
    return store
           && store->execSqlValues(
               {{QStringLiteral("update labelTemplete set apply = 1 where id = ?"), {label.id}},
                {QStringLiteral("update labelTemplete set apply = 0 where apply = 1 and type = ? and id != ?"),
                 {label.type, label.id}}},
               SqLite::FirstChangesRow);
}

void LabelTemplete::setEmptyPage()
{
    ui->stackedWidget->setCurrentIndex(1);
}

void LabelTemplete::cacheForPrinting(const LabelPrint &applied)
{
    YaloSendInput *link = posLink();
    if (!link)
        return;
    if (applied.type == 0)
        link->setLabelTemplateType0(applied);
    else if (applied.type == 2)
        link->setLabelTemplateType2(applied);
}

void LabelTemplete::on_pushButton_apply_clicked()
{
    if (isApply()) {
        ui->pushButton_apply->setChecked(true);   // a click never un-applies
        return;
    }
    if (!storeApplied()) {
        ui->pushButton_apply->setChecked(false);
        new ReminderLabel(tr("保存失败"), window(), true, 1500, 0);
        return;
    }
    emit applySignal(this);
    setApply(true);
    cacheForPrinting(label);
}

void LabelTemplete::on_pushButton_edit_clicked()
{
    auto *editor = new LabelEdit;
    editor->loadLabel(label, false);
    connect(editor, &LabelEdit::saveSig, this, [this](LabelPrint &saved) { editorSaved(saved); });
    connect(editor, &LabelEdit::removeSig, this, [this] { emit removeSignal(isApply(), label.type); });
}

void LabelTemplete::editorSaved(const LabelPrint &saved)
{
    if (saved.type != label.type && saved.apply != 0) {
        if (YaloSendInput *link = posLink()) {
            if (label.type == 0)
                link->clearLabelTemplateType0();
            else if (label.type == 2)
                link->clearLabelTemplateType2();
        }
        emit removeSignal(isApply(), label.type);
        return;
    }
    setLabelPrint(saved, false);
    if (saved.apply != 0)
        cacheForPrinting(saved);
    emit reloadSignal();
}

void LabelTemplete::on_pushButton_change_clicked()
{
    auto *chooser = new LabelSelection(labelType, nullptr);
    connect(chooser, &LabelSelection::applySignal, this, &LabelTemplete::reloadSignal);
    connect(chooser, &LabelSelection::removeApplySignal, this, &LabelTemplete::removeApplySignal);
}

bool LabelTemplete::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonRelease:
        if (mode == 1 && ui->stackedWidget->currentIndex() == 1)
            emit selectTempSignal();
        else if (mode == 2)
            emit addTempSignal();
        return true;
    case QEvent::Show:
        if (mode == 1 && ui->stackedWidget->currentIndex() == 0)
            showScaledPreview();
        shown = true;
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

void LabelTemplete::retranslateUi()
{
    ui->retranslateUi(this);
}

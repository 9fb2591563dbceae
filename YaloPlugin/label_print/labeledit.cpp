#include "labeledit.h"
#include "ui_labeledit.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QImage>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QSpacerItem>

#include "barcodeoutput.h"
#include "fullscreen.h"
#include "hubinterface.h"
#include "labelpixmapitem.h"
#include "labeltemplatefile.h"
#include "labeltemplatestore.h"
#include "labeltemplateupload.h"
#include "labeltextitem.h"
#include "priceinfo.h"
#include "reminderlabel.h"
#include "rulerwidget.h"
#include "safefilename.h"
#include "seennotice.h"
#include "sqlite.h"
#include "utils.h"
#include "yalolabelprinter.h"
#include "yalomessagebox.h"

namespace {

const QString fallbackBarcode = QStringLiteral("2210001005159");

} // namespace

LabelEdit::LabelEdit(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::LabelEdit)
    , scene(new QGraphicsScene)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowState(windowState() | Qt::WindowFullScreen);
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (!screens.isEmpty())
        setFixedWidth(screens.first()->availableGeometry().width());

    ui->widget_rurle_y->setVertical(true);

    toolGroup = new QButtonGroup(this);
    toolGroup->setExclusive(true);
    toolGroup->addButton(ui->toolButton_base, 0);
    toolGroup->addButton(ui->toolButton_data, 1);
    toolGroup->addButton(ui->toolButton_element, 2);
    toolGroup->addButton(ui->toolButton_property, 3);
    connect(toolGroup, &QButtonGroup::idClicked, this, &LabelEdit::tool_pushButton_clicked);

    view = new QGraphicsView(ui->widget_content);
    view->move(0, 0);
    view->setFixedSize(320, 240);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setStyleSheet(QStringLiteral("border: none;"));
    view->show();
    view->raise();
    scene->setSceneRect(0, 0, view->width(), view->height());
    view->setScene(scene);

    ui->lineEdit_width->setText(QStringLiteral("40"));
    ui->lineEdit_height->setText(QStringLiteral("30"));
    ui->lineEdit_name->setText(QString());
    ui->lineEdit_offset_X->setText(QStringLiteral("0"));
    ui->lineEdit_offset_Y->setText(QStringLiteral("0"));
    on_lineEdit_offset_X_textChanged(ui->lineEdit_offset_X->text());
    on_lineEdit_offset_Y_textChanged(ui->lineEdit_offset_Y->text());

    const QList<QPushButton *> parts = {ui->pushButton_part_1, ui->pushButton_part_2, ui->pushButton_part_3,
                                        ui->pushButton_part_4, ui->pushButton_part_5, ui->pushButton_part_6,
                                        ui->pushButton_part_7, ui->pushButton_part_8};
    for (QPushButton *button : parts)
        connect(button, &QPushButton::clicked, this, &LabelEdit::pushButton_part_clicked);

    sampleBarcode = makeSampleBarcode();

    ui->pushButton_delete->hide();
    ui->stackedWidget->setCurrentIndex(0);
    label.apply = 0;
    ready = true;
    upload = new LabelTemplateUpload;
    const QPointer<LabelEdit> self(this);
    connect(upload, &LabelTemplateUpload::finished, upload, [self](bool ok, const QString &message) {
        if (self)
            self->uploadFinished(ok, message);
        else
            showNotice(nullptr, message);
    });
    FullScreen::show(this);

    if (ui->stackedWidget->height() <= 299) {
        ui->horizontalLayout_10->setStretch(0, 3);
        ui->horizontalLayout_10->setStretch(1, 7);
        ui->gridLayout_3->addWidget(ui->widget_offset_X, 1, 0);
        ui->gridLayout_3->addWidget(ui->widget_offset_Y, 1, 1);
        ui->gridLayout_3->addWidget(ui->widget_type, 1, 2);
        ui->horizontalSpacer->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
        for (QWidget *edit : {static_cast<QWidget *>(ui->lineEdit_width), static_cast<QWidget *>(ui->lineEdit_height),
                              static_cast<QWidget *>(ui->lineEdit_offset_X), static_cast<QWidget *>(ui->lineEdit_offset_Y)})
            edit->setMaximumWidth(500);
    }
    ui->pushButton_count->hide();
    ui->pushButton_price_count->hide();
}

LabelEdit::~LabelEdit()
{
    if (uploading)
        connect(upload, &LabelTemplateUpload::finished, upload, &QObject::deleteLater);
    else
        delete upload;
    delete scene;
    delete ui;
}

QString LabelEdit::makeSampleBarcode()
{
    PriceInfo sample;
    sample.code = QStringLiteral("11111111111");
    sample.groupId = -1;
    sample.isPiece = true;
    sample.count = 2;
    sample.price = 1.11;
    sample.discount = 1.0;
    sample.ratio = 1.0;
    sample.amountText = QStringLiteral("2.22");
    sample.quantityText = QStringLiteral("2");
    sample.totalText = QStringLiteral("2.22");
    QString text = getInputStr(sample, 3.33, 1.0);
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    // A refused sample (empty) cannot be drawn either.
    if (text.contains(QLatin1String("nan")) || text.isEmpty())
        return fallbackBarcode;
    return text;
}

void LabelEdit::notice(const QString &text)
{
    new ReminderLabel(text, this, false, 1500);
}

void LabelEdit::tool_pushButton_clicked(int index)
{
    if (index == 3 && ui->listWidget_element->count() == 0) {
        ui->toolButton_base->click();
        notice(tr("请添加标签元素"));
        return;
    }
    ui->stackedWidget->setCurrentIndex(index);
}

void LabelEdit::pushButton_part_clicked()
{
    QWidget *focus = QApplication::focusWidget();
    QString name = focus ? focus->objectName() : QString();
    // A click that did not move the focus (no focus on a window that is not
    // active) still names its button.
    if (!name.startsWith(QLatin1String("pushButton_part_")) && sender())
        name = sender()->objectName();
    const QStringList parts = name.split(QLatin1Char('_'));
    if (parts.size() < 3)
        return;
    const int number = parts.at(2).toInt();
    if (number < 1 || number > 8)
        return;
    addFieldText(20 + number);
}

void LabelEdit::resizeCanvas(int widthDots, int heightDots)
{
    view->setFixedSize(widthDots, heightDots);
    scene->setSceneRect(0, 0, view->width(), view->height());
}

void LabelEdit::on_lineEdit_name_textChanged(const QString &arg1)
{
    label.name = arg1;
}

void LabelEdit::on_lineEdit_width_textChanged(const QString &arg1)
{
    if (!ready)
        return;
    const int w = arg1.toInt();
    if (w >= 1 && w <= 150)
        resizeCanvas(w * 8, view->height());
}

void LabelEdit::on_lineEdit_height_textChanged(const QString &arg1)
{
    if (!ready)
        return;
    const int h = arg1.toInt();
    if (h >= 1 && h <= 100)
        resizeCanvas(view->width(), h * 8);
}

void LabelEdit::on_lineEdit_offset_X_textChanged(const QString &arg1)
{
    label.offsetX = arg1.toInt();
}

void LabelEdit::on_lineEdit_offset_Y_textChanged(const QString &arg1)
{
    label.offsetY = arg1.toInt();
}

void LabelEdit::on_comboBox_label_type_currentIndexChanged(int index)
{
    label.type = index == 1 ? 2 : index;
}

void LabelEdit::addFieldText(int row)
{
    addTextItem(new LabelTextItem(row));
}

void LabelEdit::on_pushButton_text_clicked() { addFieldText(0); }
void LabelEdit::on_pushButton_name_clicked() { addFieldText(1); }
void LabelEdit::on_pushButton_code_clicked() { addFieldText(2); }

void LabelEdit::on_pushButton_barcode_text_clicked()
{
    auto *item = new LabelTextItem(3);
    item->setText(sampleBarcode);
    addTextItem(item);
}

void LabelEdit::on_pushButton_print_datetime_clicked() { addFieldText(4); }
void LabelEdit::on_pushButton_date_clicked() { addFieldText(5); }
void LabelEdit::on_pushButton_time_clicked() { addFieldText(6); }
void LabelEdit::on_pushButton_price_clicked() { addFieldText(7); }
void LabelEdit::on_pushButton_weight_clicked() { addFieldText(8); }
void LabelEdit::on_pushButton_peel_weight_clicked() { addFieldText(9); }
void LabelEdit::on_pushButton_amount_clicked() { addFieldText(10); }
void LabelEdit::on_pushButton_unit_clicked() { addFieldText(11); }
void LabelEdit::on_pushButton_shelf_life_clicked() { addFieldText(12); }
void LabelEdit::on_pushButton_period_clicked() { addFieldText(13); }
void LabelEdit::on_pushButton_store_name_clicked() { addFieldText(14); }
void LabelEdit::on_pushButton_plu_clicked() { addFieldText(15); }
void LabelEdit::on_pushButton_count_clicked() { addFieldText(16); }
void LabelEdit::on_pushButton_price_count_clicked() { addFieldText(17); }
void LabelEdit::on_pushButton_scale_no_clicked() { addFieldText(18); }
void LabelEdit::on_pushButton_original_price_clicked() { addFieldText(19); }
void LabelEdit::on_pushButton_original_amount_clicked() { addFieldText(20); }

void LabelEdit::on_pushButton_barcode_clicked()
{
    addPixmapItem(new LabelPixmapItem(sampleBarcode));
}

void LabelEdit::on_pushButton_qrcode_clicked()
{
    auto *item = new LabelPixmapItem(sampleBarcode);
    item->setBarcodeKind(2);
    addPixmapItem(item);
}

void LabelEdit::addTextItem(LabelTextItem *item)
{
    scene->clearSelection();
    scene->addItem(item);
    textItems.append(item);
    currentTextItem = item;
    currentTextIndex = textItems.size() - 1;
    item->setOrder(currentTextIndex);
    const int row = pixmapItems.size() + currentTextIndex;
    ui->listWidget_element->insertItem(row, item->toPlainText());
    ui->listWidget_element->setCurrentRow(row);
    item->setSelected(true);
    showItemProperties(item->getItem());
    connect(item, &LabelTextItem::clickedSig, this, &LabelEdit::textItemClicked);
}

void LabelEdit::addPixmapItem(LabelPixmapItem *item)
{
    scene->clearSelection();
    scene->addItem(item);
    pixmapItems.append(item);
    currentPixmapItem = item;
    currentPixmapIndex = pixmapItems.size() - 1;
    item->setOrder(currentPixmapIndex);
    const QString caption = item->getBarcodeType() == QRCode ? tr("二维码-%1") : tr("条码-%1");
    ui->listWidget_element->insertItem(currentPixmapIndex, caption.arg(currentPixmapIndex + 1));
    ui->listWidget_element->setCurrentRow(currentPixmapIndex);
    item->setSelected(true);
    showItemProperties(item->getItem());
    connect(item, &LabelPixmapItem::clickedSig, this, &LabelEdit::pixmapItemClicked);
}

void LabelEdit::textItemClicked(int order)
{
    if (order < 0 || order >= textItems.size())
        return;
    for (LabelPixmapItem *item : qAsConst(pixmapItems))
        item->setZValue(0);
    for (LabelTextItem *item : qAsConst(textItems))
        item->setZValue(0);
    currentTextIndex = order;
    currentTextItem = textItems.at(order);
    currentTextItem->setZValue(1);
    ui->listWidget_element->setCurrentRow(pixmapItems.size() + order);
    showItemProperties(currentTextItem->getItem());
}

void LabelEdit::pixmapItemClicked(int order)
{
    if (order < 0 || order >= pixmapItems.size())
        return;
    for (LabelPixmapItem *item : qAsConst(pixmapItems))
        item->setZValue(0);
    for (LabelTextItem *item : qAsConst(textItems))
        item->setZValue(0);
    currentPixmapIndex = order;
    currentPixmapItem = pixmapItems.at(order);
    currentPixmapItem->setZValue(1);
    ui->listWidget_element->setCurrentRow(order);
    showItemProperties(currentPixmapItem->getItem());
}

void LabelEdit::on_listWidget_element_itemClicked(QListWidgetItem *)
{
    if (ui->stackedWidget->currentIndex() != 2)
        return;
    scene->clearSelection();
    const int row = ui->listWidget_element->currentRow();
    const int barcodes = pixmapItems.size();
    if (row < 0)
        return;
    if (row < barcodes) {
        currentPixmapIndex = row;
        currentPixmapItem = pixmapItems.at(row);
        currentPixmapItem->setSelected(true);
        showItemProperties(currentPixmapItem->getItem());
    } else if (row - barcodes < textItems.size()) {
        currentTextIndex = row - barcodes;
        currentTextItem = textItems.at(currentTextIndex);
        currentTextItem->setSelected(true);
        showItemProperties(currentTextItem->getItem());
    }
}

void LabelEdit::removeCurrentText()
{
    if (!currentTextItem)
        return;
    const int index = textItems.indexOf(currentTextItem);
    textItems.removeAt(index);
    delete currentTextItem;
    currentTextItem = nullptr;
    delete ui->listWidget_element->takeItem(pixmapItems.size() + index);
    for (int i = 0; i < textItems.size(); ++i)
        textItems.at(i)->setOrder(i);
    currentTextIndex = -1;
}

void LabelEdit::removeCurrentPixmap()
{
    if (!currentPixmapItem)
        return;
    const int index = pixmapItems.indexOf(currentPixmapItem);
    pixmapItems.removeAt(index);
    delete currentPixmapItem;
    currentPixmapItem = nullptr;
    delete ui->listWidget_element->takeItem(index);
    for (int i = 0; i < pixmapItems.size(); ++i)
        pixmapItems.at(i)->setOrder(i);
    currentPixmapIndex = -1;
}

void LabelEdit::selectLastElement()
{
    if (ui->listWidget_element->count() == 0) {
        ui->stackedWidget->setCurrentIndex(0);
        ui->toolButton_base->click();
        return;
    }
    scene->clearSelection();
    if (!textItems.isEmpty()) {
        currentTextIndex = textItems.size() - 1;
        currentTextItem = textItems.last();
        currentTextItem->setSelected(true);
        ui->listWidget_element->setCurrentRow(pixmapItems.size() + currentTextIndex);
        showItemProperties(currentTextItem->getItem());
    } else {
        currentPixmapIndex = pixmapItems.size() - 1;
        currentPixmapItem = pixmapItems.last();
        currentPixmapItem->setSelected(true);
        ui->listWidget_element->setCurrentRow(currentPixmapIndex);
        showItemProperties(currentPixmapItem->getItem());
    }
}

void LabelEdit::on_pushButton_item_remove_clicked()
{
    if (currentIsText)
        removeCurrentText();
    else
        removeCurrentPixmap();
    selectLastElement();
}

void LabelEdit::on_comboBox_type_currentIndexChanged(int index)
{
    if (!ready || !currentIsText || !currentTextItem)
        return;
    removeCurrentText();
    addFieldText(index);
}

void LabelEdit::on_comboBox_feild_currentIndexChanged(int index)
{
    if (!ready || !currentIsText || !currentTextItem || index < 0)
        return;
    removeCurrentText();
    addFieldText(index + 1);
}

void LabelEdit::showItemProperties(LabelPrintItem record)
{
    ready = false;
    ui->stackedWidget->setCurrentIndex(3);
    ui->toolButton_property->setChecked(true);
    ui->comboBox_type->setCurrentIndex(1);
    ui->label_item_width->show();
    ui->lineEdit_item_width->show();

    auto showRow = [](QWidget *labelWidget, QWidget *field, bool on) {
        labelWidget->setVisible(on);
        field->setVisible(on);
    };
    if (record.type == QLatin1String("txt")) {
        currentIsText = true;
        showRow(ui->label_hri, ui->comboBox_hri, false);
        showRow(ui->label_item_scale, ui->widget_item_scale, false);
        showRow(ui->label_barcode, ui->comboBox_barcode, false);
        showRow(ui->label_check_bit, ui->pushButton_check_bit, false);
        showRow(ui->label_item_height, ui->lineEdit_item_height, false);
        showRow(ui->label_type, ui->comboBox_type, true);
        showRow(ui->label_value, ui->lineEdit_value, true);
        showRow(ui->label_feild, ui->comboBox_feild, true);
        showRow(ui->label_fontSize, ui->comboBox_fontSize, true);
        if (!record.field.isEmpty()) {
            ui->comboBox_type->setCurrentIndex(1);
            if (currentTextItem)
                ui->comboBox_feild->setCurrentIndex(currentTextItem->getFieldIndex() - 1);
            const bool unit = record.field == QLatin1String("cz") || record.field == QLatin1String("lsj")
                              || record.field == QLatin1String("zj");
            showRow(ui->label_enable, ui->pushButton_show_unit, unit);
            if (unit)
                ui->pushButton_show_unit->setChecked(record.enable != 0);
        } else {
            ui->comboBox_type->setCurrentIndex(0);
            showRow(ui->label_feild, ui->comboBox_feild, false);
            showRow(ui->label_enable, ui->pushButton_show_unit, false);
        }
        ui->lineEdit_value->setText(record.value);
        ui->lineEdit_item_height->setText(record.h_wrap != 0 ? QString() : QString::number(record.height / 8.0));
    } else if (record.type == QLatin1String("tm")) {
        currentIsText = false;
        showRow(ui->label_value, ui->lineEdit_value, false);
        showRow(ui->label_feild, ui->comboBox_feild, false);
        showRow(ui->label_type, ui->comboBox_type, false);
        showRow(ui->label_enable, ui->pushButton_show_unit, false);
        showRow(ui->label_check_bit, ui->pushButton_check_bit, false);
        showRow(ui->label_item_scale, ui->widget_item_scale, true);
        showRow(ui->label_barcode, ui->comboBox_barcode, true);
        ui->lineEdit_item_scale->setText(QString::number(record.scale, 'f', 3));
        ui->comboBox_barcode->setCurrentIndex(record.barcode_index);
        ui->lineEdit_item_height->setText(record.h_wrap != 0 ? QString()
                                                             : QString::number(record.barcode_height / 8.0));
        if (record.value == QLatin1String("qrcode")) {
            showRow(ui->label_hri, ui->comboBox_hri, false);
            showRow(ui->label_fontSize, ui->comboBox_fontSize, false);
            showRow(ui->label_item_height, ui->lineEdit_item_height, false);
        } else if (record.value == QLatin1String("barcode")) {
            showRow(ui->label_hri, ui->comboBox_hri, true);
            showRow(ui->label_fontSize, ui->comboBox_fontSize, true);
            showRow(ui->label_item_height, ui->lineEdit_item_height, true);
            ui->comboBox_hri->setCurrentIndex(record.hri);
        }
    }
    ui->lineEdit_item_x->setText(QString::number(record.x));
    ui->lineEdit_item_y->setText(QString::number(record.y));
    ui->comboBox_fontSize->setCurrentText(QString::number(record.font_size));
    ui->comboBox_item_rotate->setCurrentText(QString::number(record.rotate));
    ui->lineEdit_item_width->setText(record.w_wrap != 0 ? QString() : QString::number(record.width / 8.0));
    ready = true;
}

void LabelEdit::stepLineEdit(QWidget *edit, int step)
{
    auto *line = static_cast<QLineEdit *>(edit);
    line->setText(QString::number(line->text().toInt() + step));
}

void LabelEdit::on_pushButton_x_reduce_clicked() { stepLineEdit(ui->lineEdit_item_x, -1); }
void LabelEdit::on_pushButton_x_plus_clicked() { stepLineEdit(ui->lineEdit_item_x, 1); }
void LabelEdit::on_pushButton_y_reduce_clicked() { stepLineEdit(ui->lineEdit_item_y, -1); }
void LabelEdit::on_pushButton_y_plus_clicked() { stepLineEdit(ui->lineEdit_item_y, 1); }

void LabelEdit::on_lineEdit_item_x_textChanged(const QString &arg1)
{
    if (!ready || positionGuard)
        return;
    if (currentIsText ? !currentTextItem : !currentPixmapItem)
        return;
    positionGuard = true;
    int x = qMax(0, arg1.toInt());
    const int extent = currentIsText ? currentTextItem->getShowWidth() : currentPixmapItem->getShowWidth();
    if (x + extent > view->width())
        x = qMax(0, view->width() - extent);
    ui->lineEdit_item_x->setText(QString::number(x));
    if (currentIsText)
        currentTextItem->setItemX(x);
    else
        currentPixmapItem->setItemX(x);
    positionGuard = false;
}

void LabelEdit::on_lineEdit_item_y_textChanged(const QString &arg1)
{
    if (!ready || positionGuard)
        return;
    if (currentIsText ? !currentTextItem : !currentPixmapItem)
        return;
    positionGuard = true;
    int y = qMax(0, arg1.toInt());
    const int extent = currentIsText ? currentTextItem->getShowHeight() : currentPixmapItem->getShowHeight();
    if (y + extent > view->height())
        y = qMax(0, view->height() - extent);
    ui->lineEdit_item_y->setText(QString::number(y));
    if (currentIsText)
        currentTextItem->setItemY(y);
    else
        currentPixmapItem->setItemY(y);
    positionGuard = false;
}

void LabelEdit::on_lineEdit_item_width_textChanged(const QString &arg1)
{
    if (!ready)
        return;
    if (currentIsText ? !currentTextItem : !currentPixmapItem)
        return;
    int w = static_cast<int>(arg1.toDouble() * 8);
    const bool turned = ui->comboBox_item_rotate->currentIndex() % 2 == 1;
    const int limit = (turned ? ui->lineEdit_height->text().toInt() : ui->lineEdit_width->text().toInt()) * 8;
    const int p = turned ? ui->lineEdit_item_y->text().toInt() : ui->lineEdit_item_x->text().toInt();
    if (currentIsText && arg1.isEmpty()) {
        w = -1;
    } else if (limit < w + p) {
        w = limit - p;
        ready = false;
        ui->lineEdit_item_width->setText(QString::number(w / 8));
        ready = true;
    }
    if (currentIsText)
        currentTextItem->setItemWidth(w);
    else
        currentPixmapItem->setItemWidth(w);
    showCurrentCorner();
}

void LabelEdit::on_lineEdit_item_height_textChanged(const QString &arg1)
{
    if (!ready || currentIsText || !currentPixmapItem)
        return;
    int h = static_cast<int>(arg1.toDouble() * 8);
    const bool turned = ui->comboBox_item_rotate->currentIndex() % 2 == 1;
    const int limit = (turned ? ui->lineEdit_width->text().toInt() : ui->lineEdit_height->text().toInt()) * 8;
    const int p = turned ? ui->lineEdit_item_x->text().toInt() : ui->lineEdit_item_y->text().toInt();
    if (limit < h + p) {
        h = limit - p;
        ready = false;
        ui->lineEdit_item_height->setText(QString::number(h / 8));
        ready = true;
    }
    currentPixmapItem->setItemHeight(h);
    showCurrentCorner();
}

void LabelEdit::on_lineEdit_value_textChanged(const QString &arg1)
{
    if (!ready || !currentTextItem)
        return;
    currentTextItem->setText(arg1);
    if (QListWidgetItem *row = ui->listWidget_element->item(pixmapItems.size() + currentTextItem->getOrder()))
        row->setText(arg1);
}

void LabelEdit::on_comboBox_fontSize_currentIndexChanged(const QString &arg1)
{
    if (!ready)
        return;
    if (currentIsText && currentTextItem)
        currentTextItem->setFontSize(arg1.toInt());
    else if (!currentIsText && currentPixmapItem)
        currentPixmapItem->setFontSize(arg1.toInt());
    showCurrentCorner();
}

void LabelEdit::on_comboBox_item_rotate_currentIndexChanged(const QString &arg1)
{
    if (!ready)
        return;
    if (currentIsText && currentTextItem)
        currentTextItem->setItemRotation(arg1.toInt());
    else if (!currentIsText && currentPixmapItem)
        currentPixmapItem->setItemRotation(arg1.toInt());
    showCurrentCorner();
}

void LabelEdit::showCurrentCorner()
{
    if (currentIsText ? !currentTextItem : !currentPixmapItem)
        return;
    // An element turned or grown past the label's edge is held inside it.
    const LabelPrintItem record = currentIsText ? currentTextItem->getItem() : currentPixmapItem->getItem();
    positionGuard = true;
    ui->lineEdit_item_x->setText(QString::number(record.x));
    ui->lineEdit_item_y->setText(QString::number(record.y));
    positionGuard = false;
}

void LabelEdit::on_comboBox_barcode_currentIndexChanged(int index)
{
    if (!ready || !currentPixmapItem)
        return;
    if (index == 1 && sampleBarcode.size() != 12 && sampleBarcode.size() != 13) {
        ready = false;
        ui->comboBox_barcode->setCurrentIndex(currentPixmapItem->getItem().barcode_index);
        ready = true;
        notice(tr("条码格式不支持该类型"));
        return;
    }
    currentPixmapItem->setBarcodeKind(index);
    showItemProperties(currentPixmapItem->getItem());
}

void LabelEdit::on_comboBox_hri_currentIndexChanged(int index)
{
    if (ready && currentPixmapItem)
        currentPixmapItem->setHri(index);
}

void LabelEdit::on_pushButton_check_bit_clicked()
{
    if (ready && currentPixmapItem)
        currentPixmapItem->setEnable(ui->pushButton_check_bit->isChecked());
}

void LabelEdit::on_pushButton_show_unit_clicked()
{
    if (ready && currentTextItem)
        currentTextItem->setShowUnit(ui->pushButton_show_unit->isChecked());
}

void LabelEdit::on_pushButton_scale_reduce_clicked()
{
    if (ready && currentPixmapItem)
        ui->lineEdit_item_scale->setText(currentPixmapItem->changeScale(false));
}

void LabelEdit::on_pushButton_scale_plus_clicked()
{
    if (ready && currentPixmapItem)
        ui->lineEdit_item_scale->setText(currentPixmapItem->changeScale(true));
}

void LabelEdit::loadLabel(LabelPrint stored, bool isNew)
{
    label = stored;
    isStored = !isNew;
    loadedType = label.type;

    while (!textItems.isEmpty() || !pixmapItems.isEmpty()) {
        if (!textItems.isEmpty()) {
            currentTextItem = textItems.last();
            removeCurrentText();
        } else {
            currentPixmapItem = pixmapItems.last();
            removeCurrentPixmap();
        }
    }
    resizeCanvas(label.width * 8, label.height * 8);

    ui->lineEdit_width->setText(QString::number(label.width));
    ui->lineEdit_height->setText(QString::number(label.height));
    ui->lineEdit_name->setText(label.name);
    ui->lineEdit_offset_X->setText(QString::number(label.offsetX));
    ui->lineEdit_offset_Y->setText(QString::number(label.offsetY));
    ui->comboBox_rotate->setCurrentText(QString::number(label.rotate));
    ui->comboBox_label_type->setCurrentIndex(label.type == 2 ? 1 : label.type);
    // The boxes' slots copied the texts back; the stored record holds.
    label.type = stored.type;

    for (const LabelPrintItem &item : qAsConst(stored.items)) {
        if (item.type == QLatin1String("txt"))
            addTextItem(new LabelTextItem(item));
        else if (item.type == QLatin1String("tm"))
            addPixmapItem(new LabelPixmapItem(sampleBarcode, item));
    }

    scene->clearSelection();
    if (!pixmapItems.isEmpty()) {
        pixmapItems.first()->emitClicked();
        pixmapItems.first()->setSelected(true);
    } else if (!textItems.isEmpty()) {
        textItems.first()->emitClicked();
        textItems.first()->setSelected(true);
    }
    ui->pushButton_delete->setVisible(isStored);
}

bool LabelEdit::checkLabelInput()
{
    if (ui->lineEdit_name->text().isEmpty()) {
        notice(tr("标签名称不能为空"));
        return false;
    }
    if (ui->lineEdit_width->text().isEmpty()) {
        notice(tr("标签宽度不能为空"));
        return false;
    }
    if (ui->lineEdit_height->text().isEmpty()) {
        notice(tr("标签高度不能为空"));
        return false;
    }
    return true;
}

LabelPrint LabelEdit::buildLabelRecord(RecordKind kind) const
{
    LabelPrint record;
    if (kind == RecordKind::TestPrint) {
        // The test label carries the barcode the canvas shows.
        record.barcode = sampleBarcode;
    } else {
        HubInterface *hub = HubInterface::instance();
        record = label;
        record.name = ui->lineEdit_name->text();
        record.size = QStringLiteral("%1 * %2").arg(ui->lineEdit_width->text(), ui->lineEdit_height->text());
        const int typeIndex = ui->comboBox_label_type->currentIndex();
        record.type = typeIndex == 1 ? 2 : typeIndex;
        record.barcode = sampleBarcode;
        record.isPublic = kind == RecordKind::Save && label.isPublic == 1 ? 1 : 0;
        record.device_id = readSetting(QStringLiteral("system_set"), QStringLiteral("deviceId"));
        record.language = !hub || hub->isChinese() ? 1 : 3;
    }
    record.width = ui->lineEdit_width->text().toInt();
    record.height = ui->lineEdit_height->text().toInt();
    record.offsetX = ui->lineEdit_offset_X->text().toInt();
    record.offsetY = ui->lineEdit_offset_Y->text().toInt();
    record.rotate = ui->comboBox_rotate->currentText().toInt();
    record.items.clear();
    for (LabelTextItem *item : textItems)
        record.items.append(item->getItem());
    for (LabelPixmapItem *item : pixmapItems)
        record.items.append(item->getItem());
    return record;
}

QImage LabelEdit::grabCanvas()
{
    scene->clearSelection();
    return view->grab().toImage();
}

void LabelEdit::on_pushButton_test_clicked()
{
    HubInterface *hub = HubInterface::instance();
    YaloLabelPrinter *printer = hub ? hub->labelPrinter() : nullptr;
    // The clerk prints a test label to learn whether it prints: a failure says so and why.
    SqLite *store = hubStore();
    const bool chosen = printer
        && (!store
            || !store->selectKeyValues({QStringLiteral("printerName")}, QStringLiteral("v"),
                                       QStringLiteral("k = 'print_set'"), QStringLiteral("db"))
                    .value(0)
                    .isEmpty());
    if (!chosen) {
        notice(tr("标签打印失败：未选择打印机"));
        return;
    }
    if (!printer->printLabel(buildLabelRecord(RecordKind::TestPrint)))
        notice(tr("标签打印失败：打印机未连接或拒绝了打印任务"));
}

void LabelEdit::on_pushButton_exit_clicked()
{
    close();
}

void LabelEdit::on_pushButton_save_clicked()
{
    if (!checkLabelInput())
        return;
    if (textItems.isEmpty() && pixmapItems.isEmpty()) {
        notice(tr("请添加标签元素"));
        return;
    }
    const QImage preview = grabCanvas();
    LabelPrint record = buildLabelRecord(RecordKind::Save);
    const LabelTemplateStore::SaveResult result = LabelTemplateStore::save(record, isStored, loadedType, preview);
    if (result != LabelTemplateStore::SaveResult::Saved) {
        // A taken name keeps what was filled in; a refused save changes nothing.
        if (result == LabelTemplateStore::SaveResult::NameTaken)
            label = record;
        notice(LabelTemplateStore::notice(result));
        return;
    }
    label = record;
    isStored = true;
    loadedType = label.type;   // the stored row now has this type
    ui->pushButton_delete->show();
    emit saveSig(label);
    notice(LabelTemplateStore::notice(result));
}

void LabelEdit::on_pushButton_delete_clicked()
{
    auto *box = new YaloMessageBox(tr("确认删除此标签模板？"), 3, 0,
                                   QCoreApplication::translate("YaloMessageBox", "提示"));
    connect(box, &YaloMessageBox::enterSig, this, &LabelEdit::deleteConfirmed);
}

void LabelEdit::deleteConfirmed()
{
    // The row as stored: a type chosen on the form but not saved does not
    // decide which print cache is forgotten.
    LabelPrint stored = label;
    stored.type = loadedType;
    if (!LabelTemplateStore::remove(stored)) {
        notice(tr("删除失败"));
        return;
    }
    emit removeSig();
    close();
}

void LabelEdit::on_pushButton_output_clicked()
{
    const QString proposed = safeFileName(ui->lineEdit_name->text());
    const QString path = QFileDialog::getSaveFileName(this, tr("导出标签模板"), QStringLiteral("%1.txt").arg(proposed),
                                                      QStringLiteral("Text files (*.txt)"));
    if (path.isEmpty())
        return;
    label = buildLabelRecord(RecordKind::Export);
    if (!LabelTemplateFile::write(path, label)) {
        notice(tr("文件创建失败"));
        return;
    }
    notice(tr("导出成功"));
}

void LabelEdit::on_pushButton_input_clicked()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("导入标签模板"), QString(),
                                                      QStringLiteral("Text files (*.txt)"));
    if (path.isEmpty())
        return;
    LabelPrint imported;
    switch (LabelTemplateFile::read(path, imported)) {
    case LabelTemplateFile::ReadResult::NotOpened:
        notice(tr("文件打开失败"));
        return;
    case LabelTemplateFile::ReadResult::NotJson:
    case LabelTemplateFile::ReadResult::NotTemplate:
        notice(tr("导入失败"));
        return;
    case LabelTemplateFile::ReadResult::Read:
        break;
    }
    // A document without a usable size gets the size of a new template.
    if (imported.width <= 0)
        imported.width = 40;
    if (imported.height <= 0)
        imported.height = 30;
    loadLabel(imported, true);
    notice(tr("导入成功"));
}

void LabelEdit::on_pushButton_upload_clicked()
{
    if (!checkLabelInput())
        return;
    auto *box = new YaloMessageBox(tr("是否上传模板？"), 3, 0, QCoreApplication::translate("YaloMessageBox", "提示"));
    connect(box, &YaloMessageBox::enterSig, this, &LabelEdit::requestUploadToken);
}

void LabelEdit::requestUploadToken()
{
    // The template as the canvas shows it now, with its picture.
    const LabelPrint record = buildLabelRecord(RecordKind::Export);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    grabCanvas().save(&buffer, "PNG");
    HubInterface *hub = HubInterface::instance();
    uploading = true;
    upload->start(record, QString::fromLatin1(png.toBase64()), record.device_id, !hub || hub->isChinese());
}

void LabelEdit::uploadFinished(bool, const QString &message)
{
    uploading = false;
    // The editor may be closing by now.
    showNotice(this, message);
}

// The label page of the settings window: the label printer and its
// settings, the shared and own template lists, the two active template
// cards and the download of the shared templates.

#include "settingwidget.h"
#include "ui_settingwidget.h"

#include <QCoreApplication>
#include <QDebug>
#include <QScrollBar>
#include <QTimer>

#include "hubinterface.h"
#include "labeledit.h"
#include "labelselection.h"
#include "labeltemplategrid.h"
#include "labeltemplates.h"
#include "labeltemplatestore.h"
#include "labeltemplete.h"
#include "paragraphwidget.h"
#include "reminderlabel.h"
#include "seennotice.h"
#include "sendinput.h"
#include "sharedtemplatedownload.h"
#include "sqlite.h"
#include "utils.h"
#include "waiting.h"
#include "windowcover.h"
#include "yalolabelprinter.h"
#include "yalomessagebox.h"

namespace {

// Runs the label page of the settings window. The printer combo boxes mirror the 'print_set' row,
// and each change is stored there before the printer is told. Two LabelTemplateGrid lists, shared
// rows and own rows, are filled from the labelTemplete table and narrowed by their search bars.
// The two active cards and the send-input link follow whichever rows have apply set.
// connectLabelPage must run first, because the list methods return early while the grids are null.
// pageReady stops the printer handlers from writing back while boxes are refilled, and listLoading
// stops searches while a list rebuilds.
const QString printSet = QStringLiteral("k = 'print_set'");
// The shared tab lists public = 1 rows other than type 1 and language 2; the own tab lists every
// public = 0 row.
const QString sharedBase = QStringLiteral("public = 1 and type <> 1 and language <> 2");
const QString ownBase = QStringLiteral("public = 0");

// Every accessor below gives null when there is no hub, so callers check the returned pointer, not
// the hub.
HubInterface *hub()
{
    return HubInterface::instance();
}

YaloLabelPrinter *labelPrinter()
{
    return hub() ? hub()->labelPrinter() : nullptr;
}

YaloSendInput *posLink()
{
    return hub() ? hub()->sendInput() : nullptr;
}

SqLite *labelStore()
{
    return hub() ? hub()->store() : nullptr;
}

void labelToast(QWidget *over, const QString &text)
{
    // The pointer is dropped here, so nothing in this file deletes the toast.
    new ReminderLabel(text, over, false, 1500, 0);
}

// Fills a list and makes `index` current (0 when out of range).
void fillList(QComboBox *box, const QStringList &items, int index)
{
    box->clear();
    box->addItems(items);
    // Example: a stored index of 5 against a four-item list falls back to 0, as does -1.
    box->setCurrentIndex(index >= 0 && index < items.size() ? index : 0);
}

} // namespace

// ---- printer ----

void SettingWidget::connectLabelPage()
{
    // The grids double as the "already wired" mark, so a second call does not duplicate every
    // connection below.
    if (publicLabelGrid)
        return;
    publicLabelGrid = new LabelTemplateGrid(ui->widget_public_label, ui->scrollAreaWidget_public_label,
                                            ui->scrollArea_public_label, false, this);
    privateLabelGrid = new LabelTemplateGrid(ui->widget_private_label, ui->scrollAreaWidget_private_label,
                                             ui->scrollArea_private_label, true, this);
    for (LabelTemplateGrid *grid : {publicLabelGrid, privateLabelGrid}) {
        // Grids create their cards lazily, so each card's signals are connected as it appears
        // rather than once up front.
        connect(grid, &LabelTemplateGrid::cardCreated, this, [this](LabelTemplete *card) {
            connect(card, &LabelTemplete::removeSignal, this, &SettingWidget::removeTempleteSlot);
            connect(card, &LabelTemplete::applySignal, this, &SettingWidget::applyTempleteSlot);
        });
    }
    // Only the own-tab grid, built with true, is wired for its add card; that card opens the
    // template editor.
    connect(privateLabelGrid, &LabelTemplateGrid::addCardCreated, this, [this](LabelTemplete *add) {
        connect(add, &LabelTemplete::addTempSignal, this, &SettingWidget::openTempleteEditor);
    });

    // Any filter box change or the search button requeries that tab. Typing in the search field
    // alone does not.
    for (QComboBox *box : {ui->comboBox_public_label_size, ui->comboBox_public_label_type,
                           ui->comboBox_public_label_language})
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &SettingWidget::searchPublicTemplete);
    connect(ui->pushButton_public_label_search, &QPushButton::clicked, this, &SettingWidget::searchPublicTemplete);
    for (QComboBox *box : {ui->comboBox_private_label_size, ui->comboBox_private_label_type,
                           ui->comboBox_private_label_language})
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &SettingWidget::searchPrivateTemplete);
    connect(ui->pushButton_private_label_search, &QPushButton::clicked, this, &SettingWidget::searchPrivateTemplete);
    // Scrolling lets each grid build more cards.
    connect(ui->scrollArea_public_label->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &SettingWidget::publicTempleteScrolled);
    connect(ui->scrollArea_private_label->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &SettingWidget::privateTempleteScrolled);

    // The two top cards open a template chooser, remove templates and clear what is applied.
    for (LabelTemplete *card : {ui->widget_single_label, ui->widget_price_label}) {
        connect(card, &LabelTemplete::selectTempSignal, this, &SettingWidget::selectLabelTemplete);
        connect(card, &LabelTemplete::removeSignal, this, &SettingWidget::removeTempleteSlot);
        connect(card, &LabelTemplete::removeApplySignal, this, &SettingWidget::removeApplySlot);
    }

    // The download is created once, and its Result goes to labelDownloadFinished as an int that is
    // cast back there.
    labelDownload = new SharedTemplateDownload(this);
    connect(labelDownload, &SharedTemplateDownload::finished, this,
            [this](SharedTemplateDownload::Result result, int total, const QString &message) {
                labelDownloadFinished(int(result), total, message);
            });
}

void SettingWidget::initLabelSetting()
{
    // The printer boxes are filled before anything else on the page is set.
    showStoredPrintSettings();

    // The two active cards.
    ui->widget_single_label->setLabelType(0);
    // Types 0 and 2 are the values that loadLabelTempletes and applyTempleteSlot route to the
    // single and price cards.
    ui->widget_price_label->setLabelType(2);
    // UniqueConnection keeps repeated calls from stacking reload connections.
    connect(ui->widget_single_label, &LabelTemplete::reloadSignal, this, &SettingWidget::reloadLabelTemplete,
            Qt::UniqueConnection);
    connect(ui->widget_price_label, &LabelTemplete::reloadSignal, this, &SettingWidget::reloadLabelTemplete,
            Qt::UniqueConnection);
    // This is the id that updatePublicTemplete hands to the shared download.
    deviceId = readSetting(QStringLiteral("system_set"), QStringLiteral("deviceId"));
}

void SettingWidget::showStoredPrintSettings()
{
    // The first interface language maps to 0 and any other to 1 for the printer's item lists.
    const int language = ui->comboBox_language->currentIndex() == 0 ? 0 : 1;
    YaloLabelPrinter *printer = labelPrinter();
    QStringList names;
    // The printer list is replaced only when the printer returns names; otherwise the box keeps
    // its items. Item 0 is always the "none" entry.
    if (printer && printer->getPrinterNameList(names)) {
        ui->comboBox_printer->clear();
        ui->comboBox_printer->addItem(tr("无"));
        ui->comboBox_printer->addItems(names);
    }
    QStringList stored;
    // The five values come back in key order (name, type, mode, speed, density) and are read below
    // by position. Missing values read as empty, which becomes 0.
    if (SqLite *db = labelStore())
        stored = db->selectKeyValues({QStringLiteral("printerName"), QStringLiteral("printerType"),
                                      QStringLiteral("printerMode"), QStringLiteral("printerSpeed"),
                                      QStringLiteral("printerDensity")},
                                     QStringLiteral("v"), printSet, QStringLiteral("db"));
    const QString name = stored.value(0);
    const int at = name.isEmpty() ? -1 : ui->comboBox_printer->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Both a missing name (findText gives -1) and a match on item 0 show the "none" entry.
    ui->comboBox_printer->setCurrentIndex(at > 0 ? at : 0);

    // Filling these boxes fires their index handlers, so callers that must not write back clear
    // pageReady first.
    QStringList items;
    if (printer) {
        printer->getPrinterTypeList(language, items);
        fillList(ui->comboBox_printer_type, items, stored.value(1).toInt());
        printer->getPrinterModeList(language, items);
        fillList(ui->comboBox_printer_command, items, stored.value(2).toInt());
        printer->getPrinterSpeedList(language, items);
        fillList(ui->comboBox_printer_speed, items, stored.value(3).toInt());
        printer->getPrinterDensityList(language, items);
        fillList(ui->comboBox_printer_density, items, stored.value(4).toInt());
    }
}

bool SettingWidget::writePrintSetting(const QString &key, const QString &value)
{
    return writePrintSettings({{key, value}});
}

bool SettingWidget::writePrintSettings(const QList<QPair<QString, QString>> &pairs)
{
    // On a refused write, the boxes are refilled from the store with pageReady off, so the refill
    // does not call the handlers and write again. The earlier flag is restored rather than set to
    // true, so a call during loading leaves loading intact.
    if (writeChoices(printSet, pairs))
        return true;
    // The printer keeps what the store has, and the lists show it again.
    const bool was = pageReady;
    pageReady = false;
    showStoredPrintSettings();
    pageReady = was;
    return false;
}

void SettingWidget::on_comboBox_printer_currentIndexChanged(const QString &text)
{
    if (!pageReady)
        return;
    // "无" (item 0) is stored as no printer, whatever the interface language.
    const bool none = ui->comboBox_printer->currentIndex() <= 0;
    // Store first: the device is touched only once the store has taken the name.
    if (!writePrintSetting(QStringLiteral("printerName"), none ? QString() : text))
        return;
    YaloLabelPrinter *printer = labelPrinter();
    if (!printer)
        return;
    // The current device is closed even when switching to none; it is reopened only for a real
    // printer name.
    printer->closePrinterDevice();
    // The choice stays stored; the person learns that labels will not print.
    if (!none && !printer->openPrinterDevice(text))
        labelToast(this, tr("打印机连接失败"));
}

void SettingWidget::on_comboBox_printer_type_currentIndexChanged(int index)
{
    // A -1 index comes from clear() emptying the box during a refill and is never stored.
    if (!pageReady || index < 0)
        return;
    // The value stays stored even if the printer then refuses it; the toast reports the refusal.
    if (!writePrintSetting(QStringLiteral("printerType"), QString::number(index)))
        return;
    YaloLabelPrinter *printer = labelPrinter();
    if (!printer || !printer->setPrinterType(index))
        labelToast(this, tr("设置失败"));
}

void SettingWidget::on_comboBox_printer_command_currentIndexChanged(int index)
{
    if (!pageReady || index < 0)
        return;
    if (!writePrintSetting(QStringLiteral("printerMode"), QString::number(index)))
        return;
    YaloLabelPrinter *printer = labelPrinter();
    // A refused mode leaves the speed and density lists as they were.
    if (!printer || !printer->setPrinterMode(index)) {
        labelToast(this, tr("设置失败"));
        return;
    }
    const int language = ui->comboBox_language->currentIndex() == 0 ? 0 : 1;
    QStringList speeds;
    QStringList densities;
    printer->getPrinterSpeedList(language, speeds);
    printer->getPrinterDensityList(language, densities);
    // The previous speed and density stay where the new mode's lists have
    // them, and are clamped to the last item otherwise, so that the lists,
    // the settings and the printer agree.
    const int speed = qBound(0, ui->comboBox_printer_speed->currentIndex(), qMax(0, speeds.size() - 1));
    const int density = qBound(0, ui->comboBox_printer_density->currentIndex(), qMax(0, densities.size() - 1));
    // pageReady is off so the refill does not reach the speed and density handlers, which would
    // store and set each value separately.
    const bool ready = pageReady;
    pageReady = false;
    fillList(ui->comboBox_printer_speed, speeds, speed);
    fillList(ui->comboBox_printer_density, densities, density);
    pageReady = ready;
    // Both or neither: the printer is set from the pair the store holds.
    if (!writePrintSettings({{QStringLiteral("printerSpeed"), QString::number(speed)},
                             {QStringLiteral("printerDensity"), QString::number(density)}}))
        return;
    const bool speedSet = printer->setPrinterSpeed(speed);
    const bool densitySet = printer->setPrinterDensity(density);
    if (!speedSet || !densitySet)
        labelToast(this, tr("设置失败"));
}

void SettingWidget::on_comboBox_printer_speed_currentIndexChanged(int index)
{
    if (!pageReady || index < 0)
        return;
    if (!writePrintSetting(QStringLiteral("printerSpeed"), QString::number(index)))
        return;
    YaloLabelPrinter *printer = labelPrinter();
    if (!printer || !printer->setPrinterSpeed(index))
        labelToast(this, tr("设置失败"));
}

void SettingWidget::on_comboBox_printer_density_currentIndexChanged(int index)
{
    if (!pageReady || index < 0)
        return;
    if (!writePrintSetting(QStringLiteral("printerDensity"), QString::number(index)))
        return;
    YaloLabelPrinter *printer = labelPrinter();
    if (!printer || !printer->setPrinterDensity(index))
        labelToast(this, tr("设置失败"));
}

void SettingWidget::on_pushButton_printer_test_clicked()
{
    if (ui->comboBox_printer->currentIndex() <= 0) {
        labelToast(this, tr("请选择打印机"));
        return;
    }
    YaloLabelPrinter *printer = labelPrinter();
    // The test uses the indices on screen, and a missing printer object counts as a failed
    // connection (-1). A result of 0 means the command was sent; any other value means the test
    // failed.
    const int result = printer ? printer->testPrinter(ui->comboBox_printer->currentText(),
                                                      ui->comboBox_printer_type->currentIndex(),
                                                      ui->comboBox_printer_command->currentIndex(),
                                                      ui->comboBox_printer_speed->currentIndex(),
                                                      ui->comboBox_printer_density->currentIndex())
                               : -1;
    if (result == 0)
        labelToast(this, tr("打印指令发送成功"));
    else if (result == -1)
        labelToast(this, tr("打印机连接失败"));
    else
        labelToast(this, tr("打印测试失败"));
}

// ---- template lists ----

void SettingWidget::loadLabelTempletes(const QString &where, QList<LabelPrint> &list, const QVariantList &binds)
{
    ::loadLabelTempletes(where, list, binds);
    // Rows arrive applied-first. An applied type 0 row goes to the single card and the link, and
    // type 2 goes to the price card and the link; other types are skipped. If two applied rows
    // share a type, the later one in the list wins.
    for (const LabelPrint &label : qAsConst(list)) {
        if (label.apply == 0)
            continue;
        if (label.type == 0) {
            ui->widget_single_label->setLabelPrint(label, true);
            if (YaloSendInput *link = posLink())
                link->setLabelTemplateType0(label);
        } else if (label.type == 2) {
            ui->widget_price_label->setLabelPrint(label, true);
            if (YaloSendInput *link = posLink())
                link->setLabelTemplateType2(label);
        }
    }
}

void SettingWidget::showLabelTempletes(bool isPublic)
{
    LabelTemplateGrid *grid = isPublic ? publicLabelGrid : privateLabelGrid;
    if (!grid)
        return;
    // listLoading is on so that refilling the size box, whose index change is wired to search,
    // does not requery mid-rebuild.
    listLoading = true;
    QWidget *content = isPublic ? ui->scrollAreaWidget_public_label : ui->scrollAreaWidget_private_label;
    // Height and scroll position are reset before the grid rebuilds, so the rebuild starts from
    // the top.
    content->setFixedHeight(0);
    (isPublic ? ui->scrollArea_public_label : ui->scrollArea_private_label)->verticalScrollBar()->setValue(0);
    QStringList sizes{tr("全部")};
    if (SqLite *db = labelStore()) {
        // Distinct sizes of this tab's rows, with public bound as 1 or 0. Empty sizes are skipped,
        // and the "all" entry stays at index 0.
        const SqlRows rows = db->selectSqlValue(QStringLiteral("size"), QStringLiteral("public = ? group by size"),
                                                QStringLiteral("labelTemplete"), {isPublic ? 1 : 0});
        for (const QList<QVariant> &row : rows) {
            if (!row.value(0).toString().isEmpty())
                sizes << row.value(0).toString();
        }
    }
    QComboBox *sizeList = isPublic ? ui->comboBox_public_label_size : ui->comboBox_private_label_size;
    sizeList->clear();
    sizeList->addItems(sizes);
    grid->rebuild();
    // An own tab with no templates still holds the add card, so the content height is set to that
    // card's height plus 15 to keep it visible.
    if (!isPublic && grid->templates().isEmpty() && ui->widget_private_label->count() > 0)
        content->setFixedHeight(ui->widget_private_label->widgetAt(0)->height() + 15);
    listLoading = false;
}

void SettingWidget::reloadLabelTemplete()
{
    if (!publicLabelGrid)
        return;
    QList<LabelPrint> list;
    // "apply desc, id desc" puts applied rows first, then the newest.
    loadLabelTempletes(sharedBase + QStringLiteral(" order by apply desc, id desc"), list);
    publicLabelGrid->setTemplates(list);
    loadLabelTempletes(ownBase + QStringLiteral(" order by apply desc, id desc"), list);
    privateLabelGrid->setTemplates(list);
    showLabelTempletes(true);
    showLabelTempletes(false);
}

void SettingWidget::reloadPrivateTempletes()
{
    if (!privateLabelGrid)
        return;
    QList<LabelPrint> list;
    loadLabelTempletes(ownBase + QStringLiteral(" order by apply desc, id desc"), list);
    privateLabelGrid->setTemplates(list);
    showLabelTempletes(false);
}

void SettingWidget::searchLabelTempletes(bool isPublic)
{
    LabelTemplateGrid *grid = isPublic ? publicLabelGrid : privateLabelGrid;
    // listLoading being set means showLabelTempletes is refilling the size box, whose index change
    // lands here.
    if (listLoading || !grid)
        return;
    QComboBox *sizes = isPublic ? ui->comboBox_public_label_size : ui->comboBox_private_label_size;
    QComboBox *types = isPublic ? ui->comboBox_public_label_type : ui->comboBox_private_label_type;
    QComboBox *languages = isPublic ? ui->comboBox_public_label_language : ui->comboBox_private_label_language;
    QLineEdit *text = isPublic ? ui->lineEdit_public_label_search : ui->lineEdit_private_label_search;
    const LabelTemplateFilter filter = LabelTemplateFilter::fromSearchBar(
        sizes->currentIndex(), sizes->currentText(), types->currentIndex(), languages->currentIndex(), text->text());
    QList<LabelPrint> list;
    // The filter joins its conditions to the tab's base clause and supplies the bound values in
    // matching order.
    loadLabelTempletes(filter.where(isPublic ? sharedBase : ownBase, QStringLiteral("order by apply desc")), list,
                       filter.values());
    grid->setTemplates(list);
    // The rebuild is flagged as loading too, so widget changes during it cannot trigger another
    // search.
    listLoading = true;
    grid->rebuild();
    listLoading = false;
}

void SettingWidget::searchPublicTemplete()
{
    searchLabelTempletes(true);
}

void SettingWidget::searchPrivateTemplete()
{
    searchLabelTempletes(false);
}

void SettingWidget::publicTempleteScrolled(int value)
{
    if (publicLabelGrid)
        publicLabelGrid->scrolled(value);
}

void SettingWidget::privateTempleteScrolled(int value)
{
    if (privateLabelGrid)
        privateLabelGrid->scrolled(value);
}

void SettingWidget::on_pushButton_public_label_temp_clicked()
{
    ui->pushButton_public_label_temp->setChecked(true);
    ui->pushButton_private_label_temp->setChecked(false);
    ui->stackedWidget_label->setCurrentIndex(0);
    // The update button only applies to shared templates, so it is shown on that tab and hidden on
    // the own tab.
    ui->pushButton_update_label_temp->show();
}

void SettingWidget::on_pushButton_private_label_temp_clicked()
{
    ui->pushButton_private_label_temp->setChecked(true);
    ui->pushButton_public_label_temp->setChecked(false);
    ui->stackedWidget_label->setCurrentIndex(1);
    // The own tab's content height follows its grid widget, so the add card shows even before any
    // scrolling.
    ui->scrollAreaWidget_private_label->setFixedHeight(ui->widget_private_label->height());
    ui->pushButton_update_label_temp->hide();
}

void SettingWidget::on_pushButton_clear_lable_clicked()
{
    // The message follows the tab that is checked now. clearLabelTempletes reads the tab again
    // when the box is confirmed.
    const QString text = ui->pushButton_public_label_temp->isChecked() ? tr("是否清空线上共享标签模板。")
                                                                        : tr("是否清空我的标签模板。");
    auto *box = new YaloMessageBox(text, 3, 0, QCoreApplication::translate("YaloMessageBox", "提示"));
    connect(box, &YaloMessageBox::enterSig, this, &SettingWidget::clearLabelTempletes);
}

void SettingWidget::clearLabelTempletes()
{
    // The tab is read at confirmation time, so it is the tab that is checked then that gets
    // cleared.
    const int isPublic = ui->pushButton_public_label_temp->isChecked() ? 1 : 0;
    SqLite *db = labelStore();
    if (!db)
        return;
    // The applied rows of the tab are found in the store: the cards built so
    // far may not reach them.
    const SqlRows applied = db->selectSqlValue(QStringLiteral("type"), QStringLiteral("public = ? and apply <> 0"),
                                               QStringLiteral("labelTemplete"), {isPublic});
    // Templates the store kept stay applied and keep printing.
    if (!LabelTemplateStore::removeAll(isPublic)) {
        qWarning() << "label templates not cleared";
        labelToast(this, tr("删除失败"));
        return;
    }
    // Applied types are cleared only after removeAll succeeds. Each type empties its card and the
    // link once, and rows with an empty type are skipped.
    for (const QList<QVariant> &row : applied) {
        if (row.isEmpty() || row.first().toString().isEmpty())
            continue;
        const int type = row.first().toInt();
        if (type == 0) {
            ui->widget_single_label->setEmptyPage();
            if (YaloSendInput *link = posLink())
                link->clearLabelTemplateType0();
        } else if (type == 2) {
            ui->widget_price_label->setEmptyPage();
            if (YaloSendInput *link = posLink())
                link->clearLabelTemplateType2();
        }
    }
    reloadLabelTemplete();
}

void SettingWidget::on_pushButton_paragraph_clicked()
{
    mask->coverFor(new ParagraphWidget(this));
}

void SettingWidget::openTempleteEditor()
{
    // Each call replaces the held editor, and only the latest editor is wired.
    newTempleteEditor = new LabelEdit;
    connect(newTempleteEditor.data(), &LabelEdit::saveSig, this, &SettingWidget::newTempleteSaved);
}

void SettingWidget::newTempleteSaved(LabelPrint &)
{
    if (!newTempleteEditor)
        return;
    // After the first save, the one-shot slot gives way to a reload on every later save and on
    // removal, so this editor keeps the own list current while it stays open.
    disconnect(newTempleteEditor.data(), &LabelEdit::saveSig, this, &SettingWidget::newTempleteSaved);
    connect(newTempleteEditor.data(), &LabelEdit::saveSig, this, [this](LabelPrint &) { reloadPrivateTempletes(); });
    connect(newTempleteEditor.data(), &LabelEdit::removeSig, this, &SettingWidget::reloadPrivateTempletes);
    reloadPrivateTempletes();
}

// ---- active templates ----

void SettingWidget::selectLabelTemplete()
{
    // With no sender, or a name matching neither word, the chooser opens for type 0.
    const QString name = sender() ? sender()->objectName() : QString();
    int type = 0;
    if (name.contains(QLatin1String("single")))
        type = 0;
    else if (name.contains(QLatin1String("price")))
        type = 2;
    auto *chooser = new LabelSelection(type, nullptr);
    // Applying in the chooser reloads both lists, which re-pushes the applied rows to the cards
    // and the link.
    connect(chooser, &LabelSelection::applySignal, this, &SettingWidget::reloadLabelTemplete);
    connect(chooser, &LabelSelection::removeApplySignal, this, &SettingWidget::removeApplySlot);
}

void SettingWidget::removeApplySlot(int type)
{
    if (type == 0)
        ui->widget_single_label->setEmptyPage();
    else if (type == 2)
        ui->widget_price_label->setEmptyPage();
}

void SettingWidget::removeTempleteSlot(bool isApply, int type)
{
    // The active card is emptied before the lists reload.
    if (isApply)
        removeApplySlot(type);
    reloadLabelTemplete();
}

void SettingWidget::applyTempleteSlot(LabelTemplete *card)
{
    LabelPrint label = card->getLabelPrint();
    bool found = false;
    // Only cards the grids have built are visited. The first applied card of the same type is
    // unapplied unless it is this same template, and found ends the search across both grids.
    for (LabelTemplateGrid *grid : {publicLabelGrid, privateLabelGrid}) {
        if (!grid || found)
            continue;
        for (LabelTemplete *other : grid->cards()) {
            if (other->getLabelPrint().type != label.type || !other->isApply())
                continue;
            if (other->getLabelPrint().id != label.id)
                other->setApply(false);
            found = true;
            break;
        }
    }
    // The copy is marked applied before it fills the card, so the card shows it as active.
    label.apply = 1;
    if (label.type == 0)
        ui->widget_single_label->setLabelPrint(label, true);
    else if (label.type == 2)
        ui->widget_price_label->setLabelPrint(label, true);
}

// ---- shared template download ----
// The download answers after the person may have left the window: its
// outcome is told where the person is.

void SettingWidget::on_pushButton_update_label_temp_clicked()
{
    auto *box = new YaloMessageBox(tr("是否更新线上共享标签模板？"), 3, 0,
                                   QCoreApplication::translate("YaloMessageBox", "提示"));
    connect(box, &YaloMessageBox::enterSig, this, &SettingWidget::updatePublicTemplete);
}

void SettingWidget::updatePublicTemplete()
{
    if (!labelDownload)
        return;
    // The waiting screen is keyed by Busy::LabelDownload, the same key labelDownloadFinished
    // hides.
    showWaiting(tr("模板更新中"), Busy::LabelDownload);
    ui->scrollArea_public_label->verticalScrollBar()->setValue(0);
    // The device id comes from initLabelSetting.
    labelDownload->start(deviceId);
}

void SettingWidget::labelDownloadFinished(int result, int total, const QString &message)
{
    using Result = SharedTemplateDownload::Result;
    hideWaiting(Busy::LabelDownload);
    switch (Result(result)) {
    case Result::Stored:
        // Stored replaced the shared rows, so both active cards and the link are cleared. The
        // reload then pushes whatever rows are still applied.
        ui->widget_single_label->setEmptyPage();
        ui->widget_price_label->setEmptyPage();
        if (YaloSendInput *link = posLink()) {
            link->clearLabelTemplateType0();
            link->clearLabelTemplateType2();
        }
        reloadLabelTemplete();
        showNotice(this, tr("成功更新标签模板数量：%1").arg(total));
        break;
    case Result::NotConfigured:
        showNotice(this, tr("未配置云端地址"));
        break;
    case Result::TokenRefused:
        // The cloud's reason when it gave one.
        showNotice(this, message.isEmpty() ? QCoreApplication::translate("LabelEdit", "获取token失败") : message);
        break;
    case Result::NotJson:
        showNotice(this, tr("模板数据解析异常"));
        break;
    case Result::Refused:
    // A refusal and a failed store give the same message.
    case Result::StoreFailed:
        showNotice(this, tr("标签模板更新失败"));
        break;
    case Result::NetworkError:
        showNotice(this, QCoreApplication::translate("LabelEdit", "网络错误，获取token失败"));
        break;
    case Result::ListNetworkError:
        showNotice(this, tr("网络错误，标签模板更新失败"));
        break;
    }
}

/*
 * Edits the list of product codes kept out of learning. The constructor reads the `filter_sku`
 * row, splits it at ';' and adds one chip per code, then copies codes into loadedCodes as the
 * baseline. Chips come from the product picker through addPicked and leave through their own close
 * signal in removeLabel. Both keep codes in the same order as the grid. The back button merges the
 * difference between loadedCodes and codes into the row as it stands at that moment, then closes.
 */
#include "ainolearn.h"
#include "ui_ainolearn.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "catalogue.h"
#include "filterkey.h"
#include "fullscreen.h"
#include "hubinterface.h"
#include "nolearnlabel.h"
#include "reminderlabel.h"
#include "selectcommodity.h"
#include "sqlite.h"
#include "windowcover.h"
#include "yalomessagebox.h"

namespace {

const QString rowCondition = QStringLiteral("k = 'filter_sku'");

} // namespace

AiNoLearn::AiNoLearn(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::AiNoLearn)
{
    ui->setupUi(this);
    setWindowFlags(Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    // With no screen, the geometry from the form stays.
    if (!QGuiApplication::screens().isEmpty())
        setGeometry(QGuiApplication::screens().first()->availableGeometry());
    ui->scrollArea->resize(ui->groupBox->size());
    ui->scroll_widget->setMinimumHeight(ui->widget_goods->height());
    ui->widget_goods->resize(ui->scrollArea->width() - 40, ui->groupBox->height() - ui->widget_bt->height());
    ui->widget_goods->setColumnCount(8);

    SqLite *db = hubStore();
    // An empty result, or no store at all, gives an empty string, so no chips are added.
    const QString stored =
        db ? db->selectSqlValue(QStringLiteral("v"), rowCondition, QStringLiteral("db")).value(0).value(0).toString()
           : QString();
    // A code whose product is not in the catalogue now (before the first
    // import, after a partial one) stays excluded until someone removes it.
    const QList<FLDATA> products = loadCandidates(QString());
    // SkipEmptyParts drops empty pieces: "a;;b;" gives the codes a and b.
    for (const QString &code : stored.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        addChip(NoLearnLabel::codeText(products, code), code);
    // The baseline for the merge at the back button; picks and removals change only codes.
    loadedCodes = codes;

    show();
    HubInterface *hub = HubInterface::instance();
    const QString fullScreen =
        db ? db->selectKeyValues({QStringLiteral("setting_fullscreen")}, QStringLiteral("v"),
                                 QStringLiteral("k = 'system_set'"), QStringLiteral("db"))
                 .value(0)
           : QString();
    // Full screen unless the setting is exactly nonzero-free "0" outside plugin mode 1. An empty
    // value, "1", or plugin mode 1 all go full screen.
    if (fullScreen.isEmpty() || fullScreen.toInt() != 0 || (hub && hub->pluginMode() == 1))
        FullScreen::show(this);
    else
        FullScreen::fit(this);
    fitScrollContent();

    // Created after show and the fitting, so it is laid over the finished window.
    mask = new WindowCover(this);
}

AiNoLearn::~AiNoLearn()
{
    delete ui;
}

void AiNoLearn::addChip(const QString &text, const QString &code)
{
    auto *chip = new NoLearnLabel(text, ui->scroll_widget);
    connect(chip, &NoLearnLabel::closed, this, &AiNoLearn::removeLabel);
    ui->widget_goods->addWidget(chip, 0.95);
    // Appended in the same order as the grid, so index i of codes matches chip i.
    codes.append(code);
}

void AiNoLearn::fitScrollContent()
{
    if (ui->scrollArea->height() < ui->widget_goods->height())
        ui->scroll_widget->setMinimumHeight(ui->widget_goods->height());
    else
        ui->scroll_widget->setMinimumSize(0, 0);
}

void AiNoLearn::on_pushButton_goods_clicked()
{
    auto *picker = new SelectCommodity(codes);
    picker->setCloseOnSelect(false);
    mask->coverFor(picker);
    // The picker is the context object, so the connection ends when the picker goes. With
    // close-on-select off, several picks can land before the picker closes.
    connect(picker, &SelectCommodity::select, picker,
            [this](const QString &name, const QString &, const QString &sku) { addPicked(name, sku); },
            Qt::DirectConnection);
}

void AiNoLearn::addPicked(const QString &name, const QString &sku)
{
    // A code already listed is ignored, so each code has at most one chip.
    if (codes.contains(sku))
        return;
    addChip(name + QLatin1Char('\n') + sku, sku);
    if (ui->scrollArea->height() < ui->widget_goods->height())
        ui->scroll_widget->setMinimumSize(ui->widget_goods->size());
    else
        ui->scroll_widget->setMinimumSize(0, 0);
}

void AiNoLearn::removeLabel()
{
    auto *chip = qobject_cast<QWidget *>(sender());
    const int index = ui->widget_goods->removeWidget(chip);
    // An index of -1 or one past the end leaves codes unchanged, which keeps grid and list
    // aligned.
    if (index >= 0 && index < codes.size())
        codes.removeAt(index);
    ui->scroll_widget->setMinimumSize(ui->widget_goods->size());
}

void AiNoLearn::on_pushButton_clear_clicked()
{
    auto *box = new YaloMessageBox(tr("确定清空所有数据吗?"), 3, 0,
                                   QCoreApplication::translate("YaloMessageBox", "提示"));
    // Grid and codes are cleared only when the message box is confirmed; loadedCodes stays, so the
    // back button removes every listed code from the row.
    connect(box, &YaloMessageBox::enterSig, this, [this] {
        ui->widget_goods->clear();
        codes.clear();
        ui->scroll_widget->setMinimumSize(0, 0);
    });
}

void AiNoLearn::on_pushButton_keyword_clicked()
{
    auto *keys = new FilterKey(this, QStringLiteral("k = 'nolearn_key'"));
    keys->show();
}

void AiNoLearn::on_pushButton_back_clicked()
{
    // The codes are bound, so a code holding a quote is stored as it is.
    // Unchanged, the row is left alone; changed, only the change (codes
    // added and removed here) goes onto the row as it is now: what a sync
    // stored meanwhile stays.
    SqLite *db = codes != loadedCodes ? hubStore() : nullptr;
    if (db && !db->editRowValue(rowCondition, [this](QString &stored) {
            stored = mergeCodeList(stored, loadedCodes, codes);
        })) {
        new ReminderLabel(tr("保存失败"), this, false, 1500, 0);
        return;
    }
    close();
}

#include "labelselection.h"
#include "ui_labelselection.h"

#include <QScrollBar>

#include "fullscreen.h"
#include "hubinterface.h"
#include "labeledit.h"
#include "labeltemplategrid.h"
#include "labeltemplates.h"
#include "labeltemplete.h"
#include "sqlite.h"

namespace {

const QString sharedBase = QStringLiteral("public = 1 and language <> 2 and type = ?");
const QString ownBase = QStringLiteral("public = 0 and type = ?");

QStringList sizesOf(bool isPublic, int type)
{
    QStringList sizes;
    HubInterface *hub = HubInterface::instance();
    SqLite *store = hub ? hub->store() : nullptr;
    if (!store)
        return sizes;
    const SqlRows rows = store->selectSqlValue(QStringLiteral("size"),
                                               QStringLiteral("public = ? and type = ? group by size"),
                                               QStringLiteral("labelTemplete"), {isPublic ? 1 : 0, type});
    for (const QList<QVariant> &row : rows) {
        const QString size = row.value(0).toString();
        if (!size.isEmpty())
            sizes << size;
    }
    return sizes;
}

} // namespace

LabelSelection::LabelSelection(int type, QWidget *parent)
    : QWidget(parent), ui(new Ui::LabelSelection), type(type)
{
    ui->setupUi(this);
    publicGrid = new LabelTemplateGrid(ui->widget_public_label, ui->scrollAreaWidget_public_label,
                                       ui->scrollArea_public_label, false, this);
    privateGrid = new LabelTemplateGrid(ui->widget_private_label, ui->scrollAreaWidget_private_label,
                                        ui->scrollArea_private_label, true, this);
    for (LabelTemplateGrid *list : {publicGrid, privateGrid}) {
        const bool isPublic = list == publicGrid;
        connect(list, &LabelTemplateGrid::cardCreated, this, [this, isPublic](LabelTemplete *card) {
            connect(card, &LabelTemplete::removeSignal, this,
                    [this, isPublic](bool isApply, int removedType) { cardRemoved(isPublic, isApply, removedType); });
            connect(card, &LabelTemplete::applySignal, this, &LabelSelection::applyTempleteSlot);
        });
    }
    connect(privateGrid, &LabelTemplateGrid::addCardCreated, this, [this](LabelTemplete *add) {
        connect(add, &LabelTemplete::addTempSignal, this, &LabelSelection::openNewEditor);
    });

    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    FullScreen::show(this);
    reloadLabelTemplete();

    connect(ui->comboBox_public_label_size, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LabelSelection::searchPublicTemplete);
    connect(ui->comboBox_public_label_language, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LabelSelection::searchPublicTemplete);
    connect(ui->pushButton_public_label_search, &QPushButton::clicked, this, &LabelSelection::searchPublicTemplete);
    connect(ui->comboBox_private_label_size, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LabelSelection::searchPrivateTemplete);
    connect(ui->comboBox_private_label_language, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LabelSelection::searchPrivateTemplete);
    connect(ui->pushButton_private_label_search, &QPushButton::clicked, this,
            &LabelSelection::searchPrivateTemplete);
    connect(ui->scrollArea_public_label->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &LabelSelection::publicTempleteScrolled);
    connect(ui->scrollArea_private_label->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &LabelSelection::privateTempleteScrolled);
}

LabelSelection::~LabelSelection()
{
    delete ui;
}

void LabelSelection::reloadLabelTemplete()
{
    QList<LabelPrint> list;
    loadLabelTempletes(sharedBase + QStringLiteral(" order by apply desc, id desc"), list, {type});
    publicGrid->setTemplates(list);
    loadLabelTempletes(ownBase + QStringLiteral(" order by apply desc, id desc"), list, {type});
    privateGrid->setTemplates(list);
    initTempleteList(true);
    initTempleteList(false);
}

void LabelSelection::initTempleteList(bool isPublic)
{
    filling = true;
    QComboBox *sizes = isPublic ? ui->comboBox_public_label_size : ui->comboBox_private_label_size;
    sizes->clear();
    sizes->addItems(QStringList{tr("全部")} + sizesOf(isPublic, type));
    grid(isPublic)->rebuild();
    filling = false;
}

void LabelSelection::showTempletePage(bool isPublic)
{
    grid(isPublic)->showPage();
}

void LabelSelection::search(bool isPublic)
{
    if (filling)
        return;
    QComboBox *sizes = isPublic ? ui->comboBox_public_label_size : ui->comboBox_private_label_size;
    QComboBox *languages = isPublic ? ui->comboBox_public_label_language : ui->comboBox_private_label_language;
    QLineEdit *text = isPublic ? ui->lineEdit_public_label_search : ui->lineEdit_private_label_search;
    const LabelTemplateFilter filter = LabelTemplateFilter::fromSearchBar(
        sizes->currentIndex(), sizes->currentText(), -1, languages->currentIndex(), text->text());
    QList<LabelPrint> list;
    loadLabelTempletes(filter.where(isPublic ? sharedBase : ownBase, QStringLiteral("order by apply desc")), list,
                       QVariantList{type} + filter.values());
    grid(isPublic)->setTemplates(list);
    filling = true;   // the rebuild's own signals start no search
    grid(isPublic)->rebuild();
    filling = false;
    (isPublic ? ui->scrollArea_public_label : ui->scrollArea_private_label)->verticalScrollBar()->setValue(0);
}

void LabelSelection::searchPublicTemplete()
{
    search(true);
}

void LabelSelection::searchPrivateTemplete()
{
    search(false);
}

void LabelSelection::publicTempleteScrolled(int value)
{
    publicGrid->scrolled(value);
}

void LabelSelection::privateTempleteScrolled(int value)
{
    privateGrid->scrolled(value);
}

void LabelSelection::applyTempleteSlot(LabelTemplete *label)
{
    const LabelPrint pressed = label->getLabelPrint();
    for (LabelTemplateGrid *list : {publicGrid, privateGrid}) {
        for (LabelTemplete *card : list->cards()) {
            if (card->getLabelPrint().type != pressed.type || !card->isApply())
                continue;
            if (card->getLabelPrint().id != pressed.id)
                card->setApply(false);
            return;
        }
    }
}

void LabelSelection::reloadList(bool isPublic)
{
    QList<LabelPrint> list;
    // The shared tab keeps leaving out language 2 after a removal too.
    loadLabelTempletes(isPublic ? sharedBase + QStringLiteral(" order by apply desc")
                                : ownBase + QStringLiteral(" order by apply desc, id desc"),
                       list, {type});
    grid(isPublic)->setTemplates(list);
    initTempleteList(isPublic);
}

void LabelSelection::cardRemoved(bool isPublic, bool isApply, int removedType)
{
    if (isApply)
        emit removeApplySignal(removedType);
    reloadList(isPublic);
}

void LabelSelection::openNewEditor()
{
    auto *editor = new LabelEdit;
    newEditor = editor;
    connect(editor, &LabelEdit::saveSig, this, &LabelSelection::newTempleteSaved);
}

void LabelSelection::newTempleteSaved(LabelPrint &)
{
    if (!newEditor)
        return;
    disconnect(newEditor, &LabelEdit::saveSig, this, &LabelSelection::newTempleteSaved);
    connect(newEditor, &LabelEdit::saveSig, this, [this](LabelPrint &) { reloadList(false); });
    connect(newEditor, &LabelEdit::removeSig, this, [this] { reloadList(false); });
    reloadList(false);
}

void LabelSelection::on_pushButton_public_label_temp_clicked()
{
    ui->pushButton_public_label_temp->setChecked(true);
    ui->pushButton_private_label_temp->setChecked(false);
    ui->stackedWidget_label->setCurrentIndex(0);
}

void LabelSelection::on_pushButton_private_label_temp_clicked()
{
    ui->pushButton_private_label_temp->setChecked(true);
    ui->pushButton_public_label_temp->setChecked(false);
    ui->stackedWidget_label->setCurrentIndex(1);
    ui->scrollAreaWidget_private_label->setFixedHeight(ui->widget_private_label->height());
}

void LabelSelection::on_pushButton_close_clicked()
{
    emit applySignal();
    close();
}

/*
 * Shows the catalogue as clickable tiles in a scroll area and fills the grid lazily. A search
 * replaces the tiles, loads every matching product into `pending` and turns the first batch into
 * tiles. Each scroll to the bottom turns the next batch into tiles. `fitScrollContent` keeps the
 * scroll content as large as the grid so that the scroll bar can reach the end. A tile click is
 * re-emitted as `select`; unless `setCloseOnSelect(false)` was called, the picker then emits
 * `closeSig` and closes, which deletes it.
 */
#include "selectcommodity.h"
#include "ui_selectcommodity.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyleOption>

#include "catalogue.h"
#include "commondity.h"
#include "dropshadow.h"
#include "hubinterface.h"
#include "sqlite.h"
#include "windowplacement.h"

SelectCommodity::SelectCommodity(const QStringList &selected, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::SelectCommodity)
    , preselected(selected)
{
    ui->setupUi(this);
    setWindowFlags(Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_TranslucentBackground);
    WindowPlacement::centre(this);
    ui->widget_info->setColumnCount(6);
    // An empty search loads every product, so the picker opens showing the whole catalogue.
    search(QString());
    // Every edit searches already; 搜索 runs the search of the text shown.
    connect(ui->pushButton_search, &QPushButton::clicked, this, [this] { search(ui->lineEdit->text()); });
    connect(ui->scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &SelectCommodity::scrollValueChanged);
    addDropShadow(ui->widget_background);
    show();
    fitScrollContent();
}

SelectCommodity::~SelectCommodity()
{
    delete ui;
}

void SelectCommodity::setCloseOnSelect(bool close)
{
    closeOnSelect = close;
}

int SelectCommodity::tileCount() const
{
    return ui->widget_info->count();
}

void SelectCommodity::initStyle()
{
    greenLook = true;
    if (HubInterface *hub = HubInterface::instance())
        setStyleSheet(hub->styleSheet(QStringLiteral("SelectCommondity")));
    // Restyles the tiles already made; `greenLook` makes `loadMore` style later tiles the same
    // way.
    for (int i = 0; i < ui->widget_info->count(); ++i)
        if (auto *tile = qobject_cast<Commondity *>(ui->widget_info->widgetAt(i)))
            tile->initStyle();
}

void SelectCommodity::on_lineEdit_textEdited(const QString &text)
{
    search(text);
}

void SelectCommodity::search(const QString &text)
{
    // Old tiles and unshown results are dropped first so that two searches never mix.
    ui->widget_info->clear();
    pending.clear();
    if (text.isEmpty()) {
        pending = loadCandidates(QString());
    } else {
        const QString pattern = SqLite::likeContains(text);
        // The same pattern is bound to each of the four `?` placeholders, one per column.
        pending = loadCandidates(QStringLiteral("bh like ? escape '\\' or plu like ? escape '\\' "
                                                "or mc like ? escape '\\' or zjf like ? escape '\\'"),
                                 {pattern, pattern, pattern, pattern});
    }
    loadMore(20);
}

void SelectCommodity::loadMore(int count)
{
    int made = 0;
    while (!pending.isEmpty()) {
        // With a count of 20 the check first fails when `made` is 21, so a batch makes 21 tiles; a
        // negative count empties `pending`.
        if (count >= 0 && made > count)
            break;
        const FLDATA data = pending.takeFirst();
        auto *tile = new Commondity(data, ui->widget_info);
        if (greenLook)
            tile->initStyle();
        if (preselected.contains(data.code))
            tile->setSelected(true);
        connect(tile, &Commondity::clicked, this, &SelectCommodity::picked);
        ui->widget_info->addWidget(tile, 1.0);
        ++made;
    }
    fitScrollContent();
}

void SelectCommodity::scrollValueChanged(int value)
{
    // Reaching the maximum loads the next batch; once `pending` is empty, this only refits the
    // content.
    if (value >= ui->scrollArea->verticalScrollBar()->maximum())
        loadMore(20);
}

void SelectCommodity::fitScrollContent()
{
    // A grid taller than the viewport gives the scroll content its size so it can scroll;
    // otherwise the minimum is released.
    if (ui->scrollArea->height() < ui->widget_info->height())
        ui->scroll_widget->setMinimumSize(ui->widget_info->size());
    else
        ui->scroll_widget->setMinimumSize(0, 0);
}

void SelectCommodity::picked(const QString &name, const QString &imagePath, const QString &sku)
{
    emit select(name, imagePath, sku);
    if (closeOnSelect) {
        // `closeSig` goes out before `close()`, because closing deletes this widget.
        emit closeSig();
        close();
    }
}

void SelectCommodity::on_pushButton_clicked()
{
    emit closeSig();
    close();
}

void SelectCommodity::paintEvent(QPaintEvent *)
{
    // Drawing PE_Widget lets a style sheet background paint on this plain QWidget subclass.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

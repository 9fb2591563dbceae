#include "labeltemplategrid.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "labeltemplete.h"
#include "mytablewidget.h"

namespace {
constexpr int columns = 3;
constexpr int perPage = 9;
constexpr double cardRatio = 0.75;   // card height / cell width
} // namespace

LabelTemplateGrid::LabelTemplateGrid(MyTableWidget *grid, QWidget *content, QScrollArea *area,
                                     bool withAddCard, QObject *parent)
    : QObject(parent), grid(grid), content(content), area(area), withAddCard(withAddCard)
{
}

int LabelTemplateGrid::pageCountFor(int templates, bool withAddCard)
{
    return (templates + (withAddCard ? 9 : 8)) / perPage;
}

QPair<int, int> LabelTemplateGrid::pageRange(int page, bool withAddCard)
{
    if (!withAddCard)
        return {perPage * page, perPage * page + 8};
    if (page == 0)
        return {0, 7};
    return {perPage * page - 1, perPage * page + 7};
}

void LabelTemplateGrid::setTemplates(const QList<LabelPrint> &templates)
{
    list = templates;
    currentPage = 0;
    pages = pageCountFor(list.size(), withAddCard);
}

void LabelTemplateGrid::rebuild()
{
    if (!grid)
        return;
    grid->clear();
    grid->setColumnCount(columns);
    grid->setHorizontalSpacing(20);
    if (withAddCard) {
        auto *add = new LabelTemplete(grid, 2);
        add->installEventFilter(this);
        emit addCardCreated(add);
        grid->addWidget(add, cardRatio);
    }
    if (!list.isEmpty())
        showPage();
}

void LabelTemplateGrid::showPage()
{
    if (!grid)
        return;
    const QPair<int, int> range = pageRange(currentPage, withAddCard);
    for (int i = range.first; i <= range.second && i < list.size(); ++i) {
        auto *card = new LabelTemplete(grid, 0);
        card->setLabelPrint(list.at(i), false);
        card->installEventFilter(this);
        emit cardCreated(card);
        grid->addWidget(card, cardRatio);
    }
    if (currentPage == 0) {
        fixContentHeight();
        // Again once the cards have their laid-out height.
        QTimer::singleShot(10, this, &LabelTemplateGrid::fixContentHeight);
    }
}

void LabelTemplateGrid::fixContentHeight()
{
    if (!grid || !content || grid->count() == 0)
        return;
    const int cells = list.size() + (withAddCard ? 1 : 0);
    const int rows = (cells + columns - 1) / columns;
    const int h = grid->widgetAt(0)->height();
    content->setFixedHeight(rows * (h + 10) + 10);
}

bool LabelTemplateGrid::eventFilter(QObject *watched, QEvent *e)
{
    // The cells follow the grid's width: the content follows whichever cell
    // is first now (no pointer is kept to a cell that may be gone).
    if (e->type() == QEvent::Resize && grid && grid->count() > 0 && watched == grid->widgetAt(0))
        fixContentHeight();
    return QObject::eventFilter(watched, e);
}

void LabelTemplateGrid::scrolled(int value)
{
    if (list.isEmpty() || pages == 0 || !area)
        return;
    const int maximum = area->verticalScrollBar()->maximum();
    if (value >= (maximum / pages) * (currentPage + 1)) {
        ++currentPage;
        showPage();
    }
}

QList<LabelTemplete *> LabelTemplateGrid::cards() const
{
    QList<LabelTemplete *> found;
    if (!grid)
        return found;
    for (int i = 0; i < grid->count(); ++i) {
        auto *card = qobject_cast<LabelTemplete *>(grid->widgetAt(i));
        if (card && card->cardMode() == 0)
            found << card;
    }
    return found;
}

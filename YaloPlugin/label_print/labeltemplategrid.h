#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include "labelprint.h"

class LabelTemplete;
class MyTableWidget;
class QScrollArea;

// One list of template cards shown page by page: three cards a row, nine
// cells a page, the next page built when the scroll position passes its
// share of the range. On the own list an add card takes the first cell.
// The content widget is sized for the whole list when page 0 is built, so
// the scroll range is right before later cards exist. Used by the template
// chooser and the label page of the settings window.
class LabelTemplateGrid : public QObject
{
    Q_OBJECT
public:
    LabelTemplateGrid(MyTableWidget *grid, QWidget *content, QScrollArea *area, bool withAddCard,
                      QObject *parent = nullptr);

    // A new list: page 0, the page count recomputed. Builds nothing.
    void setTemplates(const QList<LabelPrint> &list);
    const QList<LabelPrint> &templates() const { return list; }
    int page() const { return currentPage; }
    int pageCount() const { return pages; }
    bool hasAddCard() const { return withAddCard; }

    // Clears the grid (its cards are deleted), lays out 3 columns with
    // spacing 20, adds the add card on the own list, and builds page 0 when
    // the list is not empty.
    void rebuild();
    // Builds the cards of the current page.
    void showPage();
    // The scroll bar's value moved: builds the next page at its threshold.
    void scrolled(int value);
    // The template cards built so far, in grid order (no add card).
    QList<LabelTemplete *> cards() const;

    // (n + 8) / 9 without add card, (n + 9) / 9 with it.
    static int pageCountFor(int templates, bool withAddCard);
    // List indexes of page p: [first, last], clipped to the list by the caller.
    static QPair<int, int> pageRange(int page, bool withAddCard);

protected:
    // Every cell is watched; a resize of the one first now sizes the content.
    bool eventFilter(QObject *watched, QEvent *e) override;

signals:
    void cardCreated(LabelTemplete *card);      // a template card, before it is added
    void addCardCreated(LabelTemplete *card);   // the add card

private:
    void fixContentHeight();

    QPointer<MyTableWidget> grid;
    QPointer<QWidget> content;
    QPointer<QScrollArea> area;
    bool withAddCard = false;
    QList<LabelPrint> list;
    int currentPage = 0;
    int pages = 0;
};

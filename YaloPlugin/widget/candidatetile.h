#pragma once

#include <QWidget>

#include "goodslabeldata.h"

class QGridLayout;
class QLabel;
class QTimer;
class QVBoxLayout;
class SAFPxLabel;

// Sets a style sheet that replaces the one a form set up on `widget`, so
// that the form's widgets follow it at once.
void replaceStyleSheet(QWidget *widget, const QString &sheet);

// What the two candidate tiles (with and without the product picture) share:
// the tile's own copy of the candidate record, the amount to pay for the
// weight on the scale, the name lines, the compact and wide layouts, the
// delisted overlay, the price-group badge, and the pick on a press.
//
// A press picks once: a left press held for 200 ms picks at that moment and
// its release picks nothing more; a shorter press picks at the release.
class CandidateTile : public QWidget
{
    Q_OBJECT
public:
    ~CandidateTile() override;

    // The tile's own record (not a copy); its amountText follows the weight.
    FLDATA *getData() { return &data; }
    // Sets the style table's sheet of this tile's form, even when it is empty.
    void initStyleSheet();

    // Tiles this wide or narrower put the unit price below the code.
    static constexpr int compactWidth = 130;

public slots:
    // The net weight on the scale in kilograms, as text.
    void updateWeightSlot(QString weight);

signals:
    void clicked(QString id, double price, double ratio, bool isBaned);
    void clicked2(QString id, FLDATA data, double price, double ratio, bool isBaned);
    void rightclicked(QString id, QString name);
    void goodIsBaned();

protected:
    // The parts of the form the shared code fills and moves.
    struct Parts
    {
        QWidget *background = nullptr;
        QVBoxLayout *column = nullptr;   // verticalLayout_2
        QGridLayout *grid = nullptr;     // code and unit price
        SAFPxLabel *amount = nullptr;
        SAFPxLabel *name = nullptr;
        SAFPxLabel *id = nullptr;
        SAFPxLabel *price = nullptr;
    };

    CandidateTile(const QString &formName, int nameFontSize, int priceFontSize, int numberFontSize,
                  QWidget *parent);
    // Called by the tile classes once their form is set up.
    void finishSetup(const Parts &formParts);
    // Fills the tile; the name is broken for `nameWidth` pixels in
    // `fullLines` lines plus the elided rest.
    void fill(const FLDATA &record, int nameWidth, int fullLines);
    // Places the labels for the current width.
    void adjustLayout();
    // Lays the delisted overlay and the badge over the current geometry.
    void placeOverlays();
    // Mouse presses and releases; true when the event is consumed.
    bool handleMouse(QEvent *e);
    bool event(QEvent *e) override;

    // A release that picked blocks picks by releases for 70 ms (a bouncing
    // touch screen sends two).
    bool useReleaseLock = false;

    FLDATA data;
    int lastButton = 0;   // 1 left, 2 right; other buttons leave it
    int nameFontSize;
    int priceFontSize;
    int numberFontSize;
    bool releaseLock = false;
    QLabel *soldOutLabel = nullptr;
    bool released = false;
    QLabel *groupLabel = nullptr;

private:
    QString formatAmount(double value);
    void emitPick();
    void placeGroupLabel();

    QString formName;
    Parts parts;
    QString digit;             // weighing settings read at fill time
    QString rounded;
    bool pressed = false;      // a press came and its release has not
    bool pickedByHold = false; // this press already picked (held 200 ms)
    QTimer *holdTimer;
    QTimer *lockTimer;
};

#pragma once

#include <QString>
#include <QStringList>

#include "unitwords.h"

class QComboBox;

// The unit choosers of the product and price group editors. Products and
// groups keep their unit as the stored (Chinese) word; the box shows each
// word in the interface language and carries the stored word as item data.

// Fills `box` with `words`. Words that show the same (in English "千克",
// "kg" and "公斤" are all "kg") share one entry, which stands for the first
// of them until selectUnit picks another.
void fillUnitBox(QComboBox *box, const QStringList &words);

// Selects the entry of the stored word `unit`; a shared entry then stands
// for this word. False, and the selection unchanged, when the box has no
// entry for it.
bool selectUnit(QComboBox *box, const QString &unit);

// Selects the entry of the stored word `unit`; a word the box has no entry
// for stays the record's: added as an entry of its own and selected.
void showUnitKept(QComboBox *box, const QString &unit);

// The stored word of the selected entry.
QString selectedUnit(const QComboBox *box);

/*
 * Lets unit combo boxes show words in the interface language while each entry's item data holds
 * the stored word.
 */
#include "unitbox.h"

#include <QComboBox>

#include "productrows.h"

void fillUnitBox(QComboBox *box, const QStringList &words)
{
    for (const QString &word : words) {
        const QString shown = displayUnitName(word);
        if (box->findText(shown) < 0)
            box->addItem(shown, word);
    }
}

bool selectUnit(QComboBox *box, const QString &unit)
{
    int index = box->findData(unit);
    if (index < 0) {
        index = box->findText(displayUnitName(unit));
        if (index < 0)
            return false;
        // A shared entry now stands for this word: in English the "kg" entry of 千克 can come to
        // stand for 公斤.
        box->setItemData(index, unit);
    }
    box->setCurrentIndex(index);
    return true;
}

void showUnitKept(QComboBox *box, const QString &unit)
{
    if (!selectUnit(box, unit)) {
        box->addItem(displayUnitName(unit), unit);
        box->setCurrentIndex(box->count() - 1);
    }
}

QString selectedUnit(const QComboBox *box)
{
    const QVariant word = box->currentData();
    // An entry without data falls back to turning its shown text back into a stored word.
    return word.isValid() ? word.toString() : storedUnitName(box->currentText());
}

#include "unitbox.h"

#include <QComboBox>

#include "productrows.h"

const QStringList &pieceUnitWords()
{
    static const QStringList words{QStringLiteral("个"), QStringLiteral("盒"), QStringLiteral("件"),
                                   QStringLiteral("袋"), QStringLiteral("份"), QStringLiteral("包"),
                                   QStringLiteral("瓶"), QStringLiteral("条"), QStringLiteral("箱")};
    return words;
}

const QStringList &weighedUnitWords()
{
    static const QStringList words{QStringLiteral("千克"), QStringLiteral("克"), QStringLiteral("kg"),
                                   QStringLiteral("g"),    QStringLiteral("公斤"), QStringLiteral("斤"),
                                   QStringLiteral("两"),   QStringLiteral("磅")};
    return words;
}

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
        box->setItemData(index, unit);
    }
    box->setCurrentIndex(index);
    return true;
}

QString selectedUnit(const QComboBox *box)
{
    const QVariant word = box->currentData();
    return word.isValid() ? word.toString() : storedUnitName(box->currentText());
}

/*
 * Turns the stored barcode settings into the pattern handed to analysisBarcodeFormat.
 * initBarcodeFormat first aligns the stored trigger choice with the plug-in mode, then uses the
 * stored "barcode_format" value. When only the older "code_type" key is set, it builds a pattern
 * from the per-field keys and writes it back, so the next start reads it directly. With no store,
 * or neither key set, it uses the default pattern.
 */
#include "managerwidget.h"

#include "barcodeoutput.h"
#include "sqlite.h"

namespace {

const QString systemRow = QStringLiteral("k = 'system_set'");

// "EEEEE" with the point placed for a decimals choice 0..4 (0 and 1: three
// decimals, 2: two, 3: one, 4: none). A choice outside 0..4 gives no point.
QString decimalField(QChar letter, int choice, bool pointWhenNone)
{
    QString field(5, letter);
    if (choice == 4) {
        if (pointWhenNone)
            field += QLatin1Char('.');
        return field;
    }
    // Worked values: choice 2 gives 2 decimals, so the point goes in at 3 ("EEE.EE"). Choice 0
    // gives 3 decimals at 2 ("EE.EEE"). Choice -1 gives 5 decimals at 0 and choice 5 gives -1
    // decimals at 6, both rejected.
    const int decimals = choice == 0 ? 3 : 4 - choice;
    const int at = 5 - decimals;
    if (choice >= 0 && choice < 4 && at > 0 && at < 5)
        field.insert(at, QLatin1Char('.'));
    return field;
}

} // namespace

void ManagerWidget::initBarcodeFormat()
{
    // A trigger the plug-in mode does not run (a sync's, an older store's)
    // gives way to the one it runs, in the store too.
    storeTriggerChoiceForMode();
    if (!sqLite) {
        analysisBarcodeFormat(QStringLiteral("FFWWWWWEEE.EEC"));
        return;
    }
    const QStringList values = sqLite->selectKeyValues({QStringLiteral("barcode_format"), QStringLiteral("code_type")},
                                                       QStringLiteral("v"), systemRow, QStringLiteral("db"));
    if (!values.value(0).isEmpty()) {
        // "<number>: <pattern>"; a value without the blank is taken whole.
        const QStringList parts = values.value(0).split(QLatin1Char(' '));
        // For example, "3: FFWWWWWNNNNNC" yields "FFWWWWWNNNNNC"; only the text between the first
        // and second blank is used.
        analysisBarcodeFormat(parts.size() > 1 ? parts.at(1) : parts.at(0));
    } else if (!values.value(1).isEmpty()) {
        const QString pattern = legacyBarcodeFormat();
        analysisBarcodeFormat(pattern);
        // Stored with a "0: " prefix so the next start splits it like any stored value.
        if (!sqLite->setKeyValue(systemRow, QStringLiteral("barcode_format"), QStringLiteral("0: %1").arg(pattern)))
            qWarning("the converted barcode pattern was not stored");
    } else {
        analysisBarcodeFormat(QStringLiteral("FFWWWWWEEE.EEC"));
    }
}

QString ManagerWidget::legacyBarcodeFormat()
{
    const QStringList keys{QStringLiteral("code_type"),        QStringLiteral("amount_format"),
                           QStringLiteral("weight_format"),    QStringLiteral("unitprice_format"),
                           QStringLiteral("count_format"),     QStringLiteral("artnum"),
                           QStringLiteral("check_bit")};
    const QStringList v = sqLite ? sqLite->selectKeyValues(keys, QStringLiteral("v"), systemRow, QStringLiteral("db"))
                                 : QStringList();
    const int codeType = v.value(0).toInt();
    // An empty check_bit keeps the check digit; only a value reading as 0 drops it, and
    // non-numeric text reads as 0.
    const QString check = v.value(6).isEmpty() || v.value(6).toInt() != 0 ? QStringLiteral("C") : QString();
    // A negative artnum clamps to no article digits.
    const QString article = v.value(5).isEmpty() ? QStringLiteral("WWWWW") : QString(qMax(0, v.value(5).toInt()), 'W');
    const QString amount = decimalField(QLatin1Char('E'), v.value(1).toInt(), false);
    const QString weight = decimalField(QLatin1Char('N'), v.value(2).toInt(), false);
    const QString unitPrice = decimalField(QLatin1Char('P'), v.value(3).toInt(), true);
    const int countChoice = v.value(4).toInt();
    // Same mapping as decimalField: 4 gives "0", 0 gives "3", 2 gives "2".
    const QString countDecimals = QString::number(countChoice == 4 ? 0 : countChoice == 0 ? 3 : 4 - countChoice);

    auto storeCount = [this, &countDecimals](int field) {
        if (sqLite && !sqLite->setKeyValue(systemRow, QStringLiteral("barcode_count_%1").arg(field), countDecimals))
            qWarning("barcode_count_%d was not stored", field);
    };
    const QString flag = QStringLiteral("FF");
    // Types 1 to 5 store the count decimals under the index of the weight field, counting the flag
    // as 0 and the article as 1. An unknown type yields only "FF".
    switch (codeType) {
    case 0: return flag + article + amount + check;
    case 1: storeCount(2); return flag + article + weight + check;
    case 2: storeCount(3); return flag + article + amount + weight + check;
    case 3: storeCount(2); return flag + article + weight + amount + check;
    case 4: storeCount(3); return flag + article + unitPrice + weight + check;
    case 5: storeCount(2); return flag + article + weight + unitPrice + check;
    case 6: return article;
    default: return flag;
    }
}

/*
 * Lays out the text handed to the POS for a pick. analysisBarcodeFormat splits a pattern with
 * parseBarcodePattern and copies up to three fields, the flag and check-digit choice and the
 * output settings into the shared g_ globals. getInputStr reads only those globals, so it must run
 * after analysisBarcodeFormat and sees a changed pattern only after that is called again. Settings
 * come from the store's system_set rows through the hub; with no hub or store every setting reads
 * as empty and its default applies. The refusal helpers and texts let the windows stop a pick
 * before it goes out.
 */
#include "barcodeoutput.h"

#include <QCoreApplication>
#include <QDebug>

#include <cmath>

#include "hubinterface.h"
#include "pricetext.h"
#include "sqlite.h"

// analysisBarcodeFormat sets all of these together. Before it runs there is no flag, no field and
// no line ending, so getInputStr returns an empty text for any pick it does not refuse.
bool g_barcodeHasFlag = false;
bool g_barcodeCheckDigit = false;
int g_barcodeFieldKind[3] = {0, 0, 0};
int g_barcodeFieldLength[3] = {0, 0, 0};
int g_barcodeFieldDecimals[3] = {0, 0, 0};
// Decimals of an N field when the goods are counted: the field's own decimals, unless the setting
// barcode_count_<slot> holds another number.
int g_barcodeCountDecimals[3] = {0, 0, 0};
QString g_weighingFormat;
QString g_pieceFormat;
QString g_lineFeed;
int g_outputType = 0;
int g_triggerMode = 0;
bool g_outputFixedKg = false;

namespace {

enum FieldKind { None = 0, Code = 1, Total = 2, Quantity = 3, UnitPrice = 4, Plu = 5 };

int fieldKindOf(QChar letter)
{
    switch (letter.toLatin1()) {
    case 'W': return Code;
    case 'E': return Total;
    case 'N': return Quantity;
    case 'P': return UnitPrice;
    case 'U': return Plu;
    default: return None;
    }
}

// Values of `keys` under system_set, in the order asked. Without a hub or store it gives one empty
// string per key, so callers' value(i) lookups and their defaults behave as for empty settings.
QStringList systemSettings(const QStringList &keys)
{
    HubInterface *hub = HubInterface::instance();
    if (SqLite *store = hub ? hub->store() : nullptr)
        return store->selectKeyValues(keys, QStringLiteral("v"), QStringLiteral("k = 'system_set'"),
                                      QStringLiteral("db"));
    QStringList empty;
    for (int i = 0; i < keys.size(); ++i)
        empty << QString();
    return empty;
}

QString textOr(const QString &text, const QString &fallback)
{
    return text.isEmpty() ? fallback : text;
}

// The last `length` characters of a text, zero-padded on the left.
QString codeField(const QString &text, int length)
{
    // Keeps the rightmost characters: "123456" in a field of 5 gives "23456", and "42" gives
    // "00042".
    return text.right(length).rightJustified(length, QLatin1Char('0'));
}

// A number in fixed notation with `decimals` decimals, point removed,
// zero-padded to `length`. Empty when it is negative, not finite or does not
// fit.
QString numberField(double value, int length, int decimals)
{
    if (!std::isfinite(value) || value < 0)
        return QString();
    // With decimals 2 and length 5, 12.5 becomes "12.50", then "1250", then "01250". 1234.5 gives
    // six digits and is refused rather than cut.
    QString digits = QString::number(value, 'f', decimals);
    digits.remove(QLatin1Char('.'));
    if (digits.size() > length)
        return QString();
    return digits.rightJustified(length, QLatin1Char('0'));
}

} // namespace

BarcodePattern parseBarcodePattern(const QString &text)
{
    BarcodePattern result;
    const QString pattern = text + QLatin1Char('0');   // closes the last field
    // Starting at 'F' means a leading F counts as a repeat of the current letter, and markLetter
    // still sets the flag.
    QChar current = QLatin1Char('F');
    int count = 0;
    int point = 0;
    auto markLetter = [&result](QChar letter) {
        if (letter == QLatin1Char('F'))
            result.hasFlag = true;
        else if (letter == QLatin1Char('C'))
            result.checkDigit = true;
        else if (letter == QLatin1Char('O'))
            result.places << BarcodeSlot{};   // every "O" is one empty slot
    };
    // For "FFWWWWWEEE.EEC": F sets the flag, W opens a slot closed at length 5, and E opens one
    // whose "." comes at count 3. That E slot closes at count 5 with 5 - 3 = 2 decimals, and C
    // sets the check digit.
    for (const QChar c : pattern) {
        // A point records how many letters of the current field came before it. It does not change
        // the current letter, so "EEE.EE" stays one field.
        if (c == QLatin1Char('.')) {
            point = count;
        } else if (c == current) {
            // A repeated field letter lengthens the field. A repeated non-field letter is marked
            // again, so each "O" of "OO" adds its own empty slot.
            if (fieldKindOf(c) != None)
                ++count;
            else
                markLetter(c);
        } else {
            // The letter changed, so an open field is closed. places.last() is that field, because
            // a slot was appended when its letter became current; a field without a point gets no
            // decimals.
            if (fieldKindOf(current) != None) {
                result.places.last().length = count;
                result.places.last().decimals = point > 0 ? count - point : 0;
            }
            current = c;
            count = 0;
            point = 0;
            if (const int kind = fieldKindOf(c); kind != None) {
                result.places << BarcodeSlot{kind, 0, 0};
                count = 1;
            } else {
                markLetter(c);
            }
        }
    }
    return result;
}

void analysisBarcodeFormat(QString pattern)
{
    qDebug().noquote() << "barcode format: " + pattern;
    const BarcodePattern parsed = parseBarcodePattern(pattern);
    g_barcodeHasFlag = parsed.hasFlag;
    g_barcodeCheckDigit = parsed.checkDigit;
    QList<int> kinds, lengths, decimals, slotNumbers;
    // Empty slots are skipped but still counted: in "OWWWNNN" the N field is slot 3, so its count
    // decimals come from barcode_count_3.
    for (int slot = 0; slot < parsed.places.size(); ++slot) {
        const BarcodeSlot &field = parsed.places.at(slot);
        if (field.kind == None)
            continue;
        kinds << field.kind;
        lengths << field.length;
        decimals << field.decimals;
        slotNumbers << slot + 1;
    }

    // Only the first three fields take effect. Unused positions are zeroed, so nothing of an
    // earlier pattern remains.
    for (int i = 0; i < 3; ++i) {
        if (i < kinds.size()) {
            g_barcodeFieldKind[i] = kinds.at(i);
            g_barcodeFieldLength[i] = lengths.value(i);
            g_barcodeFieldDecimals[i] = decimals.value(i);
            g_barcodeCountDecimals[i] = g_barcodeFieldDecimals[i];
            if (kinds.at(i) == Quantity) {
                const QString stored =
                    systemSettings({QStringLiteral("barcode_count_%1").arg(slotNumbers.at(i))}).value(0);
                if (!stored.isEmpty())
                    g_barcodeCountDecimals[i] = stored.toInt();
            }
        } else {
            g_barcodeFieldKind[i] = None;
            g_barcodeFieldLength[i] = 0;
            g_barcodeFieldDecimals[i] = 0;
            g_barcodeCountDecimals[i] = 0;
        }
    }
    if (kinds.size() > 3)
        qWarning() << "barcode format has more than three fields; the first three are used";

    const QStringList values = systemSettings({QStringLiteral("weighting"), QStringLiteral("piecework"),
                                               QStringLiteral("outputFixedKg")});
    // These are the flag digits for weighed and counted goods; an empty setting gives "22".
    g_weighingFormat = textOr(values.value(0), QStringLiteral("22"));
    g_pieceFormat = textOr(values.value(1), QStringLiteral("22"));
    g_outputFixedKg = values.value(2).toInt() != 0;

    // The trigger, output type and suffix in force are those triggerChoiceForMode gives. They are
    // not written back here; storeTriggerChoiceForMode does that.
    int pluginMode = 0;
    const TriggerChoice stored = storedTriggerChoice(&pluginMode);
    const TriggerChoice run = triggerChoiceForMode(pluginMode, stored);
    g_outputType = run.outputType;
    // Line feed choice 0 gives LF, 1 gives CR and 2 gives LF then CR; any other number leaves no
    // suffix.
    if (run.lineFeed == 0)
        g_lineFeed = QStringLiteral("\n");
    else if (run.lineFeed == 1)
        g_lineFeed = QStringLiteral("\r");
    else if (run.lineFeed == 2)
        g_lineFeed = QStringLiteral("\n\r");
    else
        g_lineFeed.clear();
    g_triggerMode = run.trigger;
}

TriggerChoice triggerChoiceForMode(int pluginMode, const TriggerChoice &stored)
{
    // Modes 1 and 2 with any nonzero stored trigger run weight trigger, keyboard output and suffix
    // 0. When the weight trigger is already stored, the stored output type and suffix stand even
    // in those modes.
    if ((pluginMode != 1 && pluginMode != 2) || stored.trigger == 0)
        return stored;
    return TriggerChoice{0, 1, 0};
}

TriggerChoice storedTriggerChoice(int *pluginMode)
{
    const QStringList values = systemSettings({QStringLiteral("triggerMode"), QStringLiteral("output_type"),
                                               QStringLiteral("line_feed_type"), QStringLiteral("pluginMode")});
    TriggerChoice stored;
    stored.trigger = values.value(0).toInt();
    // An empty output_type means keyboard (1); the other empty keys read as 0 through toInt.
    stored.outputType = textOr(values.value(1), QStringLiteral("1")).toInt();
    stored.lineFeed = values.value(2).toInt();
    if (pluginMode)
        *pluginMode = values.value(3).toInt();
    return stored;
}

bool storeTriggerChoiceForMode()
{
    int pluginMode = 0;
    const TriggerChoice stored = storedTriggerChoice(&pluginMode);
    const TriggerChoice run = triggerChoiceForMode(pluginMode, stored);
    // Nothing is written when the store already agrees, and true is returned.
    if (run == stored)
        return true;
    HubInterface *hub = HubInterface::instance();
    SqLite *store = hub ? hub->store() : nullptr;
    qInfo() << "trigger mode" << stored.trigger << "is not run in plug-in mode" << pluginMode << ": trigger"
            << run.trigger << "and output type" << run.outputType << "stored";
    // All three keys go in one call; with no hub or store the result is false.
    const bool taken = store
                       && store->setKeyValues(QStringLiteral("k = 'system_set'"),
                                              {{QStringLiteral("triggerMode"), QString::number(run.trigger)},
                                               {QStringLiteral("output_type"), QString::number(run.outputType)},
                                               {QStringLiteral("line_feed_type"), QString::number(run.lineFeed)}});
    if (!taken)
        qWarning() << "the trigger the plug-in mode runs was not stored";
    return taken;
}

// Why the pick cannot be handed on, or empty: a negative or non-finite
// number would be written as a wrong amount or as letters ("inf", "nan").
static QString refusalOf(const PriceInfo &info, double netWeight, double unitFactor, double total)
{
    const auto bad = [](double value) { return !std::isfinite(value) || value < 0; };
    // The checks run in this order, and the first that fails names the refusal.
    if (bad(info.price))
        return QStringLiteral("price %1 refused").arg(info.price);
    // Checked before rounding, and whether or not the pattern has a weight
    // field: -0.0001 kg must not become an item of 0.00.
    if (!info.isPiece && (bad(netWeight) || bad(netWeight * info.ratio)))
        return QStringLiteral("weight %1 refused").arg(netWeight);
    // The factor matters only when the weight is scaled for the field; with fixed kg it is not
    // used.
    if (!info.isPiece && !g_outputFixedKg && !std::isfinite(netWeight * unitFactor))
        return QStringLiteral("weight unit factor %1 refused").arg(unitFactor);
    // A count is checked only for its sign.
    if (info.isPiece && info.count < 0)
        return QStringLiteral("count %1 refused").arg(info.count);
    if (bad(total))
        return QStringLiteral("total %1 refused").arg(total);
    return QString();
}

QString saleWeightRefusal(const PriceInfo &info, double netKg, double capacityKg, double shownFactor,
                          int shownDecimals)
{
    if (info.isPiece || info.isFixedTotal)
        return QString();
    // Not a number is no weight either; nor is one the clerk sees, or the
    // label carries (3 decimals), as 0.
    const bool shownAsZero = !(QString::number(netKg * shownFactor, 'f', qBound(0, shownDecimals, 6)).toDouble() > 0)
                             || !(QString::number(netKg, 'f', 3).toDouble() > 0);
    if (!(netKg > 0) || shownAsZero)
        return QCoreApplication::translate("BarcodeOutput", "请将商品放上秤台");
    // Capacity is checked only once a weight counts as present; exactly capacityKg is accepted.
    if (netKg > capacityKg)
        return QCoreApplication::translate("BarcodeOutput", "无效重量");
    return QString();
}

QString unsteadyWeightRefusal(bool stable)
{
    if (stable || g_triggerMode != 0)   // 0: the scale's weight triggers
        return QString();
    HubInterface *hub = HubInterface::instance();
    SqLite *store = hub ? hub->store() : nullptr;
    // With no store the setting reads as empty, which is 0, and the pick is let through.
    const QString steady = store ? store->selectKeyValues({QStringLiteral("steady")}, QStringLiteral("v"),
                                                          QStringLiteral("k = 'weight_set'"), QStringLiteral("db"))
                                       .value(0)
                                 : QString();
    if (steady.toInt() == 0)
        return QString();
    return QCoreApplication::translate("BarcodeOutput", "商品未稳重，请稳重后点击");
}

// groupId -1 means the product has no group; otherwise the looked-up group must carry the same id.
bool isPriceGroupMissing(const PriceInfo &info)
{
    // A group that was not found leaves the pick's record empty.
    return info.groupId != -1 && info.group.id != info.groupId;
}

QString priceGroupMissingText()
{
    return QCoreApplication::translate("BarcodeOutput", "商品的价格组不存在，商品未输出");
}

QString productGoneText()
{
    return QCoreApplication::translate("BarcodeOutput", "该商品已不存在，商品未输出");
}

QString productDelistedText()
{
    return QCoreApplication::translate("BarcodeOutput", "该商品已下架，商品未输出");
}

QString getInputStr(PriceInfo &info, double netWeight, double unitFactor, QString *error)
{
    // Checked first, so a refused pick leaves no total text and none of the other fields are
    // filled.
    if (isPriceGroupMissing(info)) {
        info.totalText.clear();
        qWarning() << "price group" << info.groupId << "of product" << info.code << "missing; pick refused";
        if (error)
            *error = priceGroupMissingText();
        return QString();
    }
    info.weight = netWeight;
    double quantity;
    // Counted goods keep up to 6 significant digits; weighed goods show netWeight times ratio with
    // 3 decimals.
    if (info.isPiece) {
        quantity = info.count;
        info.quantityText = QString::number(quantity, 'g', 6);
    } else {
        quantity = netWeight * info.ratio;
        info.quantityText = QString::number(quantity, 'f', 3);
    }
    // A typed fixed total is read from its text; otherwise it is price × discount × quantity, e.g.
    // 12.00 × 0.9 × 1.5 kg gives 16.2.
    const double total = info.isFixedTotal ? info.fixedTotalText.toDouble() : info.price * info.discount * quantity;
    if (const QString message = refusalOf(info, netWeight, unitFactor, total); !message.isEmpty()) {
        info.totalText.clear();
        qWarning() << message;
        if (error)
            *error = message;
        return QString();
    }
    // The barcode's total field uses the value parsed back from formatPrice's text, so it carries
    // the same rounded amount as totalText.
    info.totalText = formatPrice(total);
    const double roundedTotal = info.totalText.toDouble();
    if (roundedTotal < 0) {
        const QString message = QStringLiteral("negative total refused: %1").arg(roundedTotal);
        qWarning() << message;
        if (error)
            *error = message;
        return QString();
    }
    // A grouped product goes out under its group's code.
    const QString code = info.groupId == -1 ? info.code : info.group.code;

    QString text;
    if (g_barcodeHasFlag)
        text += info.isPiece ? g_pieceFormat : g_weighingFormat;
    for (int i = 0; i < 3; ++i) {
        const int length = g_barcodeFieldLength[i];
        double number = 0;
        int decimals = g_barcodeFieldDecimals[i];
        switch (g_barcodeFieldKind[i]) {
        // Code and PLU fields are cut or padded by codeField and never refused; continue skips the
        // number formatting.
        case Code: text += codeField(code, length); continue;
        case Plu: text += codeField(info.plu, length); continue;
        case Total: number = roundedTotal; break;
        // The unit price goes out without the discount.
        case UnitPrice: number = info.price; break;
        case Quantity:
            if (info.isPiece) {
                number = info.count;
                decimals = g_barcodeCountDecimals[i];
            } else {
                // Weighed goods go out in kg when fixed kg is set, else as netWeight × unitFactor.
                // Example: 1.25 in an NN.NNN field gives "01250".
                number = g_outputFixedKg ? netWeight : netWeight * unitFactor;
            }
            break;
        default: continue;
        }
        const QString field = numberField(number, length, decimals);
        // A non-finite value gets the "does not fit" text, since only negatives get the other one.
        if (field.isEmpty()) {
            const QString reason = number < 0 ? QStringLiteral("negative value %1 for barcode field %2")
                                              : QStringLiteral("value %1 does not fit barcode field %2");
            const QString message = reason.arg(number).arg(i + 1);
            qWarning() << message;
            if (error)
                *error = message;
            return QString();
        }
        text += field;
    }
    // The check digit covers the flag and every field and is added before the suffix.
    if (g_barcodeCheckDigit)
        addCheckDigit(text);
    text += g_lineFeed;
    qDebug().noquote() << "test::::::::::::" + text + code;
    return text;
}

void addCheckDigit(QString &digits)
{
    // Digits from the right weigh 3, 1, 3 and so on, and non-digits are skipped without changing
    // the alternation. For "12345" the sum is 15+4+9+2+3 = 33, and (10 - 3) % 10 = 7 gives
    // "123457"; a sum ending in 0 gives 0.
    int sum = 0;
    int weight = 3;
    for (int i = digits.size() - 1; i >= 0; --i) {
        const QChar c = digits.at(i);
        if (!c.isDigit())
            continue;
        sum += c.digitValue() * weight;
        weight = weight == 3 ? 1 : 3;
    }
    digits += QChar('0' + (10 - sum % 10) % 10);
}

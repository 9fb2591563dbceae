// Label printing of a pick: the applied templates, loading a template from
// the store, filling its text fields and printing it.

#include "sendinput.h"

#include <QDebug>

#include "barcodeoutput.h"
#include "hubinterface.h"
#include "sqlite.h"
#include "yalolabelprinter.h"

// Read only here, to fill the "mdmc" field of a label.
extern QString g_storeName;   // the store's name, from the service's details

namespace {

// True only when the pick belongs to a price group that names its own template. That template is
// then loaded by id and used in place of the applied type-0 template.
bool hasGroupTemplate(const PriceInfo &pick)
{
    return pick.groupId != -1 && pick.group.label_id != -1;
}

// Removes every newline and carriage return, not only trailing ones, so the barcode is a single
// line; for example, "123\r\n" gives "123".
QString withoutLineBreaks(QString code)
{
    code.remove(QLatin1Char('\n'));
    code.remove(QLatin1Char('\r'));
    return code;
}

} // namespace

// Each label's date fields come from a single call, so a clock set with setClock fixes every
// printed date.
QDateTime YaloSendInput::now() const
{
    return clock ? clock() : QDateTime::currentDateTime();
}

// pluginMode 1 only prints a label and hands nothing over. Mode 2 hands over first and prints only
// when the POS took the code. Any other mode only hands over. StringOutput and KeyboardOutput both
// go through sendText.
int YaloSendInput::outputProduct(PriceInfo &pick, QString code, int labelType, QString *handOffError)
{
    if (handOffError)
        handOffError->clear();
    HubInterface *hub = HubInterface::instance();
    // Without a hub the mode counts as 0, so the pick is handed over and no label is printed.
    const int pluginMode = hub ? hub->pluginMode() : 0;
    // A price group that is not there has no code for the POS and no name
    // for the label: such a pick goes nowhere.
    if (isPriceGroupMissing(pick)) {
        qWarning() << "price group" << pick.groupId << "of the pick of" << pick.code
                   << "is missing; not handed over, label not printed";
        if (handOffError)
            *handOffError = priceGroupMissingText();
        return 0;
    }
    // For labelType 0, the price group's own template wins over the applied type-0 template;
    // labelType 2 takes the applied type-2 template.
    if (pluginMode == 1) {
        LabelPrint label;
        if (labelType == 0)
            label = hasGroupTemplate(pick) ? loadLabelTemplate(pick.group.label_id) : labelTemplateType0;
        else if (labelType == 2)
            label = labelTemplateType2;
        // A template without elements would print a blank label, so it fails just as a missing
        // template does.
        if (label.id == -1 || label.items.isEmpty()) {
            qWarning() << "no label template with elements for the pick of" << pick.code << "; nothing printed";
            return 0;
        }
        if (!fillLabel(code, pick, label))
            return 0;
        return printLabel(label);
    }

    bool handedOver = false;
    if (g_outputType == TcpOutput)
        handedOver = sendTcpCode(code, handOffError);
    else if (g_outputType == UdpOutput)
        handedOver = sendUdpCode(code, handOffError);
    else
        handedOver = sendText(code, handOffError);
    // Only mode 2 expects a label, so only mode 2 logs that it was skipped; the result is 0 either
    // way.
    if (pluginMode == 2 && !handedOver)
        qWarning() << "pick of" << pick.code << "not handed over; label not printed";
    // Only mode 2 with a successful hand-off goes past this point. For example, mode 0 with a
    // taken text returns 1 and prints no label.
    if (pluginMode != 2 || !handedOver)
        return handedOver ? 1 : 0;
    return labelAfterHandOff(pick, code);
}

void YaloSendInput::outputProductLater(const PriceInfo &pick, const QString &code, QObject *context,
                                       OutputDone done, OutputDone orphaned)
{
    HubInterface *hub = HubInterface::instance();
    const int pluginMode = hub ? hub->pluginMode() : 0;
    // Every route except the keyboard-input hand-off finishes at once through outputProduct with
    // label type 0, so done runs before this returns. The pick is copied because outputProduct
    // takes it by non-const reference.
    if (pluginMode == 1 || isPriceGroupMissing(pick)
        || (g_outputType == TcpOutput || g_outputType == UdpOutput)) {
        PriceInfo handed = pick;
        QString handOffError;
        const int result = outputProduct(handed, code, 0, &handOffError);
        done(result, handOffError);
        return;
    }
    // The text and its label are this object's business to the end: a
    // window rebuilt while the program takes the text does not take back
    // the label of a pick the POS got.
    const QPointer<QObject> caller(context);
    sendTextLater(code, this, [this, pick, code, pluginMode, caller, done, orphaned](bool taken, const QString &reason) {
        int result = 0;
        // A text that was not taken gives 0 and no label, and only then is its reason passed on.
        if (!taken) {
            if (pluginMode == 2)
                qWarning() << "pick of" << pick.code << "not handed over; label not printed";
        } else {
            // Copied again because the captured pick is const and labelAfterHandOff takes a
            // mutable one.
            PriceInfo handed = pick;
            result = pluginMode == 2 ? labelAfterHandOff(handed, code) : 1;
        }
        if (caller)
            done(result, taken ? QString() : reason);
        else if (orphaned)
            orphaned(result, taken ? QString() : reason);
    }, context);
}

// With neither a group template nor an applied type-0 template, a taken pick counts as done (1)
// without a label. A group template that cannot be loaded gives 0, even though the POS already has
// the code.
int YaloSendInput::labelAfterHandOff(PriceInfo &pick, const QString &code)
{
    // Double print: the label goes with a pick the POS took, so that the
    // retry of a failed hand-off prints one label, not one per touch.
    LabelPrint label;
    if (hasGroupTemplate(pick)) {
        label = loadLabelTemplate(pick.group.label_id);
        if (label.id == -1) {
            // Handed over, but the label the group asks for cannot be made:
            // the panel says the label was not printed.
            qWarning() << "label template" << pick.group.label_id << "of the price group is missing; nothing printed";
            return 0;
        }
    } else {
        if (!hasLabelTemplateType0())
            return 1;
        label = labelTemplateType0;
    }
    if (label.items.isEmpty()) {
        qWarning() << "label template" << label.id << "has no elements; nothing printed";
        return 0;
    }
    if (!fillLabel(code, pick, label))
        return 0;
    return printLabel(label);
}

// Asks the injected loader by id and takes the first row. With no loader or no row, it returns id
// -1, which the callers test for.
LabelPrint YaloSendInput::loadLabelTemplate(int id)
{
    const QList<LabelPrint> labels =
        templateLoader ? templateLoader(QStringLiteral("id = ?"), {id}) : QList<LabelPrint>();
    if (!labels.isEmpty())
        return labels.first();
    LabelPrint none;
    none.id = -1;
    return none;
}

// Finds the product, loads its eight paragraph parts, then writes a value into each "txt" item
// according to its field. Items of other types, items with no field, and unknown field names keep
// their values.
bool YaloSendInput::fillLabel(QString code, PriceInfo &pick, LabelPrint &label)
{
    // An exact text match wins; "007" is never product "7".
    QList<GoodsLabelData> products;
    if (productLoader)
        products = productLoader(SqLite::productCodeCondition(), SqLite::productCodeBinds(pick.code));
    if (products.isEmpty()) {
        qWarning() << "product" << pick.code << "not found; label not printed";
        return false;
    }
    GoodsLabelData product = products.first();
    // The condition may match several rows. An exact bh match replaces the first row, which is
    // kept only when nothing matches exactly.
    for (const GoodsLabelData &candidate : qAsConst(products)) {
        if (candidate.bh == pick.code) {
            product = candidate;
            break;
        }
    }

    const QString barcode = withoutLineBreaks(code);
    label.barcode = barcode;

    // part1 to part8 print empty when the product has no paragraph (id -1) or its row is missing.
    QStringList parts;
    for (int i = 0; i < 8; ++i)
        parts << QString();
    HubInterface *hub = HubInterface::instance();
    SqLite *store = hub ? hub->store() : nullptr;
    if (product.paragraphId != -1) {
        const SqlRows rows = store ? store->selectSqlValue(
                                         QStringLiteral("part1, part2, part3, part4, part5, part6, part7, part8"),
                                         QStringLiteral("id = ?"), QStringLiteral("paragraph"), {product.paragraphId})
                                   : SqlRows();
        // A row with fewer than eight columns counts as not found, so no index beyond its end is
        // read.
        if (!rows.isEmpty() && rows.first().size() >= 8) {
            for (int i = 0; i < 8; ++i)
                parts[i] = rows.first().at(i).toString();
        } else {
            qWarning() << "paragraph" << product.paragraphId << "of product" << product.bh
                       << "not found; its parts print empty";
        }
    }

    const QDateTime current = now();
    const QString yuan = tr("元");
    const QString unit = hub ? hub->unitToDisplay(pick.unit) : pick.unit;
    // A pick in a price group prints the group's name and code in place of the product's.
    const bool inGroup = pick.groupId != -1;
    for (LabelPrintItem &item : label.items) {
        if (item.type != QLatin1String("txt") || item.field.isEmpty())
            continue;
        const QString &field = item.field;
        // A nonzero enable appends the unit or the currency sign to the price, weight and amount
        // fields.
        const bool withUnit = item.enable != 0;
        if (field == QLatin1String("mc")) {
            item.value = inGroup ? pick.group.name : product.mc;
        } else if (field == QLatin1String("bh")) {
            item.value = inGroup ? pick.group.code : product.bh;
        } else if (field == QLatin1String("tm")) {
            item.value = barcode;
        } else if (field == QLatin1String("dysj")) {
            item.value = current.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        } else if (field == QLatin1String("rq")) {
            item.value = current.date().toString(QStringLiteral("yyyy-MM-dd"));
        } else if (field == QLatin1String("sj")) {
            item.value = current.time().toString(QStringLiteral("hh:mm:ss"));
        } else if (field == QLatin1String("lsj")) {
            // Unit price times discount, with two decimals. For example, 12.5 × 0.8 gives "10.00",
            // or "10.00元/kg" with the unit on when the displayed unit is kg.
            const QString price = QString::number(pick.price * pick.discount, 'f', 2);
            item.value = withUnit ? QStringLiteral("%1%2/%3").arg(price, yuan, unit) : price;
        } else if (field == QLatin1String("cz")) {
            if (pick.isPiece) {
                item.value = withUnit ? QStringLiteral("%1%2").arg(pick.count).arg(unit) : QString::number(pick.count);
            } else {
                // Weighed goods print kilograms with three decimals; for example, 0.4567 gives
                // "0.457", or "0.457kg" with the unit on.
                const QString weight = QString::number(pick.weight, 'f', 3);
                item.value = withUnit ? QStringLiteral("%1kg").arg(weight) : weight;
            }
        } else if (field == QLatin1String("tare")) {
            item.value = pick.weightText;
        } else if (field == QLatin1String("zj")) {
            // A fixed total, when set, wins over the computed total.
            const QString amount = pick.isFixedTotal ? pick.fixedTotalText : pick.totalText;
            item.value = withUnit ? amount + yuan : amount;
        } else if (field == QLatin1String("dw")) {
            item.value = unit;
        } else if (field == QLatin1String("bzq")) {
            item.value = QString::number(product.bzq);
        } else if (field == QLatin1String("yxq")) {
            // A shelf life of 0 days expires today; a negative one is no
            // shelf life and gives no date.
            item.value = product.bzq >= 0
                             ? current.date().addDays(product.bzq).toString(QStringLiteral("yyyy-MM-dd"))
                             : QString();
        } else if (field == QLatin1String("mdmc")) {
            item.value = g_storeName;
        } else if (field == QLatin1String("plu")) {
            item.value = product.plu;
        } else if (field == QLatin1String("AddUpCount") || field == QLatin1String("AddUpPrice")) {
            item.value = tr("不支持累计");
        } else if (field == QLatin1String("scaleName")) {
            item.value = QString();
        } else if (field == QLatin1String("originalPrice")) {
            item.value = product.lsj;
        } else if (field == QLatin1String("originalAmount")) {
            item.value = pick.amountText;
        } else if (field.size() == 5 && field.startsWith(QLatin1String("part")) && field.at(4) >= QLatin1Char('1')
                   && field.at(4) <= QLatin1Char('8')) {
            // Only "part1" through "part8" reach this line. The digit minus one is the index, so
            // "part3" reads parts[2].
            item.value = parts.at(field.at(4).digitValue() - 1);
        }
    }
    return true;
}

int YaloSendInput::printLabel(LabelPrint label)
{
    HubInterface *hub = HubInterface::instance();
    // A printer set with setLabelPrinter wins over the hub's. With neither, the label is not
    // printed, a warning is logged, and 0 is returned.
    YaloLabelPrinter *printer = labelPrinter ? labelPrinter : hub ? hub->labelPrinter() : nullptr;
    if (!printer) {
        qWarning() << "no label printer; label not printed";
        return 0;
    }
    return printer->printLabel(label) ? 1 : 0;
}

// The scale barcode format editor of the system page: seven quick buttons,
// the list of predefined patterns and the three-slot custom editor. Every
// change is stored as `barcode_format` and handed to the POS text builder at
// once.

#include "settingwidget.h"
#include "ui_settingwidget.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDebug>
#include <QStackedWidget>

#include "barcodeoutput.h"
#include "hubinterface.h"
#include "reminderlabel.h"
#include "sqlite.h"

namespace {

// The row filter for the `system_set` settings row, shared by every read and write of barcode keys
// in this file.
const QString systemSet = QStringLiteral("k = 'system_set'");

// Segment codes: the index of a slot's type list and of its page stack.
enum SlotType { SlotNone = 0, SlotCode = 1, SlotAmount = 2, SlotQuantity = 3, SlotUnitPrice = 4, SlotPlu = 5 };

// Maps a slot type to its pattern letter by index: SlotNone gives 'O', SlotCode 'W', SlotAmount
// 'E', SlotQuantity 'N', SlotUnitPrice 'P' and SlotPlu 'U'. A type outside 0..5 also gives 'O'.
QChar slotLetter(int type)
{
    static const char letters[] = {'O', 'W', 'E', 'N', 'P', 'U'};
    return QLatin1Char(type >= 0 && type <= SlotPlu ? letters[type] : 'O');
}

// The pattern part of a stored or listed format ("1: FFWWWWWEEE.EEC").
QString patternOf(const QString &format)
{
    // Takes the second space-separated piece: "1: FFWWWWWEEE.EEC" gives "FFWWWWWEEE.EEC". A text
    // without a space gives an empty string, so callers holding a bare pattern check for a space
    // first.
    return format.split(QLatin1Char(' ')).value(1);
}

} // namespace

QComboBox *SettingWidget::barcodeSlotList(const char *name, int slot) const
{
    // Fills the slot number into the object name, so ("comboBox_length_%1", 2) looks up
    // "comboBox_length_2". The result is null when the form has no such child.
    return findChild<QComboBox *>(QString::fromLatin1(name).arg(slot));
}

// Routes every editor list (the flag list plus up to eight lists per slot) to
// getCustomBarcodeFormat, so any edit rebuilds and stores the custom format. Lists the form lacks
// are skipped.
void SettingWidget::connectBarcodeEditor()
{
    // The check digit list takes its part after its own setting is stored
    // (on_comboBox_check_currentIndexChanged): a refused one edits nothing.
    QList<QComboBox *> lists{ui->comboBox_F};
    for (int slot = 1; slot <= 3; ++slot) {
        for (const char *name : {"comboBox_barcode_%1", "comboBox_length_%1", "comboBox_artnum_%1",
                                 "comboBox_amount_%1", "comboBox_count_%1", "comboBox_weight_%1",
                                 "comboBox_unitprice_%1", "comboBox_plu_%1"}) {
            if (QComboBox *list = barcodeSlotList(name, slot))
                lists << list;
        }
    }
    // Qt::UniqueConnection lets this run again without getCustomBarcodeFormat firing twice per
    // change.
    for (QComboBox *list : qAsConst(lists))
        connect(list, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &SettingWidget::getCustomBarcodeFormat, Qt::UniqueConnection);
}

// An exclusive button group does not let its checked button be unchecked, so exclusivity is
// dropped for that one step. Afterwards barcodeButtonIndex is -1, meaning no quick button is
// shown.
void SettingWidget::uncheckBarcodeButton()
{
    if (QAbstractButton *button = barcodeButtonGroup->button(barcodeButtonIndex)) {
        barcodeButtonGroup->setExclusive(false);
        button->setChecked(false);
        barcodeButtonGroup->setExclusive(true);
    }
    barcodeButtonIndex = -1;
}

// Fills the editor from the store: an empty value starts the first predefined format, a custom one
// ("0…") uses entry 0, an unlisted one is shown as entry 0 without being stored, and a listed one
// is selected by its text.
void SettingWidget::loadBarcodeFormat()
{
    SqLite *db = hubStore();
    // The two values come back in the order of the key list: the format first, then the button
    // index.
    const QStringList values =
        db ? db->selectKeyValues({QStringLiteral("barcode_format"), QStringLiteral("barcode_button_index")},
                                 QStringLiteral("v"), systemSet, QStringLiteral("db"))
           : QStringList();
    const QString format = values.value(0);
    // An empty stored button index becomes -1, which matches no button in the group.
    const int storedButton = values.value(1).isEmpty() ? -1 : values.value(1).toInt();
    // The custom entry's format when the store holds no custom one.
    customBarcodeFormat = QStringLiteral("0: FFC");

    if (format.isEmpty()) {
        ui->comboBox_barcode_format->setCurrentText(QStringLiteral("1: FFWWWWWEEE.EEC"));
        ui->pushButton_a->setChecked(true);
        barcodeButtonIndex = 0;
        // The fill's own write: a refusal is logged, and the button is shown
        // only once the store holds it.
        if (!writeSystem(QStringLiteral("barcode_button_index"), QStringLiteral("0")))
            uncheckBarcodeButton();
    } else if (format.startsWith(QLatin1Char('0'))) {
        // Entry 0 stands for the custom format, which the handler below reads from
        // customBarcodeFormat rather than from the list text.
        customBarcodeFormat = format;
        ui->comboBox_barcode_format->setCurrentIndex(0);
    } else if (ui->comboBox_barcode_format->findText(format) < 0) {
        // A format this list does not know is applied as it is and kept:
        // the stored value changes only when the clerk chooses another.
        const bool was = barcodeFormatUpdating;
        // Keeps getCustomBarcodeFormat from storing while analysisBarcodeFormatUI moves the slot
        // lists. The previous flag value is restored afterwards.
        barcodeFormatUpdating = true;
        // Shown as the custom entry without storing that entry's own over it.
        customBarcodeFormat = format;
        {
            // The blocker stops the index change from reaching the handler, which would store the
            // custom entry over the unknown format.
            const QSignalBlocker quiet(ui->comboBox_barcode_format);
            ui->comboBox_barcode_format->setCurrentIndex(0);
        }
        // A stored value without a space is taken as a bare pattern.
        const QString pattern = format.contains(QLatin1Char(' ')) ? patternOf(format) : format;
        analysisBarcodeFormat(pattern);
        analysisBarcodeFormatUI(pattern);
        barcodeFormatUpdating = was;
        // Returns before the quick button step, so no button is checked for an unlisted format.
        return;
    } else {
        ui->comboBox_barcode_format->setCurrentText(format);
    }

    // Called directly so that parsing and display run even when setting the text left the index
    // unchanged.
    on_comboBox_barcode_format_currentIndexChanged(ui->comboBox_barcode_format->currentText());

    // A quick button is checked again only for a predefined entry, and only when the button's
    // whatsThis equals the stored format.
    if (ui->comboBox_barcode_format->currentIndex() != 0 && storedButton >= 0) {
        QAbstractButton *button = barcodeButtonGroup->button(storedButton);
        if (button && button->whatsThis() == format) {
            button->setChecked(true);
            barcodeButtonIndex = storedButton;
        }
    }
}

void SettingWidget::on_comboBox_barcode_format_currentIndexChanged(const QString &arg1)
{
    // A format being shown (one this list does not know) is not a choice.
    if (barcodeFormatUpdating)
        return;
    // When entry 0 is current, the format stored is the held custom one.
    const QString format = ui->comboBox_barcode_format->currentIndex() == 0 ? customBarcodeFormat : arg1;
    // A format the store refused is neither shown nor used: the stored one stays.
    if (!writeSystem(QStringLiteral("barcode_format"), format)) {
        showStoredBarcodeFormat();
        return;
    }
    const bool was = barcodeFormatUpdating;
    // Set while the slot lists are filled, so their change signals take getCustomBarcodeFormat's
    // updating branch and store nothing.
    barcodeFormatUpdating = true;
    const QString pattern = patternOf(format);
    analysisBarcodeFormat(pattern);
    analysisBarcodeFormatUI(pattern);
    barcodeFormatUpdating = was;
}

// Shows the stored format and quick button again without writing anything. It is used after any
// refused write, so the page matches the store.
void SettingWidget::showStoredBarcodeFormat()
{
    SqLite *db = hubStore();
    const QStringList stored =
        db ? db->selectKeyValues({QStringLiteral("barcode_format"), QStringLiteral("barcode_button_index")},
                                 QStringLiteral("v"), systemSet, QStringLiteral("db"))
           : QStringList();
    // An empty store shows the first quick format, as the page's fill does.
    const QString format = stored.value(0).isEmpty() ? QStringLiteral("1: FFWWWWWEEE.EEC") : stored.value(0);
    const bool was = barcodeFormatUpdating;
    barcodeFormatUpdating = true;
    {
        const QSignalBlocker quiet(ui->comboBox_barcode_format);
        // A custom format is never looked up in the list. An unlisted one (-1) becomes the custom
        // format and is shown at index 0 through qMax.
        const int listed = format.startsWith(QLatin1Char('0')) ? -1 : ui->comboBox_barcode_format->findText(format);
        if (listed < 0)
            customBarcodeFormat = format;
        ui->comboBox_barcode_format->setCurrentIndex(qMax(0, listed));
    }
    const QString pattern = format.contains(QLatin1Char(' ')) ? patternOf(format) : format;
    analysisBarcodeFormat(pattern);
    analysisBarcodeFormatUI(pattern);
    barcodeFormatUpdating = was;
    const int button = stored.value(1).isEmpty() ? -1 : stored.value(1).toInt();
    QAbstractButton *quick = barcodeButtonGroup->button(button);
    if (quick && quick->whatsThis() == format) {
        quick->setChecked(true);
        barcodeButtonIndex = button;
    } else {
        uncheckBarcodeButton();
    }
}

// The index is the button's id in barcodeButtonGroup. The button index is stored first, and a
// refusal shows the stored state instead.
void SettingWidget::pushButton_barcode_format_clicked(int index)
{
    QAbstractButton *button = barcodeButtonGroup->button(index);
    if (!button)
        return;
    if (!writeSystem(QStringLiteral("barcode_button_index"), QString::number(index))) {
        showStoredBarcodeFormat();
        return;
    }
    button->setChecked(true);
    barcodeButtonIndex = index;
    // Selects the predefined entry whose text is the button's whatsThis format.
    ui->comboBox_barcode_format->setCurrentText(button->whatsThis());
}

void SettingWidget::getCustomBarcodeFormat()
{
    // While a format is being shown, the quick button is only unchecked once the list no longer
    // shows that button's format.
    if (barcodeFormatUpdating) {
        if (barcodeButtonIndex != -1) {
            QAbstractButton *button = barcodeButtonGroup->button(barcodeButtonIndex);
            if (!button || ui->comboBox_barcode_format->currentText() != button->whatsThis())
                uncheckBarcodeButton();
        }
        return;
    }
    // Raised so the setCurrentIndex(0) below returns early in the format handler and does not
    // write a second time.
    barcodeFormatUpdating = true;
    if (barcodeButtonIndex != -1)
        uncheckBarcodeButton();

    QString pattern;
    SqLite::SettingsPairs stored;   // the slots' counts, then the format: one write
    // Index 1 of the flag list puts "FF" at the front of the pattern.
    if (ui->comboBox_F->currentIndex() == 1)
        pattern += QStringLiteral("FF");
    for (int slot = 1; slot <= 3; ++slot) {
        QComboBox *typeList = barcodeSlotList("comboBox_barcode_%1", slot);
        const int type = typeList ? typeList->currentIndex() : SlotNone;
        const QChar letter = slotLetter(type);
        switch (type) {
        case SlotCode:
        case SlotPlu: {
            QComboBox *lengths = barcodeSlotList(type == SlotCode ? "comboBox_artnum_%1" : "comboBox_plu_%1", slot);
            // The letter repeated once per length, then '1'. A code slot with artnum index 4 gives
            // "WWWWW1".
            pattern += QString(lengths->currentIndex() + 1, letter) + QLatin1Char('1');
            break;
        }
        case SlotAmount:
        case SlotQuantity:
        case SlotUnitPrice: {
            QComboBox *lengthList = barcodeSlotList("comboBox_length_%1", slot);
            // An empty length list (it is cleared for code and PLU slots) counts as length 5, the
            // default that initBarcodeLengthComboBox selects.
            const int length = lengthList->count() == 0 ? 5 : lengthList->currentIndex() + 1;
            const char *decimalsName = type == SlotAmount     ? "comboBox_amount_%1"
                                       : type == SlotQuantity ? "comboBox_weight_%1"
                                                              : "comboBox_unitprice_%1";
            const int decimals = barcodeSlotList(decimalsName, slot)->currentIndex();
            QString segment(qMax(0, length), letter);
            // The dot goes before the last `decimals` letters: amount length 5 with 2 decimals
            // gives "EEE.EE", then "EEE.EE1".
            if (decimals > 0 && length - decimals >= 0)
                segment.insert(length - decimals, QLatin1Char('.'));
            // Stored with the pattern, in the same write.
            if (type == SlotQuantity)
                stored.append({QStringLiteral("barcode_count_%1").arg(slot),
                               QString::number(barcodeSlotList("comboBox_count_%1", slot)->currentIndex())});
            pattern += segment + QLatin1Char('1');
            break;
        }
        default:
            // An empty slot adds a single 'O' and no '1'.
            pattern += QLatin1Char('O');
            break;
        }
    }
    // Example: flag on, code of length 5, amount 5/2, an empty slot and a check digit give "0:
    // FFWWWWW1EEE.EE1OC".
    if (ui->comboBox_check->currentIndex() == 1)
        pattern += QLatin1Char('C');

    // The edited format is used only once the store took it, with its counts.
    const QString edited = QStringLiteral("0: ") + pattern;
    stored.append({QStringLiteral("barcode_format"), edited});
    // The counts and the format go in one write. On refusal the flag is cleared first, so it stays
    // false after showStoredBarcodeFormat restores its saved value.
    if (!writeChoices(systemSet, stored)) {
        barcodeFormatUpdating = false;
        showStoredBarcodeFormat();
        return;
    }
    customBarcodeFormat = edited;
    // The flag is still raised here, so the format handler returns early and does not store the
    // format again.
    ui->comboBox_barcode_format->setCurrentIndex(0);
    analysisBarcodeFormat(pattern);
    analysisBarcodeFormatUI(pattern);
    barcodeFormatUpdating = false;
}

void SettingWidget::analysisBarcodeFormatUI(QString barcodeFormat)
{
    // The parse gives the flag and check digit settings and up to three slots, each with a kind,
    // length and decimals.
    const BarcodePattern parsed = parseBarcodePattern(barcodeFormat);
    ui->comboBox_F->setCurrentIndex(parsed.hasFlag ? 1 : 0);
    ui->comboBox_check->setCurrentIndex(parsed.checkDigit ? 1 : 0);
    ui->label_checkcode_len->setText(parsed.checkDigit ? tr("长度：1") : QString());

    // Count decimals are kept per slot: with a predefined entry the slot
    // shows the pattern's own decimals, with the custom entry the stored ones.
    QStringList countKeys;
    // The quantity counts stored by getCustomBarcodeFormat are read so that the custom entry shows
    // them.
    for (int slot = 1; slot <= 3; ++slot)
        countKeys << QStringLiteral("barcode_count_%1").arg(slot);
    SqLite *db = hubStore();
    const QStringList storedCounts =
        db ? db->selectKeyValues(countKeys, QStringLiteral("v"), systemSet, QStringLiteral("db")) : QStringList();

    for (int slot = 1; slot <= 3; ++slot) {
        // A slot past the parsed ones takes a default-constructed BarcodeSlot.
        const BarcodeSlot field = slot <= parsed.places.size() ? parsed.places.at(slot - 1) : BarcodeSlot{};
        QComboBox *typeList = barcodeSlotList("comboBox_barcode_%1", slot);
        auto *pages = findChild<QStackedWidget *>(QStringLiteral("stackedWidget_barcode_%1").arg(slot));
        QComboBox *lengthList = barcodeSlotList("comboBox_length_%1", slot);
        // A slot whose type list, page stack or length list is missing is left untouched.
        if (!typeList || !pages || !lengthList)
            continue;
        // The kind is used directly as the index of both the type list and the page stack.
        typeList->setCurrentIndex(field.kind);
        pages->setCurrentIndex(field.kind);
        switch (field.kind) {
        case SlotCode:
            // Clearing the length list for code slots makes getCustomBarcodeFormat fall back to
            // length 5 if the slot later becomes a number slot.
            lengthList->clear();
            // The length-N entry sits at index N-1.
            barcodeSlotList("comboBox_artnum_%1", slot)->setCurrentIndex(field.length - 1);
            break;
        case SlotPlu:
            lengthList->clear();
            barcodeSlotList("comboBox_plu_%1", slot)->setCurrentIndex(field.length - 1);
            break;
        case SlotAmount:
        case SlotQuantity:
        case SlotUnitPrice:
            // The length list is rebuilt only when empty, so an existing list keeps its items.
            if (lengthList->count() == 0)
                initBarcodeLengthComboBox(*lengthList);
            lengthList->setCurrentIndex(field.length - 1);
            if (field.kind == SlotAmount) {
                barcodeSlotList("comboBox_amount_%1", slot)->setCurrentIndex(field.decimals);
            } else if (field.kind == SlotUnitPrice) {
                barcodeSlotList("comboBox_unitprice_%1", slot)->setCurrentIndex(field.decimals);
            } else {
                barcodeSlotList("comboBox_weight_%1", slot)->setCurrentIndex(field.decimals);
                // A predefined entry shows the pattern's decimals as the count. The custom entry
                // shows the stored count, and an empty value reads as 0.
                barcodeSlotList("comboBox_count_%1", slot)
                    ->setCurrentIndex(ui->comboBox_barcode_format->currentIndex() != 0
                                          ? field.decimals
                                          : storedCounts.value(slot - 1).toInt());
            }
            break;
        default:
            lengthList->clear();
            break;
        }
    }
}

void SettingWidget::initBarcodeLengthComboBox(QComboBox &lengthComboBox)
{
    lengthComboBox.clear();
    // The list holds lengths 1 to 18. Index 4 selects length 5.
    for (int length = 1; length <= 18; ++length)
        lengthComboBox.addItem(QStringLiteral("%1: %2").arg(tr("长度")).arg(length));
    lengthComboBox.setCurrentIndex(4);
}

void SettingWidget::on_comboBox_F_currentIndexChanged(int index)
{
    // The two edits are enabled only while the flag list is not at index 0.
    ui->lineEdit_piecework->setEnabled(index != 0);
    ui->lineEdit_weighting->setEnabled(index != 0);
}

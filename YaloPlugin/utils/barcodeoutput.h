#pragma once

#include <QList>
#include <QString>

#include "priceinfo.h"

// The text handed to the POS for a pick: a scale barcode laid out by the
// pattern chosen in the settings (F flag, W code, E total, N weight or count,
// P unit price, U PLU, C check digit, "." implied decimal point), followed
// by the configured line ending.

extern bool g_barcodeHasFlag;
extern bool g_barcodeCheckDigit;
extern int g_barcodeFieldKind[3];       // 0 none, 1 W, 2 E, 3 N, 4 P, 5 U
extern int g_barcodeFieldLength[3];
extern int g_barcodeFieldDecimals[3];
extern int g_barcodeCountDecimals[3];   // N fields of counted goods
extern QString g_weighingFormat;
extern QString g_pieceFormat;
extern QString g_lineFeed;
extern int g_outputType;
extern int g_triggerMode;
extern bool g_outputFixedKg;

// One slot of a pattern: a field (kind 1..5, length, decimals) or an empty
// slot (kind 0) that the format editor writes as "O".
struct BarcodeSlot
{
    int kind = 0;
    int length = 0;
    int decimals = 0;
};

// A pattern split into its flag, check digit and slots in order. Slot
// numbers (1-based positions in `places`, empty ones included) name the
// stored count decimals "barcode_count_<slot>" for the editor and the reader
// alike, so an empty slot before an N slot shifts nothing.
struct BarcodePattern
{
    bool hasFlag = false;
    bool checkDigit = false;
    QList<BarcodeSlot> places;
};
BarcodePattern parseBarcodePattern(const QString &pattern);

// Parses a pattern such as "FFWWWWWEEE.EEC" and reads the output settings:
// the trigger, output type and suffix are those triggerChoiceForMode gives.
void analysisBarcodeFormat(QString pattern);

// The trigger, the output type and the barcode suffix, which run together
// (`system_set` `triggerMode`, `output_type`, `line_feed_type`).
struct TriggerChoice
{
    int trigger = 0;      // 0 weight, 1 TCP, 2 UDP
    int outputType = 1;   // 0 string, 1 keyboard, 2 TCP, 3 UDP
    int lineFeed = 0;     // the suffix choice
    bool operator==(const TriggerChoice &other) const
    {
        return trigger == other.trigger && outputType == other.outputType && lineFeed == other.lineFeed;
    }
    bool operator!=(const TriggerChoice &other) const { return !(*this == other); }
};

// What a device of plug-in mode `pluginMode` runs for a stored choice. The
// scale front end (1) and the double print (2) weigh what they sell: they run
// the weight trigger whatever a sync or an older store holds, and a weight
// trigger put in force so hands picks on by keyboard with "回车", as the
// system page sets it. The side panel (0) runs what is stored.
TriggerChoice triggerChoiceForMode(int pluginMode, const TriggerChoice &stored);

// The stored choice of `system_set` and its plug-in mode, empty keys as
// their defaults (weight trigger, keyboard, "回车", side panel).
TriggerChoice storedTriggerChoice(int *pluginMode = nullptr);

// Stores the choice the stored plug-in mode runs where the store holds
// another, so that the store, the pages and what runs agree. False when the
// store refused it (what runs is the same either way).
bool storeTriggerChoiceForMode();

// Completes `info` (weight, quantityText, totalText) and returns the text.
// A negative or non-finite price, weight or total (a negative weight even when
// it rounds to zero or the pattern has no weight field), or a number with more
// digits than its field, is refused: the result is empty and `error` (when
// given) says why. A number is never cut to its first digits, which would
// charge the wrong amount. So is a pick whose price group is missing (its
// code would go out empty).
QString getInputStr(PriceInfo &info, double netWeight, double unitFactor, QString *error = nullptr);

// Weighed goods (neither counted nor at a typed total) are sold by what lies
// on the scale: not at `netKg` at or below 0, nor at one shown as 0 (in the
// display unit, `shownFactor` per kg, with `shownDecimals` places) or
// labelled as 0 kg, nor over `capacityKg`. Empty when the pick may go out at
// that weight, else what the clerk is told. Both windows check a pick with
// the weight it goes out with, also after a dialog.
QString saleWeightRefusal(const PriceInfo &info, double netKg, double capacityKg, double shownFactor,
                          int shownDecimals);

// With a steady weight required (`weight_set` `steady` not 0) under the
// weight trigger, a pick goes out only at a stable reading, whatever the
// goods: checked at the touch, when its dialogs are answered and when its
// label is printed again, each time with the stability of the reading it
// goes out with. Under the network triggers the POS weighs. Empty when the
// pick may go at a reading that is (not) `stable`, else what the clerk is
// told.
QString unsteadyWeightRefusal(bool stable);

// True when the pick names a price group that the catalogue does not hold.
bool isPriceGroupMissing(const PriceInfo &info);
// What the clerk is told of such a pick.
QString priceGroupMissingText();
// The clerk's text for a pick whose product is no longer in the store (an
// import or a sync deleted it after its tile was shown).
QString productGoneText();
// The same for a product delisted meanwhile.
QString productDelistedText();

// Appends the GS1 mod-10 check digit of the digits of `digits`.
void addCheckDigit(QString &digits);

#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include "fetchingdata.h"

// The data-source presets store and the connection settings of the POS
// import. The presets live in "freq.os" in the program's folder: one JSON
// document {"ok":true,"data":[{…preset…},…]}, UTF-8, zero-padded to whole
// 16-byte blocks and encrypted with AES-128 in ECB mode. The key text is the
// `system_set` key `presetsKey` ("tevrazo582" when absent), completed with
// zero bytes to 16 bytes. Used from the GUI thread only.

extern QString g_presetsText;               // the document as last read, written or applied
extern FetchingDataList g_presetList;       // the presets parsed from it, in order

QString presetsFileName();                  // "freq.os", relative to the program's folder
QByteArray presetsKey();                    // the key text's bytes, as the setting holds them

// Reads "freq.os" once at start; a missing file leaves text and list as they are.
void loadPresets();
// The presets of g_presetsText; empty unless it is a JSON object whose "ok"
// is the boolean true. Wrongly typed fields read as empty texts and 0.
FetchingDataList parsePresets();
// An empty id gives every preset; otherwise the first preset with that id.
void findPresets(const QString &rid, FetchingDataList &output);
// Updates every preset with the record's id in the document, gives presets
// without "frequ" the code 5, and rewrites the list and the file. Changes
// nothing unless the document's "ok" is true; never adds or removes presets.
// False when the file could not be written: text and list then stay as the
// file holds them.
bool writePreset(const FetchingData &record);
// Takes a whole new document, keeping the values of the selected preset that
// were entered on this device unless `silent`. False, with the previous
// presets kept, when the file could not be written.
bool applyPresetsText(const QString &text, bool silent);

QByteArray encryptPresets(const QByteArray &plain);
// Empty for a cipher text that is not whole blocks or not UTF-8 after unpadding.
QString decryptPresets(const QByteArray &cipher);

// ---- connection settings --------------------------------------------------

// The id of the selected preset (`select_temp`); empty for the custom
// connection of `db_set`.
QString selectedPresetId();
// Values of keys of the settings group `db_set`, in the order asked.
QStringList dbSetValues(const QStringList &keys);
// The custom connection of `db_set` as stored: `sqtype`, `sqip`, `sqport`,
// `sqid`, `sqps`, `sqname`, statement `sqorder`, frequency `sqfrequ`.
FetchingData customDataSource();
// The same of the `db_set` keys given (as a page shows them, not stored); a
// key not given reads as empty.
FetchingData customDataSource(const QHash<QString, QString> &dbSet);
// The data source in force: the selected preset, or the custom connection.
// False when the selected preset is not in the list.
bool readDataSource(FetchingData &source);
// Whether the fetch mode of the data source in force is 自动 (1, timed
// fetching): the selected preset's `sqautomodel`, or the hand-made `sqmodel`
// when no preset is selected (`select_temp`). The tab last stored
// (`sqpostype`) only chooses what the page opens on. Every reader of the
// fetch mode asks this.
bool timedFetchInForce();
// Whether two data sources reach the same database the same way (type,
// address, port, database, account, password).
bool sameConnection(const FetchingData &a, const FetchingData &b);

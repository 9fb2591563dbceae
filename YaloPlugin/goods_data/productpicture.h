#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

class QObject;

// Pictures the clerk keeps for a product lie in "img/CustomPic", named after
// the product's code by one rule for the product editor and both pick
// screens: two products may share a name, never a code.

// ".jpg" from "rec_1.jpg": the suffix after the last dot with its dot, only
// when it is 1 to 10 letters or digits; empty otherwise.
QString pictureSuffix(const QString &fileName);

// The path, relative to "img/", of the kept picture of the product `code`:
// "CustomPic/" + the code when it is a plain file name (letters, digits, "-"
// and "_"), else a hash of it, + `suffix` (from pictureSuffix). When another
// product's `tp` points at that file (a picture named by an older rule), a
// numbered name that no other product uses is taken instead.
QString customPicturePath(const QString &code, const QString &suffix);

// The base names (file names less their suffix) a kept picture of the
// product may have, the current rule first: the code as above, then the names
// of earlier versions (the code with "_" for other characters, the name made
// a plain file name, the code made one).
QStringList customPictureBaseNames(const QString &name, const QString &code);

// The codes of the products whose `tp` names the file `relativePath`
// (relative to "img/"), however the `tp` spells it. `read` (when given) is
// false when the store could not be read whole: the list may then miss a
// product that shows the file.
QStringList codesUsingPicture(const QString &relativePath, bool *read = nullptr);

// Keeps the recognition picture `sourcePath` as the product `code`'s picture
// (customPicturePath with `suffix`) and names it in the product's row. The
// copy is swapped in only when whole and the row took it: otherwise the
// product's earlier picture and row stay as they were. The kept path
// ("img/CustomPic/…"), or empty when nothing was kept.
// `previousTp`, when given, gets the row's `tp` from before.
QString keepProductPicture(const QString &sourcePath, const QString &code, const QString &suffix,
                           QString *previousTp = nullptr);

// A recognition picture a pick keeps as its product's picture, so that the
// pick's undo can take it back: what was kept (relative to "img/", empty
// while nothing was) and the `tp` the row had before.
struct KeptPicture
{
    QString code;
    QString kept;
    QString previousTp;
    bool takenBack = false;   // undone: a picture still to come is not kept
};

// Undoes a keep: the row's `tp` goes back to what it was (only while it
// still names the kept picture) and the kept file goes when no product
// names it; a keep still waiting for its picture keeps nothing.
void takeBackProductPicture(KeptPicture &picture);

// The service writes a recognition picture just after its reply: keeps it
// as above once it is there, looking every `lookMs` for at most `waitMs`, on
// `context`'s thread without holding it. Nothing is kept when it never comes,
// nor once `record` (when given) was taken back; what is kept is written
// into `record`.
void keepProductPictureWhenThere(QObject *context, const QString &sourcePath, const QString &code,
                                 const QString &suffix, int waitMs, int lookMs,
                                 std::shared_ptr<KeptPicture> record = nullptr);

// Keeps the recognition picture the service named `picture` (only its file
// name counts: the service names a file in its folder) as the picture of
// product `code`, for either pick screen. One the service has not written
// yet is kept once it is, while `context` lives. `record` (when given) gets
// what was kept, for the pick's undo. The kept path ("img/CustomPic/…"),
// empty when nothing was kept now.
QString keepPickPicture(QObject *context, const QString &picture, const QString &code,
                        std::shared_ptr<KeptPicture> record = nullptr);

// The pictures of "img/CustomPic", listed once for looking up many products.
class CustomPictureIndex
{
public:
    CustomPictureIndex();
    // The product's kept picture relative to "img/", by the names above in
    // their order; empty when there is none.
    QString find(const QString &name, const QString &code) const;

private:
    QHash<QString, QString> byBaseName;   // file name less its last suffix -> "CustomPic/<file>"
};

// One lookup of CustomPictureIndex.
QString findCustomPicture(const QString &name, const QString &code);

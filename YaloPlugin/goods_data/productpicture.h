#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Pictures the clerk keeps for a product lie in "img/CustomPic", named after
// the product by one rule for the product editor and both pick screens.

// ".jpg" from "rec_1.jpg": the suffix after the last dot with its dot, only
// when it is 1 to 10 letters or digits; empty otherwise.
QString pictureSuffix(const QString &fileName);

// The path, relative to "img/", of the kept picture of a product:
// "CustomPic/" + the name made a plain file name (the code when nothing of
// the name is left) + `suffix` (from pictureSuffix).
QString customPicturePath(const QString &name, const QString &code, const QString &suffix);

// The base names (file names less their suffix) a kept picture of the
// product may have: the rule above first, then the product code as earlier
// versions named the pictures of the product editor and the side panel.
QStringList customPictureBaseNames(const QString &name, const QString &code);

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

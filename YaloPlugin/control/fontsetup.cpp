/*
 * Finds an installed CJK font family and uses Qt's font substitution to make the Windows family
 * names in the forms resolve to it.
 */
#include "fontsetup.h"

#include <QDebug>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace {

// Preferred CJK families, best first; any family with Simplified Chinese
// glyphs is taken when none of these is installed.
const char *const preferredFamilies[] = {
    "WenQuanYi Micro Hei",
    "Noto Sans CJK SC",
    "Source Han Sans SC",
    "Droid Sans Fallback",
};

const char *const windowsFamilies[] = {"微软雅黑", "Microsoft YaHei", "宋体", "SimSun"};

QString findCjkFamily()
{
    const QFontDatabase database;
    const QStringList families = database.families();
    // The preferred families are tried in order and matched without regard to case.
    for (const char *family : preferredFamilies) {
        if (families.contains(QLatin1String(family), Qt::CaseInsensitive))
            return QLatin1String(family);
    }
    // The fallback is the first family the database lists for the Simplified Chinese writing
    // system.
    const QStringList chinese = database.families(QFontDatabase::SimplifiedChinese);
    return chinese.isEmpty() ? QString() : chinese.first();
}

} // namespace

QString FontSetup::install()
{
    const QString family = findCjkFamily();
    if (family.isEmpty()) {
        qWarning() << "no font with Chinese glyphs is installed";
        return QString();
    }
    // The Chinese and the English spelling of each Windows family both get the same substitute.
    for (const char *windowsFamily : windowsFamilies)
        QFont::insertSubstitution(QString::fromUtf8(windowsFamily), family);
    return family;
}

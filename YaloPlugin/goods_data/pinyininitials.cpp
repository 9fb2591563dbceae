#include "pinyininitials.h"

namespace {

const char *const tableRows[] = {
#include "pinyininitialtable.inc"
};

constexpr ushort firstCovered = 0x4E00;

} // namespace

const QString g_pieceWord = QStringLiteral("计件");
const QString g_weighWord = QStringLiteral("称重");
const QStringList g_pinyinInitialTable = initPinyinInitialTable();

QStringList initPinyinInitialTable()
{
    QStringList rows;
    for (const char *row : tableRows)
        rows << QString::fromLatin1(row);
    return rows;
}

QString getPinyinInitials(const QString &text)
{
    // Joined once; read-only afterwards, so any thread may call this.
    static const QString letters = g_pinyinInitialTable.join(QString());
    if (text.isEmpty())
        return text;
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
            result += c;
        else if (u >= firstCovered && u - firstCovered < letters.size())
            result += letters.at(u - firstCovered);
    }
    return result;
}

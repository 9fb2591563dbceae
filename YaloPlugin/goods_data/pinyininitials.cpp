#include "pinyininitials.h"

#include <QHash>
#include <QSet>

namespace {

const char *const tableRows[] = {
#include "pinyininitialtable.inc"
};

constexpr ushort firstCovered = 0x4E00;

// Produce and food words whose reading the one-letter-per-character table
// cannot give: the same character reads one way in one name and another way
// in the next (芥菜 jiècài but 芥蓝 gàilán, 荠菜 jìcài but 荸荠 bíqí), or the
// table's letter is of a reading these names never use (豆豉 dòuchǐ). They are
// looked for before the table, the longest word first; the words whose table
// letters are right stand here too, so that both readings are kept together.
struct WordReading
{
    const char *word;
    const char *initials;
};

const WordReading wordReadings[] = {
    {"芥菜", "JC"},   {"芥末", "JM"},   {"芥蓝", "GL"},     {"芥兰", "GL"},
    {"荠菜", "JC"},   {"荸荠", "BQ"},
    {"藏红花", "ZHH"}, {"藏香猪", "ZXZ"}, {"西藏", "XZ"},
    {"咖喱", "GL"},   {"咖啡", "KF"},
    {"果脯", "GF"},   {"肉脯", "RF"},   {"鸡脯", "JP"},
    {"阿胶", "EJ"},   {"豆豉", "DC"},   {"扒鸡", "PJ"},     {"耙耙柑", "PPG"},
    {"枸橼", "JY"},
};

struct WordTable
{
    QHash<QString, QString> initials;
    QSet<QChar> firsts;     // the characters a word begins with
    int longest = 0;
};

const WordTable &wordTable()
{
    static const WordTable table = [] {
        WordTable made;
        for (const WordReading &reading : wordReadings) {
            const QString word = QString::fromUtf8(reading.word);
            made.initials.insert(word, QString::fromLatin1(reading.initials));
            made.firsts.insert(word.at(0));
            made.longest = qMax(made.longest, word.size());
        }
        return made;
    }();
    return table;
}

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
    const WordTable &words = wordTable();
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size();) {
        const ushort u = text.at(i).unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) {
            result += text.at(i++);
            continue;
        }
        if (u < firstCovered || u - firstCovered >= letters.size()) {
            ++i;
            continue;
        }
        int taken = 0;
        // Only a word's first character can begin one: the rest are looked up alone.
        const int longest = words.firsts.contains(text.at(i)) ? qMin(words.longest, text.size() - i) : 0;
        for (int length = longest; length >= 2 && taken == 0; --length) {
            const auto word = words.initials.constFind(text.mid(i, length));
            if (word != words.initials.constEnd()) {
                result += *word;
                taken = length;
            }
        }
        if (taken == 0) {
            result += letters.at(u - firstCovered);
            taken = 1;
        }
        i += taken;
    }
    return result;
}

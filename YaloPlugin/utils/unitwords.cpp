/*
 * Keeps one table of unit words, marked for translation under the ManagerWidget context. Three
 * fixed lists are handed out from it: all of the words, the first pieceWordCount words as piece
 * units, and the rest as weighed units.
 */
#include "unitwords.h"

#include <QCoreApplication>

namespace {

// The split index: words before it are counted by piece and words from it on are weights, so a new
// piece word must go before the split and raise this count.
constexpr int pieceWordCount = 9;

const char *const words[] = {
    QT_TRANSLATE_NOOP("ManagerWidget", "个"), QT_TRANSLATE_NOOP("ManagerWidget", "盒"),
    QT_TRANSLATE_NOOP("ManagerWidget", "件"), QT_TRANSLATE_NOOP("ManagerWidget", "袋"),
    QT_TRANSLATE_NOOP("ManagerWidget", "份"), QT_TRANSLATE_NOOP("ManagerWidget", "包"),
    QT_TRANSLATE_NOOP("ManagerWidget", "瓶"), QT_TRANSLATE_NOOP("ManagerWidget", "条"),
    QT_TRANSLATE_NOOP("ManagerWidget", "箱"), QT_TRANSLATE_NOOP("ManagerWidget", "千克"),
    QT_TRANSLATE_NOOP("ManagerWidget", "克"), QT_TRANSLATE_NOOP("ManagerWidget", "kg"),
    QT_TRANSLATE_NOOP("ManagerWidget", "g"), QT_TRANSLATE_NOOP("ManagerWidget", "公斤"),
    QT_TRANSLATE_NOOP("ManagerWidget", "斤"), QT_TRANSLATE_NOOP("ManagerWidget", "两"),
    QT_TRANSLATE_NOOP("ManagerWidget", "磅"),
};

QStringList listOf(int from, int to)
{
    QStringList list;
    for (int i = from; i < to; ++i)
        list << QString::fromUtf8(words[i]);
    return list;
}

constexpr int wordCount = int(sizeof(words) / sizeof(words[0]));

} // namespace

const QStringList &storedUnitWords()
{
    // Each function-local static is built once, on its first call. The words stay as untranslated
    // source text, since QT_TRANSLATE_NOOP only marks them and listOf does not translate.
    static const QStringList list = listOf(0, wordCount);
    return list;
}

const QStringList &pieceUnitWords()
{
    static const QStringList list = listOf(0, pieceWordCount);
    return list;
}

const QStringList &weighedUnitWords()
{
    static const QStringList list = listOf(pieceWordCount, wordCount);
    return list;
}

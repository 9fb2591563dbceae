#pragma once

#include <QString>
#include <QStringList>

// Pricing-mode words stored in `pr.jzfs`.
extern const QString g_pieceWord;   // "计件", sold by count
extern const QString g_weighWord;   // "称重", sold by weight

// Initials of the Mandarin readings of U+4E00..U+9FA5: 210 rows (100
// letters each, the last 2), built before main and never changed.
extern const QStringList g_pinyinInitialTable;

QStringList initPinyinInitialTable();

// The mnemonic of a text: ASCII letters and digits kept, covered CJK
// characters replaced by their initial (a produce or food word whose reading
// depends on the word by the word's initials), everything else dropped.
QString getPinyinInitials(const QString &text);

#include "namewrap.h"

#include <QFontMetrics>

QString wrapName(const QString &name, const QFontMetrics &metrics, int width, int fullLines)
{
    if (name.isEmpty() || metrics.horizontalAdvance(name) <= width)
        return name;

    // A zero-width first character would give no line length: count it as 1 px.
    const int firstWidth = qMax(1, metrics.horizontalAdvance(name.at(0)));
    const int perLine = qMax(1, width / firstWidth - 1);
    const int half = perLine / 2;
    const int length = name.size();
    QString text;
    int position = 0;
    int lines = 0;
    for (;;) {
        const QString piece = name.mid(position, perLine);
        const int blank = piece.indexOf(QLatin1Char(' '));
        int next;
        if (blank != -1 && blank > half) {
            text += piece.left(blank);
            next = position + blank + 1;
        } else {
            text += piece;
            next = position + piece.size();
        }
        while (next < length && name.at(next) == QLatin1Char(' '))
            ++next;
        position = next;
        ++lines;
        if (lines == fullLines) {
            if (position < length) {
                const QString rest = name.mid(position);
                const int allowed = metrics.horizontalAdvance(rest) <= width
                                        ? width
                                        : width - metrics.horizontalAdvance(QStringLiteral("..."));
                text += QLatin1Char('\n') + metrics.elidedText(rest, Qt::ElideRight, allowed);
            }
            break;
        }
        if (position >= length)
            break;
        text += QLatin1Char('\n');
    }
    return text;
}

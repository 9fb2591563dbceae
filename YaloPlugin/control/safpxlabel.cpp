/*
 * Fits a pixel-sized font to the label's box: from a start size, fitFont lowers the size until the
 * longest line fits the width and all lines fit the height, writing the result to the font and the
 * style sheet. The start size is taken from the font at the first resize or given by setPxText,
 * and a record of the last fit lets an unchanged call return early.
 */
#include "safpxlabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QRegularExpression>

#include "fontfit.h"

SAFPxLabel::SAFPxLabel(QWidget *parent)
    : QLabel(parent)
{
}

void SAFPxLabel::setPxText(const QString &text, int pixelSize)
{
    setText(text);
    startPixelSize = pixelSize;
    showDone = false;
    // Marks the start as given, so the next resize does not replace it with the font's current
    // size, and lets the next Show fit again.
    firstResize = false;
    fitFont();
}

void SAFPxLabel::setFitText(const QString &text)
{
    setText(text);
    fitFont();
}

void SAFPxLabel::fitFont()
{
    const QString content = text();
    if (content.isEmpty() || font().pixelSize() <= 0)
        return;
    const int start = startPixelSize > 0 ? startPixelSize : 30;
    if (fit.known && content == fit.text && this->size() == fit.box && start == fit.start && font() == fit.font
        && styleSheet() == fit.sheet)
        return;
    const QFont input = font();
    const QString line = FontFit::longestLine(content);
    const int lines = FontFit::lineCount(content);
    QFont trial = input;
    int size = start;
    trial.setPixelSize(size);
    // Stops at 12 px even if the text still overflows; e.g. two lines in a 40 px box need a
    // metrics height of at most 20.
    while (size > 12) {
        const QFontMetrics metrics(trial);
        if (metrics.horizontalAdvance(line) <= width() && lines * metrics.height() <= height())
            break;
        --size;
        trial.setPixelSize(size);
    }
    setFont(trial);
    replaceFontSize(size);
    // A fit that left the font and the sheet as they were changes nothing
    // when run again on the same text and box (a refill, then the show).
    fit.known = font() == input;
    if (fit.known)
        fit = {true, content, this->size(), start, input, styleSheet()};
}

bool SAFPxLabel::event(QEvent *e)
{
    if (e->type() == QEvent::Show && !showDone) {
        static const QRegularExpression pixelFont(QStringLiteral("font\\s*:\\s*(\\d+)\\s*px"));
        const QRegularExpressionMatch match = pixelFont.match(styleSheet());
        // A sheet with a font: Npx rule ends the Show handling after this one; without it, every
        // Show is consumed here and refits.
        if (match.hasMatch() && match.captured(1).toInt() > 0)
            showDone = true;
        handleResize();
        return true;
    }
    return QLabel::event(e);
}

void SAFPxLabel::resizeEvent(QResizeEvent *e)
{
    QLabel::resizeEvent(e);
    handleResize();
}

void SAFPxLabel::handleResize()
{
    if (firstResize) {
        startPixelSize = font().pixelSize();
        firstResize = false;
    }
    fitFont();
}

void SAFPxLabel::replaceFontSize(int pixelSize)
{
    static const QRegularExpression pattern(QStringLiteral("font-size\\s*:\\s*([\\w\\d]+);"));
    QString sheet = styleSheet();
    if (!FontFit::replaceFirstFontSize(sheet, pattern, QStringLiteral("%1px").arg(pixelSize)))
        sheet = QStringLiteral("QLabel{font-size: %1px;}").arg(pixelSize);
    if (sheet != styleSheet())
        setStyleSheet(sheet);
}

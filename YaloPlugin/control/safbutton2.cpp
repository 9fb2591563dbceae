/*
 * At the first resize the button records its pixel size as the start; each resize then steps the
 * size down until its longest line fits the width.
 */
#include "safbutton2.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QRegularExpression>

#include "fontfit.h"

SAFButton2::SAFButton2(QWidget *parent)
    : QPushButton(parent)
{
}

void SAFButton2::resizeEvent(QResizeEvent *e)
{
    QPushButton::resizeEvent(e);
    if (firstResize) {
        startPixelSize = font().pixelSize();
        firstResize = false;
    }
    fitFont();
}

void SAFButton2::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->buttons() == Qt::LeftButton)
        emit doubleClicked();
    QPushButton::mouseDoubleClickEvent(e);
}

void SAFButton2::fitFont()
{
    const QString content = text();
    // pixelSize() is -1 for a font set in points, so only pixel fonts are fitted.
    if (content.isEmpty() || font().pixelSize() <= 0)
        return;
    const QString line = FontFit::longestLine(content);
    QFont trial = font();
    int size = startPixelSize > 0 ? startPixelSize : 24;
    trial.setPixelSize(size);
    // Stops at 10 px even if the text still overflows; e.g. with start 24 and width 100, the first
    // size whose line is under 91 px wide is kept.
    while (size > 10) {
        if (QFontMetrics(trial).horizontalAdvance(line) < width() - 9)
            break;
        --size;
        trial.setPixelSize(size);
    }
    setFont(trial);
    // The size also goes into the style sheet, where a font-size rule would otherwise win over
    // setFont.
    replaceFontSize(size);
}

void SAFButton2::replaceFontSize(int pixelSize)
{
    static const QRegularExpression pattern(QStringLiteral("font-size\\s*:\\s*([\\w\\d]+);"));
    QString sheet = styleSheet();
    if (!FontFit::replaceFirstFontSize(sheet, pattern, QStringLiteral("%1px").arg(pixelSize)))
        sheet = QStringLiteral("%1 QPushButton{font-size: %2px;}").arg(styleSheet()).arg(pixelSize);
    if (sheet != styleSheet())
        setStyleSheet(sheet);
}

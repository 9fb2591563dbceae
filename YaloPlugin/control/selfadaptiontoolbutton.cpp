#include "selfadaptiontoolbutton.h"

#include <QDebug>
#include <QFontMetrics>

SelfAdaptionToolButton::SelfAdaptionToolButton(QWidget *parent)
    : QToolButton(parent)
{
}

void SelfAdaptionToolButton::adjustFontSize()
{
    const QFontMetrics metrics(font());
    const int buttonWidth = width() - 40;
    const int textWidth = metrics.horizontalAdvance(text());
    qDebug() << "text text: " << text();
    qDebug() << "buttonWidth: " << buttonWidth;
    qDebug() << "textWidth: " << textWidth;
    if (textWidth <= buttonWidth || textWidth <= 0)
        return;
    const int pixelSize = font().pixelSize();
    const int newFontSize = pixelSize * buttonWidth / textWidth;
    qDebug() << "font.pointSize(): " << pixelSize;
    qDebug() << "newFontSize: " << newFontSize;
    if (newFontSize <= 0)
        return;
    QFont smaller = font();
    smaller.setPixelSize(newFontSize);
    setFont(smaller);
}

void SelfAdaptionToolButton::resizeEvent(QResizeEvent *e)
{
    QToolButton::resizeEvent(e);
    int size = font().pixelSize();
    if (size <= 0 || text().isEmpty())
        return;
    QFont trial = font();
    while (size >= 13) {
        trial.setPixelSize(size);
        if (QFontMetrics(trial).horizontalAdvance(text()) < width() - 49) {
            setFont(trial);
            const QString sheet = QStringLiteral("QToolButton{font-size:%1px;}").arg(size);
            if (sheet != styleSheet())
                setStyleSheet(sheet);
            return;
        }
        --size;
    }
}

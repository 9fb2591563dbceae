#include "mycombobox.h"

#include <QFontMetrics>
#include <QListView>
#include <QRegularExpression>
#include <QTimer>
#include <QWheelEvent>

#include "fontfit.h"

MyComboBox::MyComboBox(QWidget *parent)
    : QComboBox(parent)
{
    // A plain view lets the style sheet reach the popup's rows.
    setView(new QListView(this));
}

void MyComboBox::wheelEvent(QWheelEvent *e)
{
    e->ignore();
}

void MyComboBox::resizeEvent(QResizeEvent *e)
{
    // The combo's own handling keeps an editable combo's line edit in place.
    QComboBox::resizeEvent(e);
    if (!firstResize)
        return;
    firstResize = false;
    const QString name = objectName();
    if (name.startsWith(QLatin1String("comboBox_guide")) || name.startsWith(QLatin1String("comboBox_label_type")))
        return;
    startPixelSize = font().pixelSize();
    // Fitting starts with the first change of selection after the form is built.
    QTimer::singleShot(100, this, [this] {
        connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &MyComboBox::fitFont,
                Qt::UniqueConnection);
    });
}

void MyComboBox::fitFont()
{
    if (sizeAdjustPolicy() == QComboBox::AdjustToContents || font().pixelSize() <= 0)
        return;
    const QString line = FontFit::longestLine(currentText());
    QFont trial = font();
    int size = startPixelSize > 0 ? startPixelSize : 16;
    while (size > 1) {
        trial.setPixelSize(size);
        if (QFontMetrics(trial).horizontalAdvance(line) < width() - 67) {
            replaceFontSize(QStringLiteral("%1px").arg(size));
            return;
        }
        --size;
    }
}

void MyComboBox::replaceFontSize(const QString &value)
{
    static const QRegularExpression pattern(QStringLiteral("font-size\\s*:\\s*([\\w\\d]+)"));
    QString sheet = styleSheet();
    if (!FontFit::replaceFirstFontSize(sheet, pattern, value))
        sheet = QStringLiteral("QComboBox{font-size: %1;}").arg(value);
    if (sheet != styleSheet())
        setStyleSheet(sheet);
}

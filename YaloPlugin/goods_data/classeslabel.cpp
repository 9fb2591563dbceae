/*
 * Builds a category tile by hand: a rounded frame holding one centred, word-wrapped name label,
 * with the category kept in `record`. An event filter on the name label remembers which button was
 * pressed. On release it emits editEventSig after a right press; otherwise it emits selectEventSig
 * with the category code and marks the tile selected. setSelected swaps the frame's style sheet,
 * and the grid position is only stored for the page.
 */
#include "classeslabel.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

ClassesLabel::ClassesLabel(const CLDATA &data, QWidget *parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ClassesLabel"));
    resize(120, 70);
    setAutoFillBackground(false);
    // The selectors match children by object name, so frame_background and label_name must keep
    // the names set below.
    setStyleSheet(QStringLiteral(
        "*{font-family:\"微软雅黑\";}"
        "#frame_background{border-radius:10px;background:rgba(249, 249, 249, 1);border:2px solid rgba(229, 229, 229, 1);}"
        "#label_name{font-size:20px;font-weight:500;color:rgba(56, 56, 56, 1);}"));

    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    frame_background = new QFrame(this);
    frame_background->setObjectName(QStringLiteral("frame_background"));
    frame_background->setFrameShape(QFrame::StyledPanel);
    frame_background->setFrameShadow(QFrame::Raised);
    auto *gridLayout = new QGridLayout(frame_background);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    label_name = new QLabel(frame_background);
    label_name->setObjectName(QStringLiteral("label_name"));
    label_name->setAlignment(Qt::AlignCenter);
    label_name->setWordWrap(true);
    gridLayout->addWidget(label_name, 0, 0, 1, 1);
    verticalLayout->addWidget(frame_background);
    setWindowTitle(QStringLiteral("Form"));
    label_name->setText(tr("新苹果"));

    setAttribute(Qt::WA_DeleteOnClose);
    record = data;
    label_name->setText(record.mc);
    label_name->adjustSize();
    // Mouse events reach eventFilter only through the name label.
    label_name->installEventFilter(this);
    show();
}

void ClassesLabel::setData(const CLDATA &data)
{
    record = data;
    label_name->setText(record.mc);
}

// Returns a reference, so a caller can change the record in place; the shown name is not refreshed
// then, only setData does that.
CLDATA &ClassesLabel::data()
{
    return record;
}

void ClassesLabel::setSelected(bool selected)
{
    // An empty sheet drops the selected look, and the tile falls back to the sheet set in the
    // constructor.
    frame_background->setStyleSheet(
        selected ? QStringLiteral("#frame_background{border: 2px solid rgba(217, 230, 255, 1);background: white;}"
                                  "#label_name{color: rgba(52, 79, 152, 1);}")
                 : QString());
}

void ClassesLabel::setGridPosition(int row, int column)
{
    gridRow = row;
    gridColumn = column;
}

// Returned as (column, row): setGridPosition(2, 5) gives QPoint(5, 2).
QPoint ClassesLabel::gridPosition() const
{
    return QPoint(gridColumn, gridRow);
}

bool ClassesLabel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // buttons() holds every button down at the press, so pressing both at once matches neither
        // and keeps the previous value.
        const Qt::MouseButtons buttons = static_cast<QMouseEvent *>(event)->buttons();
        if (buttons == Qt::LeftButton)
            pressedButton = 1;
        else if (buttons == Qt::RightButton)
            pressedButton = 2;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // The value is never reset, so after a right press every release counts as right until a
        // new single left press is seen; returning true keeps that release from the label.
        if (pressedButton == 2) {
            emit editEventSig();
            return true;
        }
        if (watched == label_name) {
            // Copied because the signal takes a non-const reference.
            QString code = record.bh;
            emit selectEventSig(code);
            setSelected(true);
        }
    }
    return QWidget::eventFilter(watched, event);
}

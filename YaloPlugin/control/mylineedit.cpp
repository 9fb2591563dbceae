#include "mylineedit.h"

#include <QMouseEvent>

#include "touchkeyboard.h"

MyLineEdit::MyLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

void MyLineEdit::slotSetText(QString text)
{
    setText(text);
}

void MyLineEdit::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        emit clicked(objectName());
        // A field with a tool tip keeps the touch keyboard closed; a keyboard
        // that cannot be shown is no error for the field.
        if (toolTip().isEmpty() && isEnabled() && !isReadOnly())
            TouchKeyboard::instance()->open();
    }
    QLineEdit::mousePressEvent(e);
}

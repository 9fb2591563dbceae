#pragma once

#include <QMessageBox>

// A standard message box with the front end's look. Any answer ends the
// event loop with 666, so the program runs its loop again.
class MyMessageBox : public QMessageBox
{
    Q_OBJECT
public:
    explicit MyMessageBox(QWidget *parent = nullptr);

    // buttons: bit 1 adds "确定", bit 2 adds "取消". True when the first
    // button added was chosen.
    bool showMessage(const QString &text, const QString &title, int buttons);

private:
    QMessageBox *box;   // the box actually shown; same parent as this one
};

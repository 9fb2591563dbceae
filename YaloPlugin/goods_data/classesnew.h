#pragma once

#include <QWidget>

#include "goodslabeldata.h"

namespace Ui {
class ClassesNew;
}

class ClassesLabel;

// Adds a category (no tile) or edits the category of a tile. It checks the
// input and reports by signals; the product page writes table `lb`.
class ClassesNew : public QWidget
{
    Q_OBJECT
public:
    ClassesNew(QWidget *parent, ClassesLabel *label);
    ~ClassesNew() override;

    // Called by the receiver of enterEventSig or updateEventSig, while it
    // handles the signal, when the store did not take the category: the
    // editor stays open as typed and the tile keeps what is stored.
    void storeFailed();
    // Called by the receiver, while it handles the signal, once the store
    // took the category. A save that nobody takes (no receiver is left, or
    // it said neither) stores nothing: the editor says so and stays.
    void storeTook();

signals:
    void enterEventSig(CLDATA &data);
    void closeEventSig();
    void deleteEventSig(ClassesLabel *label);
    void updateEventSig(QString &code, CLDATA &data);   // code before the edit

private slots:
    void on_pushButton_clicked();
    void on_pushButton_ok_clicked();
    void on_pushButton_del_clicked();

protected:
    bool event(QEvent *e) override;

private:
    void toast(const QString &text);

    Ui::ClassesNew *ui;
    int maxX = 0;   // largest position that keeps the dialog inside its parent
    int maxY = 0;
    ClassesLabel *label = nullptr;   // edited tile; null when adding
    bool storeRefused = false;       // set by storeFailed() while a save is handed on
    bool storeTaken = false;         // set by storeTook() while a save is handed on
};

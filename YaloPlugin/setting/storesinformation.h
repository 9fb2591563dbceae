#pragma once

#include <QWidget>

namespace Ui {
class StoresInformation;
}

// The small panel in which the store's name, contact and phone are edited.
// It edits the caller's three strings (name, contact, phone), which outlive
// it; the caller stores them and closes the panel on closeEventSig.
class StoresInformation : public QWidget
{
    Q_OBJECT
public:
    StoresInformation(QWidget *parent, QString *info);
    ~StoresInformation() override;

signals:
    void closeEventSig();
    void enterEventSig();   // OK: `info` holds the edited strings

public slots:
    void on_pushButton_clicked();
    void on_pushButton_ok_clicked();

protected:
    bool event(QEvent *e) override;

private:
    Ui::StoresInformation *ui;
    QString *info;   // three strings of the caller
    int maxX = 0;    // largest position at which the panel stays inside its parent
    int maxY = 0;
};

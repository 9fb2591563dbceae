#pragma once

#include <QWidget>

namespace Ui {
class YaloMessageBox;
}

class QTimer;

// The frameless, application-modal yes/no box. It shows itself from its
// constructor and deletes itself when closed; callers connect enterSig and
// cancelSig and forget it. A countdown that runs out closes it silently.
class YaloMessageBox : public QWidget
{
    Q_OBJECT
public:
    // buttons: 1 OK only, 2 cancel only, anything else both; seconds > 0 counts down.
    YaloMessageBox(const QString &content, int buttons, int seconds, const QString &title,
                   QWidget *parent = nullptr);
    explicit YaloMessageBox(QWidget *parent = nullptr);
    ~YaloMessageBox() override;

    void initStyle();

signals:
    void enterSig();
    void cancelSig();

private slots:
    void on_pushButton_ok_clicked();
    void on_pushButton_cancel_clicked();
    void on_pushButton_clicked();

private:
    void showCountdown();

    Ui::YaloMessageBox *ui;
    QTimer *timer = nullptr;   // child; only with a countdown
    int seconds = 0;
    int elapsed = 0;           // whole seconds counted so far
};

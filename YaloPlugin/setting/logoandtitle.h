#pragma once

#include <QWidget>

namespace Ui {
class LogoAndTitle;
}

// The shop's own logo and name in a panel centred over its parent: the same
// operation as the system page's "自定义" frame, in a window of its own. It
// shows itself, deletes itself when closed, and reports with `cancel` whether
// something was stored.
class LogoAndTitle : public QWidget
{
    Q_OBJECT
public:
    explicit LogoAndTitle(QWidget *parent);
    ~LogoAndTitle() override;

signals:
    void cancel(bool isConfirm = false);

public slots:
    void on_pushButton_logo_clicked();
    void on_pushButton_default_clicked();
    void on_pushButton_cancel_clicked();
    void on_pushButton_enter_clicked();

private:
    void showBackground(const QString &path);

    Ui::LogoAndTitle *ui;
    QString customLogoPath;
    QString shownTitle;   // the title the dialog opened with
    bool defaultLogo = true;
};

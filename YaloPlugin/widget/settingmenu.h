#pragma once

#include <QWidget>

namespace Ui {
class SettingMenu;
}

class SettingSlider;

// The panel's small pop-up menu: spoken announcements on or off (stored at
// once as `weight_set` `speech`), the system's master volume, and the button
// that starts choosing the POS input point.
class SettingMenu : public QWidget
{
    Q_OBJECT
public:
    // hidePoint: without the focus-positioning row (the scale front end).
    SettingMenu(QWidget *parent, bool hidePoint);
    ~SettingMenu() override;

signals:
    void pointEventSig();
    void hideSig();

private slots:
    void on_pushButton_tts_clicked();
    void on_pushButton_position_clicked();

protected:
    bool event(QEvent *e) override;

private:
    Ui::SettingMenu *ui;
    SettingSlider *volumeSlider;
    int lastSpeechMode;   // the mode the switch restores when turned on
};

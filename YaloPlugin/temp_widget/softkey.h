#pragma once

#include <QWidget>

namespace Ui {
class SoftKey;
}

class QPushButton;

// The side panel's on-screen search keyboard: edits its own search line and
// turns key presses into signals; every action belongs to the side panel.
class SoftKey : public QWidget
{
    Q_OBJECT
public:
    explicit SoftKey(QWidget *parent = nullptr);
    ~SoftKey() override;

    QString text() const;
    void setText(const QString &text);
    void clearInput();
    void setPosition(int x, int y);
    void setPauseChecked(bool checked);
    void setLocked(bool locked);
    void setPageCount(int count);
    void updatePageButtons(int page, bool atEnd);

signals:
    void editEventSig(QString arg1);
    void clearEventSig();
    void recEventSig();
    void lockEventSig(bool locked);
    void posEventSig();
    void hideEventKey();
    void pauseEventSig(bool paused);
    void pageEventSig(int operate);

private slots:
    void on_lineEdit_textChanged(const QString &arg1);

private:
    void keyClickedSlot(QPushButton *key);

    Ui::SoftKey *ui;
    bool locked = false;   // kept for the side panel; the keyboard does not act on it
    int pageCount = 0;     // pages of candidate tiles, as the side panel last said
    int currentPage = 1;
};

#pragma once

#include <QPointer>
#include <QWidget>

namespace Ui {
class PositionWidget;
}

// Full-screen overlay on which the clerk marks the POS input point: where the
// keyboard-input program types the code of a pick. It shows itself when built
// and deletes itself when left.
class PositionWidget : public QWidget
{
    Q_OBJECT
public:
    // `caller` (not owned, may be null) is hidden while the picker is open
    // and shown again when it is left.
    explicit PositionWidget(QWidget *caller, QWidget *parent = nullptr);
    ~PositionWidget() override;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void on_pushButton_back_clicked();
    void on_pushButton_enter_clicked();

private:
    int readRow(const QString &key) const;
    void placeCaption();

    Ui::PositionWidget *ui;
    int x = 0;   // marked point, in the picker's (the screen's) pixels
    int y = 0;
    QPointer<QWidget> caller;
    bool ownsBlockingFlag = false;   // this picker raised the hub's other-window flag
};

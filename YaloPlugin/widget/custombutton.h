#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

namespace Ui {
class CustomButton;
}

class QPushButton;

// The chooser in which the clerk picks, in order, the three functions that
// sit on the side panel as its main buttons; the other seven go to the
// function menu. A confirmed choice is stored as indexes of the ten
// functions in `main_button_list` and `function_button_list`.
class CustomButton : public QWidget
{
    Q_OBJECT
public:
    // mainTexts: the texts of the panel's three current main buttons.
    explicit CustomButton(QList<QString> mainTexts, QWidget *parent = nullptr);
    ~CustomButton() override;

    static constexpr int mainButtonCount = 3;

signals:
    void mainWidgetButtonSig(QList<QString> textList);       // the three chosen, in selection order
    void functionMenuButtonSig(QList<QString> textList);     // the seven others, in index order
    void closeSig();

private slots:
    void on_pushButton_clicked();
    void on_pushButton_cancel_clicked();
    void list_button_clicked();
    void on_pushButton_clear_clicked();
    void on_pushButton_ok_clicked();

private:
    void showPreview();

    Ui::CustomButton *ui;
    int selectedCount = mainButtonCount;
    QList<QPushButton *> choiceButtons;    // pushButton_list_1 .. _10, in index order
    QList<QPushButton *> previewButtons;   // pushButton_custom_1 .. _3
    QStringList selectedTexts;
    QStringList allTexts;
};

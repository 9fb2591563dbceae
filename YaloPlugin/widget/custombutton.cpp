#include "custombutton.h"
#include "ui_custombutton.h"


#include "dropshadow.h"
#include "reminderlabel.h"
#include "utils.h"
#include "windowplacement.h"

namespace {

void addShadow(QWidget *widget)
{
    addDropShadow(widget);
}

} // namespace

CustomButton::CustomButton(QList<QString> mainTexts, QWidget *parent)
    : QWidget(parent), ui(new Ui::CustomButton)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowModality(Qt::ApplicationModal);

    allTexts = QStringList{tr("去皮"), tr("归零"), tr("改价"), tr("折扣"), tr("设置"),
                           tr("置顶"), tr("隐藏"), tr("快速学习"), tr("焦点定位"), tr("手动取数")};
    selectedTexts = mainTexts;
    selectedCount = mainButtonCount;

    choiceButtons = {ui->pushButton_list_1, ui->pushButton_list_2, ui->pushButton_list_3, ui->pushButton_list_4,
                     ui->pushButton_list_5, ui->pushButton_list_6, ui->pushButton_list_7, ui->pushButton_list_8,
                     ui->pushButton_list_9, ui->pushButton_list_10};
    previewButtons = {ui->pushButton_custom_1, ui->pushButton_custom_2, ui->pushButton_custom_3};

    for (int i = 0; i < previewButtons.size(); ++i)
        previewButtons.at(i)->setText(mainTexts.value(i));
    for (QPushButton *button : qAsConst(choiceButtons)) {
        button->setChecked(mainTexts.contains(button->text()));
        connect(button, &QPushButton::clicked, this, &CustomButton::list_button_clicked);
    }

    addShadow(ui->widget_background);
    for (QWidget *area : {ui->widget_result, ui->widget_button_list}) {
        for (QPushButton *button : area->findChildren<QPushButton *>())
            addShadow(button);
    }
    WindowPlacement::centre(this);
    show();
}

CustomButton::~CustomButton()
{
    delete ui;
}

void CustomButton::list_button_clicked()
{
    // The choice button whose click this is.
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    if (button->isChecked()) {
        if (++selectedCount > mainButtonCount) {
            selectedCount = mainButtonCount;
            button->setChecked(false);
            new ReminderLabel(tr("最多选择3个按钮"), this, false, 1500);
            return;
        }
        selectedTexts.append(button->text());
    } else {
        --selectedCount;
        selectedTexts.removeOne(button->text());
    }
    showPreview();
}

void CustomButton::showPreview()
{
    for (int j = 0; j < previewButtons.size(); ++j) {
        QPushButton *preview = previewButtons.at(j);
        preview->setText(selectedTexts.value(j));
        preview->setVisible(j < selectedTexts.size());
    }
}

void CustomButton::on_pushButton_clear_clicked()
{
    selectedCount = 0;
    selectedTexts.clear();
    for (QPushButton *button : qAsConst(choiceButtons))
        button->setChecked(false);
    for (QPushButton *preview : qAsConst(previewButtons))
        preview->hide();
}

void CustomButton::on_pushButton_ok_clicked()
{
    if (selectedCount != mainButtonCount) {
        new ReminderLabel(tr("请选择3个按钮"), this, false, 1500);
        return;
    }
    QStringList mainIndexes;
    for (const QString &text : qAsConst(selectedTexts)) {
        for (int i = 0; i < choiceButtons.size(); ++i) {
            if (choiceButtons.at(i)->text() == text) {
                mainIndexes << QString::number(i);
                break;
            }
        }
    }
    QStringList functionTexts;
    QStringList functionIndexes;
    for (int i = 0; i < choiceButtons.size(); ++i) {
        if (!choiceButtons.at(i)->isChecked()) {
            functionTexts << choiceButtons.at(i)->text();
            functionIndexes << QString::number(i);
        }
    }
    emit mainWidgetButtonSig(selectedTexts);
    emit functionMenuButtonSig(functionTexts);
    saveStringList(QStringLiteral("main_button_list"), mainIndexes);
    saveStringList(QStringLiteral("function_button_list"), functionIndexes);
    emit closeSig();
    close();
}

void CustomButton::on_pushButton_clicked()
{
    emit closeSig();
    close();
}

void CustomButton::on_pushButton_cancel_clicked()
{
    emit closeSig();
    close();
}

#include "functionmenu.h"
#include "ui_functionmenu.h"

#include <QMouseEvent>

#include "fontfit.h"
#include "hubinterface.h"
#include "sqlite.h"
#include "utils.h"

FunctionMenu::FunctionMenu(QWidget *parent)
    : QWidget(parent), ui(new Ui::FunctionMenu)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_NoMousePropagation);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent, false);

    menuButtons = {ui->pushButton_discount, ui->pushButton_setting, ui->pushButton_lock, ui->pushButton_hide,
                   ui->pushButton_fast_learning, ui->pushButton_point, ui->pushButton_pos};
    allTexts = QStringList{tr("去皮"), tr("归零"), tr("改价"), tr("折扣"), tr("设置"),
                           tr("置顶"), tr("隐藏"), tr("快速学习"), tr("焦点定位"), tr("手动取数")};

    // A stored list of another length (none stored yet) keeps the form's
    // texts; an entry that names no function keeps its slot's form text.
    const QStringList stored = readStringList(QStringLiteral("function_button_list"));
    const bool useStored = stored.size() == menuButtons.size();
    for (int i = 0; i < menuButtons.size(); ++i) {
        if (useStored) {
            bool isNumber = false;
            const int index = stored.at(i).toInt(&isNumber);
            if (isNumber && index >= 0 && index < allTexts.size())
                menuButtons.at(i)->setText(allTexts.at(index));
        }
        bindButton(menuButtons.at(i));
    }
}

FunctionMenu::~FunctionMenu()
{
    delete ui;
}

void FunctionMenu::bindButton(QPushButton *button)
{
    button->disconnect();
    button->setStyleSheet(QString());
    button->setCheckable(false);
    button->removeEventFilter(this);

    const QString text = button->text();
    if (text == tr("去皮")) {
        connect(button, &QPushButton::clicked, this, &FunctionMenu::pushButton_peel_clicked);
    } else if (text == tr("归零")) {
        connect(button, &QPushButton::clicked, this, &FunctionMenu::pushButton_zero_clicked);
    } else if (text == tr("改价")) {
        bindSwitch(button, QStringLiteral("ischange"), &FunctionMenu::pushButton_price_clicked,
                   &FunctionMenu::pushButton_price_disabled);
    } else if (text == tr("折扣")) {
        bindSwitch(button, QStringLiteral("isdiscount"), &FunctionMenu::pushButtton_discount_clicked,
                   &FunctionMenu::pushButton_discount_disabled);
    } else if (text == tr("设置")) {
        connect(button, &QPushButton::clicked, this, &FunctionMenu::pushButton_setting_clicked);
    } else if (text == tr("置顶")) {
        button->setCheckable(true);
        button->setChecked(false);
        button->installEventFilter(this);
        emit lockClicked(false);
        connect(button, &QPushButton::clicked, this, &FunctionMenu::pushButton_lock_clicked);
    } else if (text == tr("隐藏")) {
        connect(button, &QPushButton::clicked, this, &FunctionMenu::pushButton_hide_clicked);
    } else if (text == tr("快速学习")) {
        connect(button, &QPushButton::clicked, this, &FunctionMenu::pushButton_fast_learning_clicked);
    } else if (text == tr("焦点定位")) {
        connect(button, &QPushButton::clicked, this, &FunctionMenu::pushButton_point_clicked);
    } else if (text == tr("手动取数")) {
        connect(button, &QPushButton::clicked, this, &FunctionMenu::pushButton_fetch_hand_clicked);
    }
    fitText(button);
}

void FunctionMenu::fitText(QPushButton *button)
{
    // A long name (English) lowers the slot's font until it fits the fixed width.
    button->ensurePolished();
    const QFont font = button->font();
    const int room = qMin(button->maximumWidth(), qMax(button->width(), button->minimumWidth())) - 9;
    if (font.pixelSize() <= 0 || room <= 0)
        return;
    const int size = FontFit::fittingPixelSize(font, button->text(), room, 10);
    if (size < font.pixelSize())
        button->setStyleSheet(button->styleSheet() + QStringLiteral("QPushButton{font-size: %1px;}").arg(size));
}

void FunctionMenu::bindSwitch(QPushButton *button, const QString &key, void (FunctionMenu::*onClicked)(bool),
                              void (FunctionMenu::*onDisabled)())
{
    HubInterface *hub = HubInterface::instance();
    SqLite *store = hub ? hub->store() : nullptr;
    const QString value = store ? store->selectKeyValues({key}, QStringLiteral("v"), QStringLiteral("k = 'system_set'"),
                                                         QStringLiteral("db"))
                                      .value(0)
                                : QString();
    if (value.toInt() != 0) {
        button->setCheckable(true);
        connect(button, &QPushButton::clicked, this, onClicked);
    } else {
        button->setStyleSheet(
            QStringLiteral("QPushButton{background: rgba(166, 166, 166, 1);color: rgba(255, 255, 255, 1);}"));
        connect(button, &QPushButton::clicked, this, onDisabled);
    }
}

void FunctionMenu::custom_button_slot(QList<QString> textList)
{
    for (int i = 0; i < menuButtons.size(); ++i) {
        menuButtons.at(i)->setText(textList.value(i));
        bindButton(menuButtons.at(i));
    }
}

void FunctionMenu::setCheckedByText(const QString &text, bool checked)
{
    for (QPushButton *button : qAsConst(menuButtons)) {
        if (button->text() == text)
            button->setChecked(checked);
    }
}

void FunctionMenu::rebindByText(const QString &text)
{
    for (QPushButton *button : qAsConst(menuButtons)) {
        if (button->text() == text)
            bindButton(button);
    }
}

void FunctionMenu::setLockChecked(bool checked)
{
    setCheckedByText(tr("置顶"), checked);
}

void FunctionMenu::setDiscountChecked(bool checked)
{
    setCheckedByText(tr("折扣"), checked);
}

void FunctionMenu::setPriceChecked(bool checked)
{
    setCheckedByText(tr("改价"), checked);
}

void FunctionMenu::setPriceVisible(bool)
{
    rebindByText(tr("改价"));
}

void FunctionMenu::setDiscountVisible(bool)
{
    rebindByText(tr("折扣"));
}

void FunctionMenu::on_pushButton_custom_button_clicked()
{
    emit customButtonClicked();
}

void FunctionMenu::pushButton_peel_clicked()
{
    emit peelClicked();
}

void FunctionMenu::pushButton_price_disabled()
{
    emit priceDisabled();
}

void FunctionMenu::pushButton_price_clicked(bool checked)
{
    emit priceClicked(checked);
}

void FunctionMenu::pushButton_zero_clicked()
{
    emit zeroClicked();
}

void FunctionMenu::pushButton_discount_disabled()
{
    emit discountDisabled();
}

void FunctionMenu::pushButtton_discount_clicked(bool checked)
{
    emit discountClicked(checked);
}

void FunctionMenu::pushButton_setting_clicked()
{
    emit settingClicked();
}

void FunctionMenu::pushButton_lock_clicked(bool checked)
{
    emit lockClicked(checked);
}

void FunctionMenu::pushButton_hide_clicked()
{
    emit hideClicked();
}

void FunctionMenu::pushButton_fast_learning_clicked()
{
    emit fastLearningClicked();
}

void FunctionMenu::pushButton_point_clicked()
{
    emit pointClicked();
}

void FunctionMenu::pushButton_fetch_hand_clicked()
{
    emit fetchHandClicked();
}

bool FunctionMenu::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonPress) {
        const Qt::MouseButton button = static_cast<QMouseEvent *>(e)->button();
        if (button == Qt::LeftButton)
            lastButton = 1;
        else if (button == Qt::RightButton)
            lastButton = 2;
    } else if (e->type() == QEvent::MouseButtonRelease && lastButton == 2) {
        // A right click asks for keep-on-top without toggling the button.
        auto *button = qobject_cast<QPushButton *>(watched);
        if (button && watched->objectName().startsWith(QLatin1String("pushButton")) && button->text() == tr("置顶"))
            emit winLockSignal(!button->isChecked());
    }
    return QWidget::eventFilter(watched, e);
}

bool FunctionMenu::event(QEvent *e)
{
    if (e->type() == QEvent::Hide)
        emit hideSig();
    return QWidget::event(e);
}

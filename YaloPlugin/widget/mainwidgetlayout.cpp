// The side panel's settings, layout and buttons: settings applied on show,
// main buttons and the function menu, pinning, touch areas, moving and
// resizing the window, the search keyboard and the tile scrolling.

#include "mainwidget.h"
#include "ui_mainwidget.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include "candidatetilepool.h"
#include "changeprice.h"
#include "custombutton.h"
#include "functionmenu.h"
#include "hubinterface.h"
#include "ninekey.h"
#include "positionwidget.h"
#include "picklearning.h"
#include "reminderlabel.h"
#include "settingmenu.h"
#include "softkey.h"
#include "sqlite.h"
#include "utils.h"
#include "waiting.h"
#include "yalohttpthread.h"

namespace {

// Mouse moves since the last release, shared by every panel: the eleventh
// turns a touch into a drag.
int touchMoves = 0;

HubInterface *hub()
{
    return HubInterface::instance();
}

// Returns an empty list when there is no hub or no store, so every value then reads as empty and
// each flag below falls back to its default.
QStringList rowValues(const QString &row, const QStringList &keys)
{
    SqLite *store = hub() ? hub()->store() : nullptr;
    if (!store)
        return QStringList();
    return store->selectKeyValues(keys, QStringLiteral("v"), QStringLiteral("k = '%1'").arg(row),
                                  QStringLiteral("db"));
}

// A value that is not a number counts as off, because toInt gives 0: "1" gives true, "0" and "yes"
// give false, and "" gives whenEmpty.
bool flag(const QString &value, bool whenEmpty)
{
    return value.isEmpty() ? whenEmpty : value.toInt() != 0;
}

// With no primary screen, a 1920x1080 area at the origin stands in, so the clamping in the move
// and resize code still has bounds.
QRect primaryScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
}

// This style is applied to the price and discount main buttons when their setting is off, together
// with a handler for the disabled case.
const QString greyButton =
    QStringLiteral("QPushButton{background: rgba(166, 166, 166, 1);color: rgba(255, 255, 255, 1);}");

} // namespace

// The functions a main button can carry, in the order of the stored indices.
QStringList MainWidget::mainButtonFunctions()
{
    // The stored "main_button_list" holds indices into this list, so reordering it changes which
    // function every saved button gets. The texts must also match the tr() strings that
    // bindMainButton compares.
    return {tr("去皮"), tr("归零"),   tr("改价"),     tr("折扣"),     tr("设置"),
            tr("置顶"), tr("隐藏"),   tr("快速学习"), tr("焦点定位"), tr("手动取数")};
}

void MainWidget::loadPanelSettings()
{
    // The values come back in key order, so v.value(i) is the i-th key. value() returns an empty
    // string past the end, so a missing row leaves every setting at its default.
    const QStringList v = rowValues(QStringLiteral("system_set"),
                                    {QStringLiteral("rangekg"), QStringLiteral("ischange"), QStringLiteral("isdiscount"),
                                     QStringLiteral("ismove"), QStringLiteral("istotalprice"),
                                     QStringLiteral("isZeroPriceChange"), QStringLiteral("isZeroPriceTip"),
                                     QStringLiteral("language"), QStringLiteral("isfloat"), QStringLiteral("isimage"),
                                     QStringLiteral("isphoto")});
    // priceChangeEnabled is the copy that eventFilter consults when the amount area is tapped in
    // total-price mode.
    priceChangeEnabled = flag(v.value(1), false);
    const bool discount = flag(v.value(2), false);
    // The price and discount buttons are rebound so that their greyed or checkable state follows
    // the new setting. bindMainButton reads both flags from the store itself, not from these
    // fields.
    for (QPushButton *button : qAsConst(mainButtons)) {
        if (button->text() == tr("改价") || button->text() == tr("折扣"))
            bindMainButton(button);
    }
    functionMenu->setPriceVisible(priceChangeEnabled);
    functionMenu->setDiscountVisible(discount);

    // When this is false, panelMoved ignores every drag.
    movable = flag(v.value(3), true);
    totalPriceMode = flag(v.value(4), true);
    // The tare area shows only in total-price mode. In the other mode, eventFilter makes a tap on
    // the amount area act as tare instead.
    ui->widget_peel->setVisible(totalPriceMode);
    isZeroPriceChange = flag(v.value(5), true);
    isZeroPriceTip = flag(v.value(6), false);
    if (hub())
        hub()->setFloatEnabled(flag(v.value(8), true));
    isImage = flag(v.value(9), true);
    isPhoto = flag(v.value(10), false);
}

void MainWidget::loadDisplaySettings()
{
    const QStringList v = rowValues(QStringLiteral("show_setting"), {QStringLiteral("col"), QStringLiteral("name"),
                                                                     QStringLiteral("price"), QStringLiteral("nu")});
    // A synced or hand-edited row may hold anything: an empty, zero or
    // negative count would leave the tile grid without columns, and paging
    // would then add no tiles however far it pages.
    bool number = false;
    // Traced: "abc" fails the parse and gives 4; "0" parses and qBound lifts it to 1; "-3" also
    // gives 1; "9" is cut to 6.
    tileColumns = v.value(0).toInt(&number);
    if (!number)
        tileColumns = 4;
    // The panel shows at most six; a larger count (chosen for the scale
    // front end, which takes as many as its screen holds) stays stored.
    tileColumns = qBound(1, tileColumns, 6);
    ui->widget_image->setColumnCount(tileColumns);
    // A font size that is empty or not a number reads as 0.
    nameFontSize = v.value(1).toInt();
    priceFontSize = v.value(2).toInt();
    numberFontSize = v.value(3).toInt();
}

void MainWidget::setReloadOnShow(bool reload)
{
    reloadOnShow = reload;
}

void MainWidget::initMainButtons()
{
    // The stored list is used only when it holds exactly one entry per button (three). Otherwise
    // the whatsThis texts already on the buttons decide their functions.
    mainButtons = {ui->pushButton_peel, ui->pushButton_zero, ui->pushButton_price};
    const QStringList stored = readStringList(QStringLiteral("main_button_list"));
    if (stored.size() == mainButtons.size()) {
        const QStringList functions = mainButtonFunctions();
        for (int i = 0; i < mainButtons.size(); ++i) {
            // An index outside the list names no function.
            bool ok = false;
            const int index = stored.at(i).toInt(&ok);
            // For example, the stored entries "0", "9" and "x" give the names 去皮 and 手动取数 and an
            // empty text. The button with the empty text matches no branch in bindMainButton and
            // so gets no handler. An index such as 12 likewise yields an empty text.
            mainButtons.at(i)->setWhatsThis(ok ? functions.value(index) : QString());
        }
    }
    for (QPushButton *button : qAsConst(mainButtons))
        bindMainButton(button);
}

// Texts missing from the list read as empty, so those buttons end up blank and without a handler.
void MainWidget::applyMainButtons(QList<QString> texts)
{
    for (int i = 0; i < mainButtons.size(); ++i) {
        mainButtons.at(i)->setWhatsThis(texts.value(i));
        bindMainButton(mainButtons.at(i));
    }
}

// Each call first undoes everything an earlier call may have set up, so a button can be rebound
// any number of times. Its whatsThis holds the one-line function name, and its shown text may
// differ from that name.
void MainWidget::bindMainButton(QAbstractButton *button)
{
    // This drops every connection made from the button's signals, so repeated binding never stacks
    // handlers.
    button->disconnect();
    button->setStyleSheet(QString());
    button->setCheckable(false);
    // Only the pin button keeps this panel as its event filter, for the right-button release that
    // eventFilter handles.
    button->removeEventFilter(this);
    const QString text = button->whatsThis();
    button->setText(text);

    // The flags are re-read on every bind rather than taken from the fields.
    const QStringList v =
        rowValues(QStringLiteral("system_set"), {QStringLiteral("ischange"), QStringLiteral("isdiscount")});
    if (text == tr("去皮")) {
        connect(button, &QAbstractButton::clicked, this, &MainWidget::pushButton_peel_clicked);
    } else if (text == tr("归零")) {
        connect(button, &QAbstractButton::clicked, this, &MainWidget::pushButton_zero_clicked);
    } else if (text == tr("改价")) {
        if (flag(v.value(0), false)) {
            button->setCheckable(true);
            // The handler runs once with false, matching the freshly reset, unchecked button,
            // before clicks are connected.
            pushButton_price_clicked(false);
            connect(button, &QAbstractButton::clicked, this, &MainWidget::pushButton_price_clicked);
        } else {
            connect(button, &QAbstractButton::clicked, this, &MainWidget::pushButton_price_disabled);
            button->setStyleSheet(greyButton);
        }
    } else if (text == tr("折扣")) {
        if (flag(v.value(1), false)) {
            button->setCheckable(true);
            pushButtton_discount_clicked(false);
            connect(button, &QAbstractButton::clicked, this, &MainWidget::pushButtton_discount_clicked);
        } else {
            connect(button, &QAbstractButton::clicked, this, &MainWidget::pushButton_discount_disabled);
            button->setStyleSheet(greyButton);
        }
    } else if (text == tr("设置")) {
        connect(button, &QAbstractButton::clicked, this, &MainWidget::pushButton_setting_clicked);
    } else if (text == tr("置顶")) {
        button->setCheckable(true);
        button->setChecked(false);
        button->installEventFilter(this);
        // Rebinding the pin button always leaves the window unpinned.
        pushButton_lock_clicked(false);
        connect(button, &QAbstractButton::clicked, this, &MainWidget::pushButton_lock_clicked);
    } else if (text == tr("隐藏")) {
        connect(button, &QAbstractButton::clicked, this, &MainWidget::pushButton_hide_clicked);
    } else if (text == tr("快速学习")) {
        // Only the shown label gets the line break. whatsThis keeps the one-line name that
        // openButtonChooser collects and bindMainButton compares.
        button->setText(tr("快速\n学习"));
        connect(button, &QAbstractButton::clicked, this, &MainWidget::pushButton_fast_learning_clicked);
    } else if (text == tr("焦点定位")) {
        button->setText(tr("焦点\n定位"));
        connect(button, &QAbstractButton::clicked, this, &MainWidget::pushButton_point_clicked);
    } else if (text == tr("手动取数")) {
        button->setText(tr("手动\n取数"));
        connect(button, &QAbstractButton::clicked, this, &MainWidget::pushButton_fetch_hand_clicked);
    }
}

void MainWidget::createFunctionMenu()
{
    // The menu is a child of the panel and stays hidden until on_pushButton_function_clicked shows
    // it.
    functionMenu = new FunctionMenu(this);
    functionMenu->hide();
    connect(functionMenu, &FunctionMenu::lockClicked, this, &MainWidget::pushButton_lock_clicked);
    connect(functionMenu, &FunctionMenu::winLockSignal, this, &MainWidget::setLocked);
    connect(functionMenu, &FunctionMenu::discountClicked, this, &MainWidget::pushButtton_discount_clicked);
    connect(functionMenu, &FunctionMenu::discountDisabled, this, &MainWidget::pushButton_discount_disabled);
    connect(functionMenu, &FunctionMenu::hideClicked, this, &MainWidget::pushButton_hide_clicked);
    connect(functionMenu, &FunctionMenu::pointClicked, this, &MainWidget::pushButton_point_clicked);
    connect(functionMenu, &FunctionMenu::settingClicked, this, &MainWidget::pushButton_setting_clicked);
    connect(functionMenu, &FunctionMenu::fastLearningClicked, this, &MainWidget::pushButton_fast_learning_clicked);
    // The hide time is recorded so that togglePopup can tell that the touch which closed the menu
    // must not open it again.
    connect(functionMenu, &FunctionMenu::hideSig, this, [this] {
        ui->pushButton_function->setChecked(false);
        functionMenuHiddenAt = QDateTime::currentMSecsSinceEpoch();
    });
    connect(functionMenu, &FunctionMenu::priceClicked, this, &MainWidget::pushButton_price_clicked);
    connect(functionMenu, &FunctionMenu::priceDisabled, this, &MainWidget::pushButton_price_disabled);
    connect(functionMenu, &FunctionMenu::zeroClicked, this, &MainWidget::pushButton_zero_clicked);
    connect(functionMenu, &FunctionMenu::peelClicked, this, &MainWidget::pushButton_peel_clicked);
    connect(functionMenu, &FunctionMenu::fetchHandClicked, this, &MainWidget::pushButton_fetch_hand_clicked);
    // A direct connection runs openButtonChooser inside the emit, before the emit returns.
    connect(functionMenu, &FunctionMenu::customButtonClicked, this, &MainWidget::openButtonChooser,
            Qt::DirectConnection);
}

void MainWidget::openButtonChooser()
{
    // popupOpen stays true until the chooser emits closeSig, and isPopupOpen reports it meanwhile.
    popupOpen = true;
    QList<QString> texts;
    for (QPushButton *button : qAsConst(mainButtons))
        texts << button->whatsThis();
    // The chooser starts from the buttons' one-line names and has no parent. It sends the new
    // choice back through mainWidgetButtonSig to applyMainButtons, and the menu's own choice to
    // the function menu.
    auto *chooser = new CustomButton(texts, nullptr);
    connect(chooser, &CustomButton::mainWidgetButtonSig, this, &MainWidget::applyMainButtons);
    connect(chooser, &CustomButton::functionMenuButtonSig, functionMenu, &FunctionMenu::custom_button_slot);
    connect(chooser, &CustomButton::closeSig, this, [this] { popupOpen = false; });
    chooser->show();
}

// A popup that hid itself less than 200 ms ago was closed by this very touch.
static bool justHidden(qint64 hiddenAt)
{
    // The since >= 0 check makes a clock that stepped back count as not recent. A popup never
    // hidden has hiddenAt 0, which is always far in the past.
    const qint64 since = QDateTime::currentMSecsSinceEpoch() - hiddenAt;
    return since >= 0 && since < 200;
}

static void togglePopup(QPushButton *button, QWidget *popup, qint64 hiddenAt, const QSize &size)
{
    // The click has already checked the button, so it is unchecked again and the popup stays
    // closed.
    if (justHidden(hiddenAt)) {
        button->setChecked(false);
        return;
    }
    // The button's state after the click decides the outcome: checked shows the popup, unchecked
    // hides it.
    if (!button->isChecked()) {
        popup->hide();
        return;
    }
    // The popup's right edge lines up with the button's right edge, 8 px below it. For example, a
    // bottom-right corner at (900, 60) with a size of 230x270 gives the geometry (670, 68, 230,
    // 270).
    const QPoint bottomRight = button->mapToGlobal(QPoint(button->width(), button->height()));
    popup->setGeometry(bottomRight.x() - size.width(), bottomRight.y() + 8, size.width(), size.height());
    popup->show();
}

void MainWidget::on_pushButton_function_clicked()
{
    togglePopup(ui->pushButton_function, functionMenu, functionMenuHiddenAt, QSize(230, 270));
}

void MainWidget::on_pushButton_menu_clicked()
{
    togglePopup(ui->pushButton_menu, settingMenu, settingMenuHiddenAt, QSize(320, 250));
}

// This is the one place that keeps every pin indicator in step: the top button, the function menu,
// the soft keyboard, the hub and any main button labelled 置顶. The menu's winLockSignal, the
// right-button release and the lock handler all arrive here.
void MainWidget::setLocked(bool locked)
{
    ui->pushButton_top->setChecked(locked);
    functionMenu->setLockChecked(locked);
    softKey->setLocked(locked);
    if (hub())
        hub()->setLocked(locked);
    for (QPushButton *button : qAsConst(mainButtons)) {
        if (button->text() == tr("置顶"))
            button->setChecked(locked);
    }
}

void MainWidget::pushButton_lock_clicked(bool checked)
{
    // A tap never pins: pinning takes a long press (see eventFilter).
    if (checked)
        new ReminderLabel(tr("长按2s置顶窗口"), this, true, 1500);
    // Whatever the button's state, a tap ends with the window unpinned and every indicator showing
    // that.
    setLocked(false);
}

// pressedButton records the button of the last press: 1 for left, 2 for right, 0 for none or
// cancelled. A left press highlights the pressed area, and the release then acts by the object's
// name. The base filter is returned, so the watched widgets still get their events.
bool MainWidget::eventFilter(QObject *watched, QEvent *e)
{
    const QString name = watched->objectName();
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(e);
        if (mouse->button() == Qt::LeftButton) {
            pressedButton = 1;
            // The sheet is set on widget_weight with an ID selector, so only the named child turns
            // green. Clearing widget_weight's sheet later removes the highlight again.
            if (name == QLatin1String("widget_peel"))
                ui->widget_weight->setStyleSheet(QStringLiteral(
                    "#widget_peel{background: rgba(1, 127, 94, 1); border-radius: 4px;border:none;}"));
            else if (name == QLatin1String("label_gweight"))
                ui->widget_weight->setStyleSheet(QStringLiteral(
                    "#label_gweight{background: rgba(1, 127, 94, 1); border-radius: 8px;border:none;}"));
            else if (name == QLatin1String("widget_amount") && !totalPriceMode)
                ui->widget_amount->setStyleSheet(QStringLiteral("#widget_amount{background: rgba(255, 255, 255, 1);}"));
        } else if (mouse->button() == Qt::RightButton) {
            pressedButton = 2;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        if (pressedButton == 1) {
            if (name == QLatin1String("lineEdit")) {
                // A tap on the search box opens the soft keyboard.
                on_pushButton_show_key_clicked();
            } else if (name == QLatin1String("widget_amount")) {
                // The amount area means three things. Without total-price mode it is tare. With
                // price change enabled it toggles the price change against priceChangeArmed and
                // keeps the menu's check in step. Otherwise it runs the disabled handler.
                if (!totalPriceMode) {
                    pushButton_peel_clicked();
                } else if (priceChangeEnabled) {
                    functionMenu->setPriceChecked(!priceChangeArmed);
                    pushButton_price_clicked(!priceChangeArmed);
                } else {
                    pushButton_price_disabled();
                }
            } else if (name == QLatin1String("widget_peel")) {
                pushButton_peel_clicked();
            } else if (name == QLatin1String("label_gweight")) {
                pushButton_zero_clicked();
            }
            // The highlight stays for 150 ms, so even a quick tap shows it.
            QTimer::singleShot(150, this, [this] {
                ui->widget_weight->setStyleSheet(QString());
                if (!totalPriceMode)
                    ui->widget_amount->setStyleSheet(QString());
            });
        } else if (pressedButton == 2) {
            // Releasing the right button over the pin main button flips the pin, so a checked
            // button unpins.
            auto *button = qobject_cast<QAbstractButton *>(watched);
            if (button && name.startsWith(QLatin1String("pushButton")) && button->text() == tr("置顶"))
                setLocked(!button->isChecked());
        }
        // Both counters are reset after every release, so the next press starts clean.
        pressedButton = 0;
        touchMoves = 0;
        break;
    }
    case QEvent::MouseMove:
        // One counter is shared by every watched object. The == test fires only once per press,
        // because the release resets the counter. Setting pressedButton to 0 makes the coming
        // release do nothing, so a drag never triggers a tap action.
        if (++touchMoves == 11) {
            ui->widget_weight->setStyleSheet(QString());
            if (!totalPriceMode)
                ui->widget_amount->setStyleSheet(QString());
            pressedButton = 0;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, e);
}

// ---- search keyboard and bottom bar ----

void MainWidget::on_pushButton_show_key_clicked()
{
    // The bottom bar is hidden and the panel shrinks by the bar's height. It shrinks further if
    // the keyboard below it would pass the screen bottom. Traced: y = 500, a panel height of 465,
    // a bar of 45 and a keyboard of 300 give h = 420. Since 500 + 420 + 300 > 1080, h becomes 1080
    // - 300 - 500 = 280.
    const QRect screen = primaryScreen();
    ui->widget_bottom_bar->hide();
    int h = height() - ui->widget_bottom_bar->height();
    if (y() + h + softKey->height() > screen.bottom() + 1)
        h = screen.bottom() + 1 - softKey->height() - y();
    resize(width(), h);
    softKey->move(x() + width() / 2 - softKey->width() / 2, y() + height());
    softKey->show();
}

void MainWidget::softKeyHidden()
{
    // The panel grows back by the bar's height only, and the keyboard's text is copied into the
    // search box.
    resize(width(), height() + ui->widget_bottom_bar->height());
    ui->widget_bottom_bar->show();
    softKey->hide();
    ui->lineEdit->setText(softKey->text());
    if (ui->pushButton_clear->text() == tr("清除"))
        ui->pushButton_clear->setStyleSheet(ui->pushButton_pause->styleSheet());
}

void MainWidget::hideSoftKey()
{
    if (softKey && softKey->isVisible())
        softKey->hide();
}

void MainWidget::on_pushButton_back_clicked()
{
    // Both texts are kept equal. chop on an empty text does nothing.
    QString text = ui->lineEdit->text();
    text.chop(1);
    ui->lineEdit->setText(text);
    softKey->setText(text);
}

void MainWidget::on_pushButton_clear_clicked()
{
    ui->lineEdit->clear();
    softKey->clearInput();
    clearTiles();
}

void MainWidget::on_lineEdit_textChanged(QString text)
{
    ui->lineEdit->setStyleSheet(text.isEmpty() ? QStringLiteral("QLineEdit {font-size: 13px;}")
                                               : QStringLiteral("QLineEdit {font-size: 18px;}"));
}

void MainWidget::clearTiles()
{
    // Index 1 is the page shown when there are no tiles. The scroll position, content height and
    // page count all go back to zero.
    tilePool->clear();
    ui->stackedWidget_B->setCurrentIndex(1);
    ui->scrollArea->verticalScrollBar()->setValue(0);
    ui->scroll_widget->setFixedHeight(0);
    softKey->setPageCount(0);
}

void MainWidget::on_pushButton_repeal_clicked()
{
    // The code is copied at click time so that the callback can tell whether the same pick is
    // still the current one.
    const QString code = lastPickedCode;
    const auto clearPick = [this] {
        clearTiles();
        softKey->clearInput();
    };
    // A recognition has begun since the pick: its learning is not this undo's.
    if (code.isEmpty()) {
        clearPick();
        return;
    }
    // The pick stays on the panel until the service has forgotten what it
    // taught (a learn not yet answered is waited for), so that an undo that
    // did not happen can be tried again. A pick that taught nothing is
    // simply cleared.
    ui->pushButton_repeal->setEnabled(false);
    YaloHttpThread *client = hub() ? hub()->serviceClient() : nullptr;
    // The serial of the latest pick is remembered and compared in the callback.
    const quint64 undone = pickLearning->latestPick();
    pickLearning->undo(client, [this, code, undone, clearPick](const ServiceAnswer &answer) {
        ui->pushButton_repeal->setEnabled(true);
        // On failure the pick stays shown and the button is enabled again, so the undo can be
        // tried once more.
        if (!answer.done()) {
            notice(tr("撤销失败：") + PickLearning::undoFailureReason(answer), true, 1500);
            return;
        }
        // A newer pick made while this undo waited (of the same code, too)
        // is not this undo's: its card and its own undo stay.
        if (pickLearning->latestPick() != undone)
            return;
        // Only the pick still shown is cleared.
        const bool stillShown = lastPickedCode == code && ui->stackedWidget_B->currentIndex() == 2;
        if (lastPickedCode == code)
            lastPickedCode.clear();
        if (stillShown)
            clearPick();
        // The correction of the pick learns from its recognition, unless the
        // POS has asked for another since.
        shownRecognition = pickLearning->correctionAfterUndo(shownRecognition, weighingSerial);
    });
}

// ---- buttons that start the panel's actions ----

void MainWidget::pushButton_hide_clicked()
{
    functionMenu->hide();
    // The recognition is marked done before the hub hides the panel.
    recognitionDone = true;
    if (hub())
        hub()->hideMainWidget(true);
}

void MainWidget::pushButton_fast_learning_clicked()
{
    if (hub())
        hub()->newFastLearning(true);
}

void MainWidget::pushButton_point_clicked()
{
    // The keyboard is hidden before the positioning widget opens.
    softKey->hide();
    new PositionWidget(this, nullptr);
}

void MainWidget::pushButton_setting_clicked()
{
    functionMenu->hide();   // the panel goes; its popup goes with it
    openSetting();
}

bool MainWidget::isPopupOpen() const
{
    // Any of these counts as open: the button chooser, an existing records dialog, or a visible
    // start-waiting widget.
    return popupOpen || recordsDialog || (startWaiting && startWaiting->isVisible());
}

QWidget *MainWidget::openPickDialog() const
{
    // The keypad is checked first, then the question box, then the panel's direct ChangePrice
    // children. The first one not hidden is returned.
    if (pieceKeypad && !pieceKeypad->isHidden())
        return pieceKeypad;
    // The question box is a window of its own, not the panel's child.
    if (zeroPriceQuestion && !zeroPriceQuestion->isHidden())
        return zeroPriceQuestion;
    for (ChangePrice *dialog : findChildren<ChangePrice *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!dialog->isHidden())
            return dialog;
    }
    return nullptr;
}

// ---- moving and resizing ----

void MainWidget::panelMoved(QPoint delta)
{
    if (!movable)
        return;
    const QRect screen = primaryScreen();
    // The panel is clamped to the screen using widget_A's size plus the main bar's height. The
    // delta is subtracted, so x = 100 with delta (-30, 10) gives x = 130 and y - 10. When a
    // maximum is negative, qMax pins the position to 0.
    const int maxX = screen.width() - ui->widget_A->width();
    const int maxY = screen.height() - ui->widget_A->height() - ui->widget_main_bar->height();
    const int nx = qMax(0, qMin(x() - delta.x(), maxX));
    const int ny = qMax(0, qMin(y() - delta.y(), maxY));
    move(nx, ny);
    // The keyboard follows the panel and stays centred under it.
    softKey->setPosition(nx + width() / 2 - softKey->width() / 2, ny + height());
}

void MainWidget::panelMoveFinished(QPoint delta)
{
    // The pair is taken from the current position and the final delta, in the same way as a move.
    saveIntPair(QStringLiteral("maining_pos"), x() - delta.x(), y() - delta.y());
}

int MainWidget::minimumPanelWidth() const
{
    // Without a hub, the width for Chinese, 650, is used.
    return hub() && !hub()->isChinese() ? 700 : 650;
}

void MainWidget::windowSizeChanged(int dx, int dy)
{
    const QRect screen = primaryScreen();
    const bool keyShown = softKey->isVisible();
    // The new size is cut at the screen's right and bottom edges, leaving room below for the
    // keyboard when it shows. Traced: x = 1200, width 865, dx 100 and a right edge at 1919 give w
    // = 965, which is cut to 720. That is above 650, so the scale number shows while the scale
    // time hides.
    int w = width() + dx;
    if (x() + w > screen.right() + 1)
        w = screen.right() + 1 - x();
    const int keyHeight = keyShown ? softKey->height() : 0;
    int h = height() + dy;
    if (y() + h + keyHeight > screen.bottom() + 1)
        h = screen.bottom() + 1 - keyHeight - y();

    const int minWidth = minimumPanelWidth();
    ui->widget_scale_time->setVisible(w > 779);
    ui->widget_scale_num->setVisible(w > minWidth);
    // The tile page's own scroll bar appears once the content runs past the page's height.
    if (ui->stackedWidget_B->currentIndex() == 0
        && ui->scrollArea->verticalScrollBar()->maximum() > ui->page_image->height()) {
        ui->ScrollBar_goods->show();
        ui->label_spacer->hide();
    }
    // The minimums of 420 and 465 are the same heights that resetWindowSize uses.
    resize(qMax(w, minWidth), qMax(h, keyShown ? 420 : 465));
    // The keyboard is never narrower than 865 and stays centred under the panel.
    softKey->resize(qMax(width(), 865), softKey->height());
    softKey->move(x() + width() / 2 - softKey->width() / 2, y() + height());

    // A panel grown past its tiles gets two more rows from the waiting candidates, so the view
    // does not stay half empty.
    if (ui->stackedWidget_B->currentIndex() == 0 && !candidates.isEmpty()
        && ui->scroll_widget->height() < ui->scrollArea->viewport()->height())
        showMoreTiles(2 * tileColumns);
}

void MainWidget::windowSizeChangedFinish()
{
    // The size is saved before the tiles are refit.
    saveIntPair(QStringLiteral("maining_size"), width(), height());
    refitTiles();
}

void MainWidget::resetWindowSize()
{
    resize(865, softKey->isVisible() ? 420 : 465);
    ui->widget_scale_time->show();
    ui->widget_scale_num->show();
    softKey->resize(865, softKey->height());
    softKey->move(x() + width() / 2 - softKey->width() / 2, y() + height());
    refitTiles();
}

// This works only on the tile page (index 0) with tiles present. The height is rows times (tile
// height + 10), so three rows of 120 give 390. It runs again 10 ms later, once the layout has
// sized the tiles, and then copies the scroll maximum to ScrollBar_goods and updates the page
// display.
void MainWidget::refitTiles()
{
    if (ui->stackedWidget_B->currentIndex() != 0 || ui->widget_image->count() == 0)
        return;
    auto fit = [this] {
        QWidget *first = ui->widget_image->widgetAt(0);
        if (!first)
            return false;
        ui->scroll_widget->setFixedHeight(tileRowCount * (first->height() + 10));
        return true;
    };
    fit();
    QTimer::singleShot(10, this, [this, fit] {
        if (!fit())
            return;
        ui->ScrollBar_goods->setMaximum(ui->scrollArea->verticalScrollBar()->maximum());
        showPagePosition();
    });
}

void MainWidget::showPagePosition()
{
    const QScrollBar *bar = ui->scrollArea->verticalScrollBar();
    // Tiles that all fit in view leave nothing to page.
    if (ui->widget_image->count() == 0 || bar->maximum() <= 0) {
        softKey->setPageCount(ui->widget_image->count() == 0 ? 0 : 1);
        return;
    }
    const int pages = qMax(2, tileRowCount);
    softKey->setPageCount(pages);
    if (bar->value() >= bar->maximum())
        softKey->updatePageButtons(pages, true);
    else if (bar->value() > 0)
        softKey->updatePageButtons(2, false);
}

// ---- tile paging ----

void MainWidget::pageStep(int step)
{
    QWidget *first = ui->widget_image->widgetAt(0);
    if (!first || tileRowCount == 0)
        return;
    // Rows are 11 px apart here, one more than refitTiles uses.
    const int rowHeight = first->height() + 11;
    QScrollBar *bar = ui->scrollArea->verticalScrollBar();
    int value = bar->value();
    // A forward step first snaps down to a row boundary, while a backward step does not. With rows
    // of 131 and a value of 300, step 1 gives 262 + 131 = 393, and step -1 gives 169. The scroll
    // bar clamps any result to its range.
    if (step >= 0)
        value = value / rowHeight * rowHeight;
    bar->setValue(value + step * rowHeight);
}

void MainWidget::scrollValueChanged(int value)
{
    // The flag stops re-entry while the mirrored ScrollBar_goods is being set.
    if (!scrollEcho) {
        scrollEcho = true;
        ui->ScrollBar_goods->setValue(value);
        scrollEcho = false;
    }
    if (!ui->widget_image->widgetAt(0))
        return;
    const int maximum = ui->scrollArea->verticalScrollBar()->maximum();
    showPagePosition();

    // Paging divides by the row count: nothing to page before tiles have rows.
    if (tileRowCount <= 0)
        return;
    // Each step adds tiles; one that adds none ends the paging.
    const int pageSpan = maximum / tileRowCount;
    while (!candidates.isEmpty() && value >= pageSpan * (tilePage + 1)) {
        const int left = candidates.size();
        ++tilePage;
        showMoreTiles(2 * qMax(1, tileColumns));
        if (candidates.size() == left)
            break;
    }
}

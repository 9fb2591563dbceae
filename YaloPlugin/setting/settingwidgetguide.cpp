// The setup guide of the settings window: five steps on stackedWidget_2,
// progress kept in the settings row `guide_set`. Most guide controls are
// proxies of a twin on the system, weighing or AI page; the twin's own
// handler stores the setting, the guide stores only its progress.

#include "settingwidget.h"
#include "ui_settingwidget.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDebug>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include "cropimage.h"
#include "hubinterface.h"
#include "pricetext.h"
#include "reminderlabel.h"
#include "requestkind.h"
#include "seennotice.h"
#include "serialthread.h"
#include "sqlite.h"
#include "waiting.h"
#include "windowcover.h"
#include "yalohttpthread.h"
#include "yalomessagebox.h"

// Step button font sizes: Chinese other, Chinese current, other language
// other, other language current.
const QStringList g_guideFontSizes{QStringLiteral("22px"), QStringLiteral("26px"), QStringLiteral("14px"),
                                   QStringLiteral("18px")};

namespace {

// Where-clause that picks the guide's settings row, the one holding fetching_open and step1_status
// to step5_status; every progress read and write in this file goes through it.
const QString guideSet = QStringLiteral("k = 'guide_set'");

// Style rule that paints one step button green by its object name. For example, step 3 gives a
// rule for #pushButton_step_3. Rules are appended to widget_step's sheet and are only taken away
// by the clear, which empties that sheet.
QString greenRule(int step)
{
    return QStringLiteral("#pushButton_step_%1{background: #43CF7C; color: white;}").arg(step);
}

// A stored value counts as done only when it is non-empty and reads as a non-zero integer. So "1"
// is done, while "0", empty and non-numeric text are not.
bool countsAsDone(const QString &value)
{
    return !value.isEmpty() && value.toInt() != 0;
}

// Item data role that enables (33) or disables (0) an item of a combo box.
constexpr int itemEnableRole = Qt::UserRole - 1;

// Rebuilds the guide list from its twin: the same texts, the same enable flags and the same
// current index. guide_refresh calls it while guideSyncing is set, so the guide combo's own
// index-changed handlers do not forward the clear and refill back to the twin.
void copyItems(QComboBox *from, QComboBox *to)
{
    to->clear();
    for (int i = 0; i < from->count(); ++i) {
        to->addItem(from->itemText(i));
        const QVariant enabled = from->itemData(i, itemEnableRole);
        // An invalid value means the twin item never had the role set, so the guide item is left
        // at its default, which is enabled.
        if (enabled.isValid())
            to->setItemData(i, enabled, itemEnableRole);   // a disabled entry stays so
    }
    to->setCurrentIndex(from->currentIndex());
}

} // namespace

// Picks the font size from g_guideFontSizes. The base is 0 for Chinese (language index 0) and 2
// otherwise, and 1 is added for the current step. For example, another language and the current
// step give index 3, "18px". The button's whole style sheet is replaced.
void SettingWidget::setGuideStepFont(QAbstractButton *button, bool current)
{
    const int base = ui->comboBox_language->currentIndex() == 0 ? 0 : 2;
    button->setStyleSheet(QStringLiteral("font-size: %1;").arg(g_guideFontSizes.at(base + (current ? 1 : 0))));
}

// Writes "1" to the step's status and only then paints it green. On failure it returns false and
// changes nothing on screen, so callers leave guideDoneStep as it was. Callers pass guideDoneStep
// + 2 because guideDoneStep is the zero-based index of the last done step, while step numbers
// start at 1. For example, -1 marks step 1.
bool SettingWidget::markGuideStepDone(int step)
{
    if (!writeChoice(guideSet, QStringLiteral("step%1_status").arg(step), QStringLiteral("1")))
        return false;
    ui->widget_step->setStyleSheet(ui->widget_step->styleSheet() + greenRule(step));
    return true;
}

// Prepares the guide page. It may run more than once, so connections use Qt::UniqueConnection and
// the rounding group is created only the first time. It ends by reading the stored progress and
// opening the first step that is not done.
void SettingWidget::step_pushButton_init()
{
    if (HubInterface *hub = HubInterface::instance())
        ui->page_guide->setStyleSheet(hub->styleSheet(QStringLiteral("SettingGuide")));

    const bool chinese = ui->comboBox_language->currentIndex() == 0;
    if (!chinese) {
        // For languages other than Chinese, the last two rounding buttons move to row 1 of their
        // grid, so the four options sit two by two.
        if (auto *grid = qobject_cast<QGridLayout *>(ui->radioButton_guide_rc->parentWidget()->layout())) {
            grid->addWidget(ui->radioButton_guide_rc, 1, 0);
            grid->addWidget(ui->radioButton_guide_rd, 1, 1);
        }
        ui->frame_guide_title->setStyleSheet(ui->frame_guide_title->styleSheet()
                                             + QStringLiteral("QPushButton{min-height:60px;max-height:60px;}"));
        ui->comboBox_trigger_mode_guide->setMinimumWidth(220);
        for (int i = 0; i < ui->horizontalLayout_67->count(); ++i)
            ui->horizontalLayout_67->setStretch(i, 1);
    }

    ui->widget_guide_template->setColumnCount(5);
    ui->widget_guide_fetch->hide();
    ui->widget_guide_image->resize(ui->widget_image->size());
    // Connected once. A crop change on the guide's image makes the AI page's image reload the
    // stored area, through guide_crop_size_changed.
    connect(ui->widget_guide_image, &CropImage::cropSizeChanged, this, &SettingWidget::guide_crop_size_changed,
            Qt::UniqueConnection);

    // Made once: a repeated preparation (after a language change) keeps the
    // first group and connections.
    if (!guideRoundingGroup) {
        guideRoundingGroup = new QButtonGroup(this);
        guideRoundingGroup->addButton(ui->radioButton_guide_ra, 0);
        guideRoundingGroup->addButton(ui->radioButton_guide_rb, 1);
        guideRoundingGroup->addButton(ui->radioButton_guide_rc, 2);
        guideRoundingGroup->addButton(ui->radioButton_guide_rd, 3);
        // Group ids 0 to 3 match the order of the weighing page's twins. Clicking the twin lets
        // its handler store the choice, and showGuideTwins then shows what was actually taken.
        connect(guideRoundingGroup, &QButtonGroup::idClicked, this, [this](int id) {
            const QList<QAbstractButton *> twins{ui->radioButton_ra, ui->radioButton_rb, ui->radioButton_rc,
                                                 ui->radioButton_rd};
            if (id >= 0 && id < twins.size())
                twins.at(id)->click();
            showGuideTwins();
        });
    }

    // The guide starts on step one, with only the next button shown.
    ui->stackedWidget_2->setCurrentIndex(1);
    ui->stackedWidget_2->setCurrentIndex(0);
    ui->pushButton_guide_previous->hide();
    ui->pushButton_guide_finish->hide();

    // Index i holds the button of step i + 1. step_pushButton_clicked and
    // guide_tool_button_clicked rely on this order.
    guideStepButtons = {ui->pushButton_step_1, ui->pushButton_step_2, ui->pushButton_step_3, ui->pushButton_step_4,
                        ui->pushButton_step_5};
    for (int i = 0; i < guideStepButtons.size(); ++i) {
        setGuideStepFont(guideStepButtons.at(i), i == 0);
        connect(guideStepButtons.at(i), &QAbstractButton::clicked, this, &SettingWidget::step_pushButton_clicked,
                Qt::UniqueConnection);
    }

    ui->label_scale_temp->setPixmap(QPixmap(chinese ? QStringLiteral(":/image/setting/scale_guide.png")
                                                    : QStringLiteral(":/image/setting/scale_guide_en.png"))
                                        .scaledToWidth(500, Qt::SmoothTransformation));

    // Index 0 is fetching_open and index N is stepN_status. Padding with empty strings keeps
    // values.at(5) valid when there is no store or it returns fewer values; padded entries count
    // as not done.
    static const QStringList keys{"fetching_open", "step1_status", "step2_status",
                                  "step3_status",  "step4_status", "step5_status"};
    QStringList values;
    if (SqLite *db = hubStore())
        values = db->selectKeyValues(keys, QStringLiteral("v"), guideSet, QStringLiteral("db"));
    while (values.size() < keys.size())
        values << QString();

    // setChecked does not emit clicked, so on_pushButton_guide_sql_clicked does not run and
    // nothing is written back.
    if (countsAsDone(values.at(0)) && !ui->pushButton_guide_sql->isChecked()) {
        // As stored: nothing to write.
        ui->pushButton_guide_sql->setChecked(true);
        ui->widget_guide_fetch->show();
        ui->widget_guide_templete_bg->setFixedHeight(ui->widget_guide_template->height());
    }

    // Walks the steps in order. Each done step adds its green rule and moves guideDoneStep
    // forward. The first step that is not done is clicked, and the walk stops there, so the status
    // of later steps is not read. For example, with steps 1 and 2 at "1" and step 3 at "0",
    // guideDoneStep becomes 1 and step 3 opens. With all five done, guideDoneStep is 4 and nothing
    // is clicked.
    guideDoneStep = -1;
    QString rules;
    for (int step = 1; step <= 5; ++step) {
        if (countsAsDone(values.at(step))) {
            rules += greenRule(step);
            guideDoneStep = step - 1;
            continue;
        }
        // Focus is given before the click so the focusWidget fallback in step_pushButton_clicked
        // finds this button.
        if (auto *button = findChild<QAbstractButton *>(QStringLiteral("pushButton_step_%1").arg(step))) {
            button->setFocus(Qt::OtherFocusReason);
            button->click();
        }
        break;
    }
    ui->widget_step->setStyleSheet(ui->widget_step->styleSheet() + rules);
}

void SettingWidget::step_pushButton_clicked()
{
    // The clicked button; a click made by code may leave the focus elsewhere.
    QObject *origin = qobject_cast<QAbstractButton *>(sender());
    if (!origin)
        origin = focusWidget();
    if (!origin)
        return;
    const QString name = origin->objectName();
    // Takes the step from the name's last part: "pushButton_step_4" gives 4 - 1 = 3. A non-numeric
    // part reads as 0, gives -1, and is ignored.
    int target = name.mid(name.lastIndexOf(QLatin1Char('_')) + 1).toInt() - 1;
    if (target < 0 || target >= guideStepButtons.size())
        return;
    // A step past the first undone one is refused. For example, with guideDoneStep 0, clicking
    // step 4 opens step 2 and shows a reminder.
    if (target > guideDoneStep + 1) {
        new ReminderLabel(tr("请先完成前面的设置项目"), this, false, 1500, 0);
        target = guideDoneStep + 1;
    }
    for (int i = 0; i < guideStepButtons.size(); ++i) {
        guideStepButtons.at(i)->setChecked(i == target);
        setGuideStepFont(guideStepButtons.at(i), i == target);
    }
    ui->stackedWidget_2->setCurrentIndex(target);
    // Flag 0 only sets which of previous, next and finish are visible. It neither stores progress
    // nor moves the page.
    guide_tool_button_clicked(0);
}

// Flag is -1 (previous), 0 (refresh) or 1 (next). The target page d is kept within 0..4, so
// previous on step 1 stays there. On next, the shown step is stored as done only when it is the
// first undone one. For example, with guideDoneStep -1 on page 0, d = 1, step 1 is stored and
// guideDoneStep becomes 0. Going next again from page 0 then stores nothing, because guideDoneStep
// equals cur.
void SettingWidget::guide_tool_button_clicked(int flag)
{
    const int cur = ui->stackedWidget_2->currentIndex();
    const int d = qBound(0, cur + flag, guideStepButtons.size() - 1);
    if (flag == 1 && guideDoneStep < d && guideDoneStep != cur) {
        // A step the store did not take stays the step shown, not done.
        if (!markGuideStepDone(guideDoneStep + 2))
            return;
        ++guideDoneStep;
    }
    ui->pushButton_guide_previous->setVisible(d > 0);
    ui->pushButton_guide_next->setVisible(d < 4);
    ui->pushButton_guide_finish->setVisible(d == 4);
    // Flag 0 is left out because the caller has already set the page and the button states.
    if (flag != 0 && d != cur) {
        guideStepButtons.at(d)->setChecked(true);
        setGuideStepFont(guideStepButtons.at(d), true);
        guideStepButtons.at(cur)->setChecked(false);
        setGuideStepFont(guideStepButtons.at(cur), false);
        ui->stackedWidget_2->setCurrentIndex(d);
    }
}

void SettingWidget::on_pushButton_guide_next_clicked()
{
    guide_tool_button_clicked(1);
}

void SettingWidget::on_pushButton_guide_previous_clicked()
{
    guide_tool_button_clicked(-1);
}

void SettingWidget::on_pushButton_guide_finish_clicked()
{
    // When reached by next, guideDoneStep is 3 here, so step 5 is stored. If the write is refused,
    // the guide stays open.
    if (guideDoneStep != 4) {
        if (!markGuideStepDone(guideDoneStep + 2))
            return;
        ++guideDoneStep;
    }
    on_pushButton_back_clicked();
}

void SettingWidget::on_pushButton_guide_clear_clicked()
{
    auto *box = new YaloMessageBox(tr("确认清空设置进度？"), 3, 0,
                                   QCoreApplication::translate("YaloMessageBox", "提示"));
    // Runs only when the box is confirmed. Without a store, only the shown progress is reset.
    connect(box, &YaloMessageBox::enterSig, this, [this] {
        // All five in one locked read and write onto the row as it is now: a
        // refused clear leaves the progress as it was, other keys stay.
        if (SqLite *db = hubStore()) {
            if (!db->editRowValue(guideSet, [](QString &text) {
                    for (int step = 1; step <= 5; ++step)
                        SqLite::setValue(text, QStringLiteral("step%1_status").arg(step), QStringLiteral("0"));
                })) {
                qWarning() << "guide progress not cleared";
                showNotice(this, tr("保存失败"), true);
                return;
            }
        }
        // Clicking step 1 after the reset opens page 0. Emptying widget_step's sheet removes every
        // green rule at once. fetching_open is not touched.
        guideDoneStep = -1;
        ui->pushButton_step_1->setFocus(Qt::OtherFocusReason);
        ui->pushButton_step_1->click();
        ui->widget_step->setStyleSheet(QString());
    });
}

// ---- step 2: digits and rounding ----

void SettingWidget::guide_calculate_output_amount()
{
    // Mode is the checked rounding id, or -1 when none is checked or the group is not made yet;
    // both leave the output empty. Text that does not read as a number gives x = 0.
    const int mode = guideRoundingGroup ? guideRoundingGroup->checkedId() : -1;
    QString text;
    if (mode >= 0 && mode <= 3) {
        const double x = ui->lineEdit_nokey_real_amount->text().toDouble();
        text = formatPrice(x, QString::number(ui->comboBox_guide_digit->currentIndex()), QString::number(mode));
    }
    ui->lineEdit_nokey_ouput_amount->setText(text);
}

void SettingWidget::on_comboBox_guide_digit_currentIndexChanged(int index)
{
    // guideSyncing is set while showGuideRounding copies the twin's index here, so that copy does
    // not forward back.
    if (guideSyncing)
        return;
    // The weighing page's handler stores the choice. showGuideTwins then brings back the stored
    // value if the choice was refused.
    ui->comboBox_digit->setCurrentIndex(index);
    showGuideTwins();
}

// The guide's decimals and rounding as the weighing page shows them, and the
// worked example with them.
void SettingWidget::showGuideRounding()
{
    // Setting the index fires on_comboBox_guide_digit_currentIndexChanged, so callers must hold
    // guideSyncing.
    ui->comboBox_guide_digit->setCurrentIndex(ui->comboBox_digit->currentIndex());
    const QList<QAbstractButton *> rounding{ui->radioButton_ra, ui->radioButton_rb, ui->radioButton_rc,
                                            ui->radioButton_rd};
    // Only the twin's checked button is copied. If no twin is checked, the guide keeps its own
    // check.
    for (int id = 0; id < rounding.size(); ++id) {
        if (rounding.at(id)->isChecked() && guideRoundingGroup && guideRoundingGroup->button(id))
            guideRoundingGroup->button(id)->setChecked(true);
    }
    guide_calculate_output_amount();
}

// The guide shows what its twins show once they handled a choice: a choice
// the store refused is back at the stored one there, and so here.
void SettingWidget::showGuideTwins()
{
    // Restores the caller's flag, so a call made while guide_refresh holds guideSyncing leaves it
    // set.
    const bool syncing = guideSyncing;
    guideSyncing = true;
    showGuideRounding();
    {
        const QSignalBlocker quietType(ui->comboBox_guide_output_type);
        const QSignalBlocker quietSuffix(ui->comboBox_guide_suffix);
        // On step 1 the guide's output type and suffix are left as they are. The signal blockers
        // keep these copies from re-entering the output handlers.
        if (ui->stackedWidget_2->currentIndex() != 0) {
            ui->comboBox_guide_output_type->setCurrentIndex(ui->comboBox_type->currentIndex());
            ui->comboBox_guide_suffix->setCurrentIndex(ui->comboBox_line_feed->currentIndex());
        }
    }
    // Scale type 0 shows the fixed option. Otherwise kg or g follows the weighing page's unit
    // button.
    if (ui->comboBox_scale_type->currentIndex() == 0)
        ui->radioButton_guide_fix->setChecked(true);
    else if (ui->radioButton_kg->isChecked())
        ui->radioButton_guide_kg->setChecked(true);
    else
        ui->radioButton_guide_g->setChecked(true);
    guideSyncing = syncing;
}

// ---- step 3: output ----

void SettingWidget::on_comboBox_guide_output_type_currentIndexChanged(int index)
{
    // Step 1 sets these combos itself from the trigger mode, so changes made there are not
    // forwarded.
    if (guideSyncing || ui->stackedWidget_2->currentIndex() == 0)
        return;
    ui->comboBox_type->setCurrentIndex(index);
    showGuideTwins();
}

void SettingWidget::on_comboBox_guide_suffix_currentIndexChanged(int index)
{
    if (guideSyncing || ui->stackedWidget_2->currentIndex() == 0)
        return;
    ui->comboBox_line_feed->setCurrentIndex(index);
    showGuideTwins();
}

void SettingWidget::on_pushButton_guide_focus_clicked()
{
    if (HubInterface *hub = HubInterface::instance())
        hub->openPositionWidget();
}

// ---- step 4: camera ----

// The twins hold the same entries: a person's choice here is the AI page's.
void SettingWidget::on_comboBox_guide_camera_activated(int index)
{
    // activated fires only for a user's choice. Setting the twin's index does not emit activated,
    // so its handler is called directly. The indexes match because guide_refresh copies the items.
    ui->comboBox_video->setCurrentIndex(index);
    on_comboBox_video_activated(index);
}

void SettingWidget::on_pushButton_guide_camera_search_clicked()
{
    HubInterface *hub = HubInterface::instance();
    YaloHttpThread *client = hub ? hub->serviceClient() : nullptr;
    if (!client) {
        // Without a client, the reason shown is the one for an empty answer.
        new ReminderLabel(tr("摄像头搜索失败：") + YaloHttpThread::failureReason(ServiceAnswer()), this, true, 1500, 0);
        return;
    }
    // The list goes to both camera lists through the AI page's reply handler;
    // a search that failed or found no camera is told here.
    // A list to show, as the settings page asks for it: the main windows do
    // not take it as theirs and open nothing.
    const quint64 request = client->requestCameraListToShow();
    client->whenAnswered(request, this, [this](const ServiceAnswer &answer) {
        if (!answer.done()) {
            showNotice(this, tr("摄像头搜索失败：") + YaloHttpThread::failureReason(answer), true);
            return;
        }
        const QJsonValue cameras = answer.reply.value(QStringLiteral("cameralist"));
        // No camera means there is no "selected" key and cameralist is missing, is not an array,
        // or is empty.
        const bool none = !answer.reply.contains(QStringLiteral("selected"))
                          && (!cameras.isArray() || cameras.toArray().isEmpty());
        if (none)
            showNotice(this, tr("未找到摄像头"), true);
    });
}

void SettingWidget::on_pushButton_guide_reset_clicked()
{
    // Both resets run before the check, so a failure of the first does not skip the second.
    const bool guideStored = ui->widget_guide_image->resetCropArea();
    const bool pageStored = ui->widget_image->resetCropArea();
    if (!guideStored || !pageStored)
        showNotice(this, tr("保存失败"), true);
}

void SettingWidget::guide_crop_size_changed()
{
    ui->widget_image->loadCropArea();
}

// ---- step 5: products ----

void SettingWidget::on_radioButton_guide_fix_clicked()
{
    // Selecting fixed is only a change of scale type; its handler stores it.
    ui->comboBox_scale_type->setCurrentIndex(0);
    showGuideTwins();
}

void SettingWidget::on_radioButton_guide_kg_clicked()
{
    // The unit is clicked only if the scale type still shows 1 after its handler ran.
    ui->comboBox_scale_type->setCurrentIndex(1);
    // The unit only with the forced unit the store took.
    if (ui->comboBox_scale_type->currentIndex() == 1)
        ui->radioButton_kg->click();
    showGuideTwins();
}

void SettingWidget::on_radioButton_guide_g_clicked()
{
    ui->comboBox_scale_type->setCurrentIndex(1);
    if (ui->comboBox_scale_type->currentIndex() == 1)
        ui->radioButton_g->click();
    showGuideTwins();
}

void SettingWidget::on_pushButton_guide_sql_clicked(bool checked)
{
    QString stored;
    // When the write fails, the toggle and the panel follow the value reported as stored.
    if (!writeChoice(guideSet, QStringLiteral("fetching_open"), checked ? QStringLiteral("1") : QStringLiteral("0"),
                     &stored)) {
        // The panel stays as stored.
        checked = countsAsDone(stored);
        ui->pushButton_guide_sql->setChecked(checked);
    }
    if (checked) {
        ui->widget_guide_fetch->show();
        ui->widget_guide_templete_bg->setFixedHeight(ui->widget_guide_template->height());
    } else {
        ui->widget_guide_fetch->hide();
    }
}

// ---- refresh from the twins ----

void SettingWidget::allowGuideOutputTypes(int trigger)
{
    QComboBox *combo = ui->comboBox_guide_output_type;
    for (int i = 0; i < combo->count(); ++i)
        combo->setItemData(i, 0, itemEnableRole);
    const QList<int> allowed = trigger == 0 ? QList<int>{0, 1} : QList<int>{trigger + 1};
    for (int i : allowed) {
        if (i < combo->count())
            combo->setItemData(i, 33, itemEnableRole);
    }
}

void SettingWidget::guide_refresh()
{
    // Held for the whole refresh, so no guide handler forwards its changes to a twin.
    guideSyncing = true;
    copyItems(ui->comboBox_stype, ui->comboBox_guide_scale_type);
    copyItems(ui->comboBox_port, ui->comboBox_guide_serial_port);
    copyItems(ui->comboBox_brate, ui->comboBox_guide_baud_rate);
    copyItems(ui->comboBox_video, ui->comboBox_guide_camera);

    showGuideRounding();

    allowGuideOutputTypes(ui->comboBox_trigger_mode->currentIndex());
    ui->comboBox_guide_output_type->setCurrentIndex(ui->comboBox_type->currentIndex());
    ui->comboBox_guide_suffix->setCurrentIndex(ui->comboBox_line_feed->currentIndex());

    ui->widget_guide_image->loadCropArea();

    if (ui->comboBox_scale_type->currentIndex() != 0) {
        if (ui->radioButton_kg->isChecked())
            ui->radioButton_guide_kg->setChecked(true);
        else
            ui->radioButton_guide_g->setChecked(true);
    } else {
        ui->radioButton_guide_fix->setChecked(true);
    }

    ui->label_guide_ip->setText(tr("本机IP地址：") + ui->lineEdit_nokey_ipaddr->text());

    if (ui->pushButton_guide_sql->isChecked()) {
        const int page = ui->stackedWidget_2->currentIndex();
        // Page 4 is shown while the template height is taken, and the page shown before is
        // restored afterwards.
        ui->stackedWidget_2->setCurrentIndex(4);
        // The panel as stored takes its height; the refresh stores nothing.
        ui->widget_guide_fetch->show();
        ui->widget_guide_templete_bg->setFixedHeight(ui->widget_guide_template->height());
        ui->stackedWidget_2->setCurrentIndex(page);
    }

    // While guideSyncing is set, the trigger handler skips forwarding but still sets the weight
    // frame, output type and suffix for the index.
    ui->comboBox_trigger_mode_guide->setCurrentIndex(ui->comboBox_trigger_mode->currentIndex());

    // The transfer protocols, without the first entry of the list.
    QStringList protocols;
    // Other languages show the protocol codes and Chinese shows the names. Labels are found by
    // name, label_scale_0 and up, so a later refresh reuses the ones already made.
    HubInterface *hub = HubInterface::instance();
    if (YaloHttpThread *client = hub ? hub->serviceClient() : nullptr)
        protocols = ui->comboBox_language->currentIndex() != 0 ? client->scaleProtocolCodes()
                                                                : client->scaleProtocolNames();
    if (!protocols.isEmpty())
        protocols.removeFirst();
    for (int k = 0; k < protocols.size(); ++k) {
        const QString name = QStringLiteral("label_scale_%1").arg(k);
        auto *label = findChild<QLabel *>(name);
        if (!label) {
            label = new QLabel(this);
            label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
            label->setObjectName(name);
        }
        label->setText(protocols.at(k));
        if (ui->widget_guide_scale->layout())
            ui->widget_guide_scale->layout()->addWidget(label);
    }
    guideSyncing = false;
}

// ---- step 1: weighing ----

void SettingWidget::on_comboBox_guide_scale_type_currentIndexChanged(int index)
{
    // Each step 1 combo forwards to its weighing page twin unless a refresh is copying values in.
    if (!guideSyncing)
        ui->comboBox_stype->setCurrentIndex(index);
}

void SettingWidget::on_comboBox_guide_serial_port_currentIndexChanged(int index)
{
    if (!guideSyncing)
        ui->comboBox_port->setCurrentIndex(index);
}

void SettingWidget::on_comboBox_guide_baud_rate_currentIndexChanged(int index)
{
    if (!guideSyncing)
        ui->comboBox_brate->setCurrentIndex(index);
}

void SettingWidget::on_comboBox_trigger_mode_guide_currentIndexChanged(int index)
{
    if (!guideSyncing) {
        // The system page's handler may refuse the mode, so the index it actually took is read
        // back.
        ui->comboBox_trigger_mode->setCurrentIndex(index);
        const int taken = ui->comboBox_trigger_mode->currentIndex();
        allowGuideOutputTypes(taken);
        if (taken != index) {
            // Not taken: the guide stays with the mode the system page shows.
            const QSignalBlocker quiet(ui->comboBox_trigger_mode_guide);
            ui->comboBox_trigger_mode_guide->setCurrentIndex(taken);
            return;
        }
    }
    // A mode other than 0 hides the weight frame and selects output type index + 1, the only one
    // allowGuideOutputTypes left enabled. For example, mode 2 selects type 3. Mode 0 asks for a
    // manual connection and selects type 1.
    if (index != 0) {
        ui->frame_guide_weight->hide();
        ui->comboBox_guide_output_type->setCurrentIndex(index + 1);
        ui->comboBox_guide_suffix->setCurrentIndex(3);
    } else {
        new YaloMessageBox(tr("请手动连接秤。"), 1, 0, QCoreApplication::translate("YaloMessageBox", "提示"));
        ui->frame_guide_weight->show();
        ui->comboBox_guide_output_type->setCurrentIndex(1);
        ui->comboBox_guide_suffix->setCurrentIndex(0);
    }
}

void SettingWidget::on_pushButton_scale_connect_test_clicked()
{
    on_pushButton_ctest_clicked();
}

void SettingWidget::on_pushButton_auto_scale_connect_clicked()
{
    // The waiting box is shown even while a search is running. That search's outcome or time-out
    // closes it.
    showWaiting(tr("正在自动连接秤"), Busy::ScaleSearch);
    // One search at a time: its outcome or its time-out closes the box.
    if (guideSearch)
        return;
    HubInterface *hub = HubInterface::instance();
    SerialThread *reader = hub ? hub->scaleReader() : nullptr;
    if (!reader) {
        guideScaleNotFound();
        return;
    }
    // The search's own object: its outcome connections go with it, not with
    // the window's reply wiring, so back and a language switch keep them.
    auto *search = new QTimer(this);
    search->setSingleShot(true);
    guideSearch = search;
    connect(reader, &SerialThread::serialConnectSuccess, search,
            [this, search](int type, int baud, const QString &port) {
                if (endGuideSearch(search))
                    guideScaleFound(type, baud, port);
            },
            Qt::QueuedConnection);
    connect(reader, &SerialThread::serialAutoConnectFailed, search,
            [this, search] {
                if (endGuideSearch(search))
                    guideScaleNotFound();
            },
            Qt::QueuedConnection);
    // The reader is held through QPointer, so a time-out after the reader is gone skips the
    // cancel.
    QPointer<SerialThread> searched(reader);
    connect(search, &QTimer::timeout, this, [this, search, searched] {
        if (searched)
            searched->cancelAutoConnect();
        if (endGuideSearch(search))
            guideScaleNotFound();
    });
    search->start(scaleSearchTimeout);
    // The reader is given the number of scale types to try.
    reader->startAutoConnect(ui->comboBox_stype->count());
}

// Returns true only for the running search, and only once. It clears guideSearch and deletes the
// timer later, because it may be called from that timer's own signal.
bool SettingWidget::endGuideSearch(QObject *search)
{
    if (!search || guideSearch != search)
        return false;
    guideSearch = nullptr;
    search->deleteLater();
    return true;
}

void SettingWidget::guideScaleFound(int type, int baud, const QString &port)
{
    hideWaiting(Busy::ScaleSearch);
    setEnabled(true);
    // The found connection is stored as a choice on the weighing page: maker,
    // rate, port, each through its own handler, which stores it also when the
    // page showed it already. One the store refuses is told there once, and
    // the rest is not tried.
    SqLite *db = hubStore();
    // An empty text counts as stored and is skipped. Otherwise the text is added if missing and
    // selected with signals blocked. The handler is called directly, so it stores the value even
    // when the page already showed it. The result is whether system_set now holds the text.
    auto choose = [this, db](QComboBox *list, const QString &key, const QString &text,
                             void (SettingWidget::*handler)(const QString &)) {
        if (text.isEmpty())
            return true;
        {
            const QSignalBlocker quiet(list);
            if (list->findText(text) < 0)
                list->addItem(text);   // as the page's fill shows a stored port missing from the list
            list->setCurrentText(text);
        }
        (this->*handler)(text);
        return db && db->selectKeyValues({key}, QStringLiteral("v"), QStringLiteral("k = 'system_set'"),
                                         QStringLiteral("db"))
                             .value(0)
                         == text;
    };
    // A type outside the list gives an empty maker, which is skipped. The baud is stored as its
    // decimal text, for example 9600 as "9600".
    const QString maker = type >= 0 && type < ui->comboBox_stype->count() ? ui->comboBox_stype->itemText(type) : QString();
    // The && stops at the first choice the store refuses, so the later ones are not tried.
    const bool stored
        = choose(ui->comboBox_stype, QStringLiteral("cur_scale_type"), maker,
                 &SettingWidget::on_comboBox_stype_currentIndexChanged)
          && choose(ui->comboBox_brate, QStringLiteral("cur_scale_baud"), QString::number(baud),
                    &SettingWidget::on_comboBox_brate_currentIndexChanged)
          && choose(ui->comboBox_port, QStringLiteral("cur_scale_port"), port,
                    &SettingWidget::on_comboBox_port_currentIndexChanged);
    // The weighing page and the guide show what is stored.
    for (const auto &twin : {qMakePair(ui->comboBox_stype, ui->comboBox_guide_scale_type),
                             qMakePair(ui->comboBox_brate, ui->comboBox_guide_baud_rate),
                             qMakePair(ui->comboBox_port, ui->comboBox_guide_serial_port)}) {
        // Only items added past the guide's count are copied. For example, a port list that grew
        // from 3 to 4 gives the guide item 3.
        for (int i = twin.second->count(); i < twin.first->count(); ++i) {
            const QSignalBlocker quiet(twin.second);
            twin.second->addItem(twin.first->itemText(i));
        }
    }
    showStoredConnection();

    HubInterface *hub = HubInterface::instance();
    if (!stored && hub) {
        // The reader holds the connection it found; it reads the stored one again.
        hub->applyScaleReader();
    }
    connectLiveWeight();
    if (stored)
        new ReminderLabel(tr("自动连接秤成功"), this, true, 1500, 0);
}

void SettingWidget::guideScaleNotFound()
{
    hideWaiting(Busy::ScaleSearch);
    setEnabled(true);
    // Each failure path, whether no reader, failure or time-out, ends here: the window is enabled
    // again and a manual connection is suggested.
    new ReminderLabel(tr("自动连接秤失败，请手动连接秤"), this, true, 1500, 0);
}

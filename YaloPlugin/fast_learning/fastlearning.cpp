#include "fastlearning.h"
#include "ui_fastlearning.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "fullscreen.h"
#include "hubinterface.h"
#include "image.h"
#include "reminderlabel.h"
#include "requestkind.h"
#include "seennotice.h"
#include "selectcommodity.h"
#include "sqlite.h"
#include "windowcover.h"
#include "yalohttpthread.h"
#include "yalomessagebox.h"

namespace {

HubInterface *hub()
{
    return HubInterface::instance();
}

YaloHttpThread *client()
{
    return hub() ? hub()->serviceClient() : nullptr;
}

} // namespace

FastLearning::FastLearning(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::FastLearning)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    if (!QGuiApplication::screens().isEmpty())
        setGeometry(QGuiApplication::screens().first()->availableGeometry());
    if (YaloHttpThread *service = client()) {
        connect(service, &YaloHttpThread::streamReply, this, &FastLearning::showFrame);
        // A picture request that failed has ended too: the preview asks again.
        connect(service, &YaloHttpThread::requestFailed, this, [this](int kind) {
            if (kind == KindCapture)
                frameReceived = true;
        });
        connect(service, &YaloHttpThread::studyRecReply, this, &FastLearning::studyReply);
        connect(service, &YaloHttpThread::openCameraFailed, this, &FastLearning::cameraFailed);
        connect(service, &YaloHttpThread::cameraIsBusy, this, &FastLearning::cameraBusy);
        askFastMode(service);
        if (service->isCameraOpened())
            frameReceived = false;
        service->requestCapture();
    }
    previewTimer = new QTimer(this);
    previewTimer->setInterval(100);
    connect(previewTimer, &QTimer::timeout, this, &FastLearning::requestFrame);
    previewTimer->start();

    ui->scrollArea->resize(ui->groupBox_l->size());
    ui->widget_img->resize(ui->groupBox_l->width() - 30, ui->groupBox_l->height());
    ui->widget_img->setColumnCount(4);
    ui->pushButton_edit->hide();
    show();
    SqLite *db = hub() ? hub()->store() : nullptr;
    const QString fullScreen =
        db ? db->selectKeyValues({QStringLiteral("setting_fullscreen")}, QStringLiteral("v"),
                                 QStringLiteral("k = 'system_set'"), QStringLiteral("db"))
                 .value(0)
           : QString();
    if (fullScreen.isEmpty() || fullScreen.toInt() != 0 || (hub() && hub()->pluginMode() == 1))
        FullScreen::show(this);
    else
        FullScreen::fit(this);
    maskWidget = new WindowCover(this);
}

FastLearning::~FastLearning()
{
    previewTimer->stop();
    // Closed other than by "返回" (or deleted with the program): the
    // service must not stay in the fast learn mode.
    leaveFastMode();
    qDebug() << "~FastLearning()";
    delete ui;
}

void FastLearning::leaveFastMode()
{
    if (normalModeSent)
        return;
    normalModeSent = true;
    YaloHttpThread *service = client();
    if (!service)
        return;
    // The window is usually gone by the answer: a service left in the fast
    // mode is told where the person is.
    const QPointer<FastLearning> self(this);
    service->whenAnswered(service->requestSetLearnMode(QStringLiteral("normal")), service,
                          [self](const ServiceAnswer &answer) {
                              if (answer.done())
                                  return;
                              qWarning() << "learn mode normal not set:" << YaloHttpThread::failureText(answer);
                              showNotice(self, tr("学习模式恢复失败：") + YaloHttpThread::failureReason(answer), true);
                          });
}

quint64 FastLearning::askFastMode(YaloHttpThread *service)
{
    const quint64 request = service->requestSetLearnMode(QStringLiteral("fast"));
    service->whenAnswered(request, this, [this](const ServiceAnswer &answer) {
        fastModeSet = answer.done();
        if (!fastModeSet)
            qDebug() << "learn mode fast not set:" << YaloHttpThread::failureText(answer);
    });
    return request;
}

void FastLearning::initStyleSheet()
{
    panelStyle = true;
    if (hub())
        setStyleSheet(hub()->styleSheet(QStringLiteral("FastLearn")));
}

int FastLearning::photoCount() const
{
    return ui->widget_img->count();
}

void FastLearning::toast(const QString &text, bool wrap)
{
    new ReminderLabel(text, this, wrap, 1500, 0);
}

bool FastLearning::productChosen() const
{
    return ui->toolButton_select->toolButtonStyle() != Qt::ToolButtonTextUnderIcon;
}

void FastLearning::requestFrame()
{
    YaloHttpThread *service = client();
    if (!service || !service->isCameraOpened() || !frameReceived)
        return;
    frameReceived = false;
    service->requestCapture();
}

void FastLearning::showFrame(QPixmap picture)
{
    // Any answer ends the request in flight, also one without a picture.
    frameReceived = true;
    if (picture.isNull())
        return;
    const QPixmap scaled = picture.scaled(ui->label_img->size(), Qt::KeepAspectRatio, Qt::FastTransformation);
    ui->label_img->setPixmap(scaled);
    ui->label_img->resize(scaled.size());
}

void FastLearning::on_toolButton_select_clicked()
{
    auto *picker = new SelectCommodity(QStringList{skuId});
    if (panelStyle)
        picker->initStyle();
    maskWidget->coverFor(picker);
    connect(picker, &SelectCommodity::select, picker,
            [this](const QString &name, const QString &image, const QString &sku) { productPicked(name, image, sku); },
            Qt::DirectConnection);
}

void FastLearning::on_pushButton_edit_clicked()
{
    on_toolButton_select_clicked();
}

void FastLearning::productPicked(const QString &name, const QString &imagePath, const QString &sku)
{
    skuId = sku;
    ui->toolButton_select->setText(name);
    ui->toolButton_select->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ui->toolButton_select->setIcon(QIcon(imagePath));
    if (ui->label_remind->isVisible()) {
        ui->label_remind->setText(tr("第二步: 请先把商品放在秤盘上, 然后, 点击【拍照学习】按钮。\n提示:\n1、请拍摄不同数量、随机组合形态、不同旋转角度、正面和反面、不套袋子和套袋子等商品图片;\n2、保障拍照的区域, 包含秤盘以及秤盘附件区域无其他物品,避免干扰AI识别结果。"));
        ui->pushButton_edit->show();
    }
}

void FastLearning::on_pushButton_rec_clicked()
{
    if (!productChosen()) {
        toast(tr("请选择需要学习的商品"));
        return;
    }
    YaloHttpThread *service = client();
    if (!service || !service->isCameraOpened()) {
        toast(tr("未打开摄像头"));
        return;
    }
    // One photo at a time: the tile is the preview held for it.
    if (studyPending)
        return;
    previewTimer->stop();
    studyPending = true;
    const quint64 request = service->requestStudyRecognition();
    // A reply reaches studyReply; a request that got none is told here, and
    // the preview goes on.
    service->whenAnswered(request, this, [this](const ServiceAnswer &answer) {
        if (!studyPending)
            return;
        studyPending = false;
        previewTimer->start(100);
        toast(tr("拍照学习失败：") + YaloHttpThread::failureReason(answer), true);
    });
}

void FastLearning::studyReply(QString &reply)
{
    studyPending = false;
    ui->label_remind->hide();
    previewTimer->start(100);
    const QJsonObject object = QJsonDocument::fromJson(reply.toUtf8()).object();
    // Only a stored recognition has an id to learn from: anything else
    // makes no tile, so tiles and ids stay at the same positions.
    if (object.value(QStringLiteral("code")).toVariant().toInt() != 1) {
        ServiceAnswer refused = YaloHttpThread::answerOf(reply.toUtf8());
        refused.state = ServiceAnswer::Refused;
        toast(tr("拍照学习失败：") + YaloHttpThread::failureReason(refused), true);
        return;
    }
    recIds.append(object.value(QStringLiteral("id")).toVariant().toInt());
    const QPixmap shown = ui->label_img->pixmap() ? *ui->label_img->pixmap() : QPixmap();
    auto *tile = new Image(shown, ui->scroll_widget);
    connect(tile, &Image::closed, this, &FastLearning::closeImg);
    ui->widget_img->addWidget(tile, 0.75);
    if (ui->widget_img->height() > ui->scrollArea->height())
        ui->scroll_widget->setMinimumSize(ui->widget_img->size());
    else
        ui->scroll_widget->setMinimumSize(0, 0);
}

void FastLearning::closeImg()
{
    auto *tile = qobject_cast<QWidget *>(sender());
    const int index = ui->widget_img->removeWidget(tile);
    if (index >= 0 && index < recIds.size())
        recIds.remove(index);
}

void FastLearning::clearPhotos()
{
    recIds.clear();
    ui->widget_img->clear();
    ui->scroll_widget->setMinimumSize(0, 0);
}

void FastLearning::dropLearnedPhotos(const QVector<int> &learned)
{
    // Photos taken or deleted while the learn was on its way are the
    // clerk's own: only the learned ones go.
    for (int id : learned) {
        const int index = recIds.indexOf(id);
        if (index < 0)
            continue;
        recIds.remove(index);
        ui->widget_img->removeWidget(ui->widget_img->widgetAt(index));
    }
    if (recIds.isEmpty())
        clearPhotos();
    else if (ui->widget_img->height() <= ui->scrollArea->height())
        ui->scroll_widget->setMinimumSize(0, 0);
}

void FastLearning::on_pushButton_clearrec_clicked()
{
    clearPhotos();
}

void FastLearning::on_pushButton_save_clicked()
{
    if (recIds.isEmpty()) {
        toast(productChosen() ? tr("未进行拍照学习") : tr("请选择需要学习的商品"));
        return;
    }
    YaloHttpThread *service = client();
    if (!service) {
        learnAnswered(ServiceAnswer(), {});
        return;
    }
    // The photos stay until the service says they are learned.
    ui->pushButton_save->setEnabled(false);
    const QString sku = skuId;
    const QVector<int> ids = recIds;
    const auto learn = [this, service, sku, ids] {
        const quint64 request = service->requestLearnByRecIds(sku, QList<int>(ids.begin(), ids.end()));
        // The clerk may leave the window before the answer: it is told
        // where the clerk is then.
        const QPointer<FastLearning> self(this);
        service->whenAnswered(request, service, [self, ids](const ServiceAnswer &answer) {
            if (self)
                self->learnAnswered(answer, ids);
            else
                showNotice(nullptr, learnOutcome(answer, ids, nullptr), true);
        });
    };
    if (fastModeSet) {
        learn();
        return;
    }
    // The window opened while the service could not take the fast mode:
    // photos are learned in that mode or not at all.
    service->whenAnswered(askFastMode(service), this, [this, learn](const ServiceAnswer &answer) {
        if (answer.done())
            learn();
        else
            learnAnswered(answer, {});
    });
}

void FastLearning::learnAnswered(const ServiceAnswer &answer, const QVector<int> &learned)
{
    ui->pushButton_save->setEnabled(true);
    QVector<int> taken;
    const QString text = learnOutcome(answer, learned, &taken);
    dropLearnedPhotos(taken);
    toast(text, true);
}

QString FastLearning::learnOutcome(const ServiceAnswer &answer, const QVector<int> &learned, QVector<int> *taken)
{
    if (answer.done()) {
        if (taken)
            *taken = learned;
        return tr("学习完成");
    }
    // A refusal may name the photos it did learn: those go, the others stay
    // with the reason.
    QVector<int> some;
    for (const QJsonValue &id : answer.reply.value(QStringLiteral("learned")).toArray()) {
        const int value = id.toVariant().toInt();
        if (learned.contains(value) && !some.contains(value))
            some << value;
    }
    if (taken)
        *taken = some;
    if (some.isEmpty())
        return tr("学习失败：") + YaloHttpThread::failureReason(answer);
    return tr("已学习%1张，%2张未学习：%3")
        .arg(some.size())
        .arg(learned.size() - some.size())
        .arg(YaloHttpThread::failureReason(answer));
}

void FastLearning::on_pushButton_clearlearn_clicked()
{
    if (!productChosen()) {
        toast(tr("请选择要清除的商品"), true);
        return;
    }
    auto *box = new YaloMessageBox(tr("确定要删除吗？是否继续？"), 3, 0,
                                   QCoreApplication::translate("YaloMessageBox", "提示"));
    connect(box, &YaloMessageBox::enterSig, this, [this] {
        YaloHttpThread *service = client();
        if (!service) {
            clearLearnAnswered(ServiceAnswer());
            return;
        }
        ui->pushButton_clearlearn->setEnabled(false);
        const quint64 request = service->requestDeleteSku(skuId, 0);
        const QPointer<FastLearning> self(this);
        service->whenAnswered(request, service, [self](const ServiceAnswer &answer) {
            if (self)
                self->clearLearnAnswered(answer);
            else
                showNotice(nullptr, clearOutcome(answer), true);
        });
    });
}

void FastLearning::clearLearnAnswered(const ServiceAnswer &answer)
{
    ui->pushButton_clearlearn->setEnabled(true);
    toast(clearOutcome(answer), true);
}

QString FastLearning::clearOutcome(const ServiceAnswer &answer)
{
    return answer.done() ? tr("删除成功") : tr("删除失败：") + YaloHttpThread::failureReason(answer);
}

void FastLearning::on_pushButton_back_clicked()
{
    previewTimer->stop();
    leaveFastMode();
    if (hub())
        hub()->closeFastLearning();
    close();
}

void FastLearning::cameraFailed()
{
    auto *box = new YaloMessageBox(tr("摄像头未捕捉到画面，请检测摄像头插头是否松动后重启软件。"), 1, 0,
                                   QCoreApplication::translate("YaloMessageBox", "提示"));
    if (panelStyle)
        box->initStyle();
}

void FastLearning::cameraBusy()
{
    toast(tr("摄像头被其他应用程序占用"));
}

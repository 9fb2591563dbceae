// Recognition and learning: a recognition with its learn pair, learning a
// code, not learning it, the learn mode, batch learning and pre-learning.

#include "yalohttpthread.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>

#include "requestkind.h"
#include "servicereply.h"

using namespace ServiceReply;

// ---- ai/ -------------------------------------------------------------------

QString YaloHttpThread::recognitionPictureFile(const QString &replyName, int waitMs)
{
    // Only the picture's own name counts: the service names a file in its
    // folder, never a path.
    const QString path = QStringLiteral("YALO_Service_gRPC/YALOTemp/") + QFileInfo(replyName).fileName();
    // The file appears whole (written aside, then renamed), normally within
    // milliseconds of the reply.
    const QDeadlineTimer deadline(waitMs);
    while (!QFileInfo::exists(path) && !deadline.hasExpired())
        QThread::msleep(5);
    return path;
}

quint64 YaloHttpThread::requestRecognition(int top, int needRecImg, const QString &learnSkuId,
                                           const QString &learnProductName)
{
    const quint64 serial = ++lastRecognitionSerial;
    if (!learnSkuId.isEmpty())
        learnPairs.insert(serial, {learnSkuId, learnProductName, ++lastRequestSerial});
    QueryItems query;
    query << qMakePair(QStringLiteral("top"), QString::number(top));
    query << qMakePair(QStringLiteral("needrecimg"), QString::number(needRecImg));
    QNetworkRequest request = serviceRequest(QStringLiteral("ai/recognition"), KindRecognition, query);
    request.setAttribute(learnSerialAttribute, serial);
    networkManager->get(request);
    return serial;
}

quint64 YaloHttpThread::requestLearnByRecognition(int needRecImg, const QString &code, const QString &name)
{
    const quint64 serial = requestRecognition(1, needRecImg, code, name);
    return learnPairs.value(serial).answer;
}

void YaloHttpThread::learnPairFailed(quint64 recognition, const ServiceAnswer &why)
{
    const auto pair = learnPairs.find(recognition);
    if (pair == learnPairs.end())
        return;
    const quint64 learnAnswer = pair->answer;
    learnPairs.erase(pair);
    // The learn never went out: whatever became of the recognition, nothing
    // was learned, and the reason is the recognition's.
    ServiceAnswer notLearned = why;
    notLearned.state = ServiceAnswer::Refused;
    notLearned.message = failureText(why);
    answer(learnAnswer, notLearned);
}

quint64 YaloHttpThread::requestStudyRecognition()
{
    return sendGetRequest(QStringLiteral("ai/recognition"), KindStudyRecognition);
}

void YaloHttpThread::recognitionReply(const QByteArray &body, QNetworkReply *reply)
{
    // The learn pair goes out with the reply of its own recognition, once,
    // and only when that recognition took a picture to learn from.
    const quint64 serial = reply->request().attribute(learnSerialAttribute).toULongLong();
    const ServiceAnswer recognised = answerOf(body);
    if (serial != 0 && learnPairs.contains(serial)) {
        if (recognised.done()) {
            const LearnPair pair = learnPairs.take(serial);
            const quint64 learnAnswer = pair.answer;
            // The learn names its own recognition, and its answer says which
            // one that was, also when the learn goes unanswered.
            const qint64 recognition = recognitionIdOf(QString::fromUtf8(body));
            whenAnswered(requestLearn(pair.code, pair.name, recognition), this,
                         [this, learnAnswer, recognition](const ServiceAnswer &learned) {
                             ServiceAnswer told = learned;
                             if (recognition > 0)
                                 told.reply.insert(QStringLiteral("rec_id"), recognition);
                             answer(learnAnswer, told);
                         });
        } else {
            learnPairFailed(serial, recognised);
        }
    }
    QString text = bodyText(body);
    emit recReplyFor(serial, text);
    replyingSerial = serial;
    emit recReply(text);
    replyingSerial = 0;
}

// ---- ai/gallery/ -------------------------------------------------------------

quint64 YaloHttpThread::requestLearn(const QString &skuId, const QString &productName, qint64 recognitionId)
{
    QueryItems query{{QStringLiteral("sku_id"), skuId}, {QStringLiteral("productname"), productName}};
    if (recognitionId > 0)
        query << qMakePair(QStringLiteral("rec_ids"), QStringLiteral("[%1]").arg(recognitionId));
    return sendGetRequest(QStringLiteral("ai/gallery/learn"), KindLearn, query);
}

qint64 YaloHttpThread::recognitionIdOf(const QString &reply)
{
    const QJsonValue id = QJsonDocument::fromJson(reply.toUtf8()).object().value(QStringLiteral("id"));
    const qint64 value = id.toVariant().toLongLong();
    return value > 0 ? value : 0;
}

quint64 YaloHttpThread::requestLearnByRecIds(const QString &skuId, const QList<int> &recIds)
{
    return sendGetRequest(QStringLiteral("ai/gallery/learn"), KindLearn,
                          {{QStringLiteral("sku_id"), skuId},
                           {QStringLiteral("rec_ids"), idListText(recIds)}});
}

quint64 YaloHttpThread::requestNoLearn(const QString &skuId)
{
    return sendGetRequest(QStringLiteral("ai/gallery/learn"), KindNoLearn,
                          {{QStringLiteral("sku_id"), skuId}, {QStringLiteral("is_learn"), QStringLiteral("0")}});
}

quint64 YaloHttpThread::requestSetLearnMode(const QString &learnMode)
{
    return sendGetRequest(QStringLiteral("ai/gallery/setlearnmode"), KindLearn, {{QStringLiteral("learnmode"), learnMode}});
}

quint64 YaloHttpThread::requestBatchLearn(const QString &path)
{
    return sendGetRequest(QStringLiteral("ai/gallery/batchlearn"), KindBatchLearn, {{QStringLiteral("path"), path}});
}

quint64 YaloHttpThread::requestBatchLearnProgress()
{
    return sendGetRequest(QStringLiteral("ai/gallery/batchlearn"), KindBatchLearnProgress,
                   {{QStringLiteral("path"), QString()}, {QStringLiteral("return_progress"), QStringLiteral("1")}});
}

quint64 YaloHttpThread::requestPreLearn(const QStringList &skuList, const QStringList &nameList, int preLearnType)
{
    QStringList items;
    for (int i = 0; i < skuList.size(); ++i)
        items << QStringLiteral("{\"name\":\"%1\",\"sku\":\"%2\"}")
                     .arg(jsonEscaped(nameList.value(i)), jsonEscaped(skuList.at(i)));
    const QString body = QStringLiteral("{\"rule\":%1,\"productlist\":[%2]}")
                             .arg(QString::number(preLearnType - 1), items.join(QLatin1Char(',')));
    return sendPostRequest(QStringLiteral("ai/gallery/prelearn"), KindPreLearn, body);
}

QString YaloHttpThread::preLearnReplyText(int code, const QString &result)
{
    // The clerk reads the interface's words; the service's own reason goes to the log.
    if (code != 1) {
        qDebug() << "pre-learning refused:" << result;
        return tr("预学习失败：") + tr("识别服务拒绝了请求");
    }
    // The service gives the number of products as the message; another
    // message is no number to show.
    bool isNumber = false;
    const int count = result.trimmed().toInt(&isNumber);
    if (isNumber && count == -1)
        return tr("参数为空");
    if (isNumber && count >= 0)
        return tr("成功预学习商品数量：") + QString::number(count);
    return tr("预学习成功");
}

QString YaloHttpThread::preLearnAnswerText(const ServiceAnswer &answer)
{
    if (answer.done())
        return preLearnReplyText(answer.code, answer.message);
    return tr("预学习失败：") + failureReason(answer);
}

#include "picklearning.h"

#include <QDebug>
#include <QPointer>

#include "barcodeoutput.h"
#include "productpicture.h"
#include "sendinput.h"
#include "yalohttpthread.h"

struct PickLearning::Pick
{
    enum State { Nothing, Learning, Learned };
    QString code;
    State state = Nothing;
    QList<qint64> samples;        // what the learn made; empty: the service did not say
    qint64 recognition = 0;       // what the learn named; 0: none
    QString gallery;              // the gallery it went into; empty: not known
    bool undoing = false;
    std::shared_ptr<KeptPicture> picture;   // the picture it kept, if any
    Handler undoDone;
    QPointer<YaloHttpThread> undoClient;
};

PickLearning::PickLearning(QObject *parent)
    : QObject(parent)
{
}

bool PickLearning::weighingFollowsRequests()
{
    return g_triggerMode != WeightTrigger;
}

bool PickLearning::setAsideForCorrection(qint64 recognition, quint64 weighing)
{
    correctionRecognition = recognition;
    correctionWeighing = weighing;
    return weighingFollowsRequests();
}

qint64 PickLearning::correctionAfterUndo(qint64 shown, quint64 weighing) const
{
    return weighingFollowsRequests() && correctionWeighing == weighing ? correctionRecognition : shown;
}

QString PickLearning::keepPicture(QObject *context, const QString &picture, const QString &code)
{
    auto record = std::make_shared<KeptPicture>();
    record->code = code;
    pendingPicture = record;
    return keepPickPicture(context, picture, code, record);
}

void PickLearning::pickNotLearned()
{
    ++pickSerial;
    latest = std::make_shared<Pick>();
    latest->picture = std::move(pendingPicture);
    pendingPicture.reset();
}

void PickLearning::pickLearning(YaloHttpThread *client, const QString &code, quint64 learnRequest,
                                qint64 recognitionId, Handler learnFailed)
{
    ++pickSerial;
    auto pick = std::make_shared<Pick>();
    // The same pick as the pickNotLearned before it: its picture stays its.
    if (latest && latest->code.isEmpty() && latest->state == Pick::Nothing && !latest->undoing)
        pick->picture = latest->picture;
    else
        pick->picture = std::move(pendingPicture);
    pendingPicture.reset();
    pick->code = code;
    pick->recognition = recognitionId;
    pick->state = Pick::Learning;
    latest = pick;
    if (!client) {
        pick->state = Pick::Nothing;
        return;
    }
    // The gallery the recognitions before it were made in, until the learn
    // names its own.
    pick->gallery = client->knownGallery();
    client->whenAnswered(learnRequest, this, [this, pick, learnFailed](const ServiceAnswer &answer) {
        if (pick->recognition == 0)
            pick->recognition = YaloHttpThread::learnedRecognition(answer);
        if (const QString gallery = YaloHttpThread::learnedGallery(answer); !gallery.isEmpty())
            pick->gallery = gallery;
        if (answer.done()) {
            pick->state = Pick::Learned;
            pick->samples = YaloHttpThread::learnedSamples(answer);
        } else {
            // Refused, or the service was not there: nothing was learned and
            // the undo has nothing to forget. A learn cut off or left
            // unanswered may still have been made: its undo forgets what was
            // learned from its recognition, if anything.
            const bool mayBeLearned = answer.state != ServiceAnswer::Refused && answer.reached;
            pick->state = mayBeLearned ? Pick::Learned : Pick::Nothing;
            if (learnFailed)
                learnFailed(answer);
        }
        if (pick->undoing)
            forget(pick, pick->undoClient);
    });
}

bool PickLearning::isUndoing() const
{
    return latest && latest->undoing;
}

void PickLearning::undo(YaloHttpThread *client, Handler done)
{
    const std::shared_ptr<Pick> pick = latest;
    if (!pick || pick->undoing) {
        if (!pick && done)
            done(ServiceAnswer{ServiceAnswer::Done, 1, QString(), {}, true});
        return;
    }
    pick->undoing = true;
    // What the service forgot, the pick's picture follows.
    pick->undoDone = [pick, done = std::move(done)](const ServiceAnswer &answer) {
        if (answer.done() && pick->picture)
            takeBackProductPicture(*pick->picture);
        if (done)
            done(answer);
    };
    pick->undoClient = client;
    if (pick->state != Pick::Learning)
        forget(pick, client);
}

QString PickLearning::samplesUnknownText()
{
    return tr("这次学习的样本未知，学习未撤销");
}

QString PickLearning::undoFailureReason(const ServiceAnswer &answer)
{
    if (answer.state == ServiceAnswer::Refused && answer.reply.isEmpty() && answer.message == samplesUnknownText())
        return answer.message;
    return YaloHttpThread::failureReason(answer);
}

void PickLearning::forget(const std::shared_ptr<Pick> &pick, YaloHttpThread *client)
{
    const auto finish = [pick](const ServiceAnswer &answer) {
        pick->undoing = false;
        Handler done = std::move(pick->undoDone);
        pick->undoDone = nullptr;
        if (done)
            done(answer);
    };
    if (pick->state == Pick::Nothing) {
        finish(ServiceAnswer{ServiceAnswer::Done, 1, QString(), {}, true});
        return;
    }
    if (!client) {
        finish(ServiceAnswer());
        return;
    }
    // Exactly the samples the learn made, else what was learned from its
    // recognition. A learn that named neither is not guessed at: the code's
    // newest sample may be a newer pick's of another screen or device, so
    // nothing is forgotten and the clerk is told.
    if (pick->samples.isEmpty() && pick->recognition <= 0) {
        qWarning() << "learning of the pick of" << pick->code << "named no samples: not undone";
        finish(ServiceAnswer{ServiceAnswer::Refused, 0, samplesUnknownText(), {}, true});
        return;
    }
    // Each names the gallery the learn went into: one that replaced it
    // since (an import, a download) keeps its samples of the same ids.
    const quint64 request = !pick->samples.isEmpty()
        ? client->requestDeleteSamples(pick->code, pick->samples, pick->gallery)
        : client->requestDeleteLearnedFrom(pick->code, pick->recognition, pick->gallery);
    client->whenAnswered(request, this, [pick, finish](const ServiceAnswer &answer) {
        if (answer.done()) {
            qDebug() << "learning of the pick of" << pick->code << "forgotten";
            pick->state = Pick::Nothing;
            pick->samples.clear();
        }
        finish(answer);
    });
}

#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "serviceanswer.h"

class YaloHttpThread;
struct KeptPicture;

// What the latest pick of a screen taught the recognition service, so that
// its undo forgets exactly that: nothing when the pick was not learned, the
// samples the learn answered with when it was, and, while the learn is not
// answered yet, whatever that answer turns out to be. A learn cut off or
// left unanswered is forgotten by the recognition it named (nothing when it
// never happened). A learn that may have happened but named neither is not
// undone: the code's newest sample may be another pick's (the other screen,
// a device sync), so its undo is refused with the reason.
class PickLearning : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const ServiceAnswer &)>;

    explicit PickLearning(QObject *parent = nullptr);

    // A pick learns only from the recognition of the goods it sells, made
    // for the weighing still on the platter (`recognition`; 0: none, as for
    // a search pick after the goods were lifted). Paused, the service client
    // recognises the platter at the pick itself.
    static bool hasRecognitionToLearn(qint64 recognition, bool paused) { return paused || recognition > 0; }
    // Under the POS's network triggers a screen has no readings of the goods
    // it recognises: every recognition request is of the goods the POS
    // weighs now (a new weighing), and once a pick is handed over the POS
    // may already weigh the next customer's goods, so its recognition serves
    // no further pick but the correction after the pick's undo.
    static bool weighingFollowsRequests();
    // A pick went out with the recognition `recognition` in the weighing
    // `weighing`: it is set aside for the correction after the pick's undo.
    // True when the screen's shown recognition and picture are to be
    // cleared (under the network triggers, see above).
    bool setAsideForCorrection(qint64 recognition, quint64 weighing);
    // After a successful undo: the recognition the correction learns from,
    // the one set aside under the network triggers unless another weighing
    // began since, else `shown` as it is.
    qint64 correctionAfterUndo(qint64 shown, quint64 weighing) const;

    // Keeps the recognition picture `picture` as the picture of product
    // `code` for the pick being made (now, or once it is written, while
    // `context` lives): the pick's undo takes it back. Called before the
    // pick's pickNotLearned, which takes it over. The kept path, empty when
    // nothing was kept now.
    QString keepPicture(QObject *context, const QString &picture, const QString &code);
    // A new pick that teaches nothing (not learned by the settings, or
    // learned by no one).
    void pickNotLearned();
    // A new pick of `code` whose learn is the request `learnRequest` of
    // `client`, naming the recognition `recognitionId` (0: none, or the one
    // its answer names); `learnFailed` is called when that learn did not
    // happen.
    void pickLearning(YaloHttpThread *client, const QString &code, quint64 learnRequest, qint64 recognitionId,
                      Handler learnFailed);

    // Forgets what the latest pick taught, once its learn is answered, and
    // takes back the picture it kept; `done` then gets Done (also when there
    // was nothing to forget) or the reason the service did not forget it. A second undo of the same pick
    // while one is under way, or after it was forgotten, forgets nothing.
    void undo(YaloHttpThread *client, Handler done);
    // Why an undo did not happen, in the interface's words: a refusal of the
    // service as such (its reason is its own language), the pick's own reason
    // as it is.
    static QString undoFailureReason(const ServiceAnswer &answer);
    // True while an undo waits for the learn's answer or the service.
    bool isUndoing() const;
    // Names the latest pick: it changes with every pick, so that the end of
    // an undo of an earlier pick can tell that a newer one is on screen
    // (possibly of the same code).
    quint64 latestPick() const { return pickSerial; }

private:
    struct Pick;
    void forget(const std::shared_ptr<Pick> &pick, YaloHttpThread *client);
    // The reason of an undo refused here, without asking the service.
    static QString samplesUnknownText();

    std::shared_ptr<Pick> latest;
    std::shared_ptr<KeptPicture> pendingPicture;   // of the pick being made
    quint64 pickSerial = 0;
    qint64 correctionRecognition = 0;   // of the pick that went out last
    quint64 correctionWeighing = 0;     // the weighing it went out in
};

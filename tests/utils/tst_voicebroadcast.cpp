/*
 * Tests the spoken announcement of a pick. announcementText builds the sentence for a speech mode,
 * voiceBroadcast sends it through a Speaker, and the overload without a speaker takes the hub's
 * speaker and the global g_speechMode. RecordingSpeaker stands in for the engine and logs each
 * stop, say and tone call, so most tests compare that log. cleanup resets the hub's speaker and
 * g_speechMode after every test function, because both are process-wide and outlive it.
 */
#include <QTest>
#include <QTranslator>
#include <QWidget>

#include "managerwidget.h"
#include "speaker.h"
#include "voicebroadcast.h"

namespace {

// Writes down what the announcements ask of the engine and the tone.
class RecordingSpeaker : public Speaker
{
public:
    // usable gates everything: the broadcast rows expect no call at all when it is false, tone
    // included. ready is what warmUpSpeech reads before saying its blank.
    bool usable = true;
    bool ready = true;
    // Calls in the order made: "stop", "say:" followed by the text, or "tone".
    QStringList calls;

    bool isUsable() const override { return usable; }
    bool isReady() const override { return ready; }
    void stop() override { calls << QStringLiteral("stop"); }
    void say(const QString &text) override { calls << QStringLiteral("say:") + text; }
    void playTone() override { calls << QStringLiteral("tone"); }
};

} // namespace

// The announcement of a pick in each mode, through a recording speaker.
class TstVoiceBroadcast : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void announcementText_data();
    void announcementText();
    void announcementTextInEnglish();
    void broadcast_data();
    void broadcast();
    void secondPickCutsOffTheFirst();
    void hubSpeakerAndMode();
    void noEngineSaysNothing();
    void warmUp_data();
    void warmUp();
};

void TstVoiceBroadcast::cleanup()
{
    // The hub is one object for the whole run, and hubSpeakerAndMode and warmUp give it the
    // address of a local speaker. noEngineSaysNothing expects getSpeaker() to still return a
    // speaker after this reset, one that is not usable.
    ManagerWidget::instance()->setSpeaker(nullptr);
    g_speechMode = 0;
}

void TstVoiceBroadcast::announcementText_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::newRow("1 name") << 1 << "苹果";
    QTest::newRow("2 name and weight") << 2 << "苹果0.502千克";
    // Mode 3 glues unit price, currency word, "1" and the unit with nothing between: "5.98" + "元"
    // + "1" + "千克".
    QTest::newRow("3 name and unit price, no separators") << 3 << "苹果5.98元1千克";
    QTest::newRow("4 name and total") << 4 << "苹果3.00元";
    QTest::newRow("5 tone has no text") << 5 << "";
    // The weight, passed fifth, is said last. Full-width colons and the price and total labels sit
    // between the parts.
    QTest::newRow("6 everything") << 6 << "苹果：单价 5.98元1千克：总价 3.00元：重量 0.502千克";
    // Modes above 6, like the tone mode 5, produce no text.
    QTest::newRow("above 6 says nothing") << 7 << "";
}

void TstVoiceBroadcast::announcementText()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    // The leading :: picks the free function over this test slot of the same name. The arguments
    // are name, unit price, total, currency word, weight and weight unit.
    QCOMPARE(::announcementText(mode, "苹果", "5.98", "3.00", "元", "0.502", "千克"), text);
}

// The words between the values follow the interface language.
void TstVoiceBroadcast::announcementTextInEnglish()
{
    QTranslator english;
    // QVERIFY stops the test if the translation is not found in translations beside the test
    // binary, so untranslated text is never compared.
    QVERIFY(english.load("qt_en.qm", QCoreApplication::applicationDirPath() + "/translations"));
    QCoreApplication::installTranslator(&english);
    const QString text = ::announcementText(6, "apple", "5.98", "3.00", " yuan", "0.502", " kg");
    // Removed before the comparison, so a failing QCOMPARE cannot return with the local translator
    // still installed.
    QCoreApplication::removeTranslator(&english);
    // Here the currency and unit words bring their own leading blank, which is why "yuan1" has
    // none before the 1.
    QCOMPARE(text, QString("apple: unit price 5.98 yuan1 kg: total 3.00 yuan: weight 0.502 kg"));
}

void TstVoiceBroadcast::broadcast_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("mode 0 touches nothing") << 0 << true << QStringList{};
    QTest::newRow("negative mode touches nothing") << -1 << true << QStringList{};
    // A spoken mode always stops the engine before saying the new text.
    QTest::newRow("name spoken") << 1 << true << QStringList{"stop", "say:苹果"};
    // An unusable engine is not even stopped.
    QTest::newRow("engine not usable") << 1 << false << QStringList{};
    QTest::newRow("tone") << 5 << true << QStringList{"tone"};
    QTest::newRow("no tone without a usable engine") << 5 << false << QStringList{};
    // Modes past 6 reach the speaker with nothing, not even a stop.
    QTest::newRow("unknown mode") << 9 << true << QStringList{};
}

void TstVoiceBroadcast::broadcast()
{
    QFETCH(int, mode);
    QFETCH(bool, usable);
    QFETCH(QStringList, calls);
    RecordingSpeaker speaker;
    speaker.usable = usable;
    voiceBroadcast(&speaker, mode, "苹果", "5.98", "3.00", "元", "0.502", "千克");
    QCOMPARE(speaker.calls, calls);
}

void TstVoiceBroadcast::secondPickCutsOffTheFirst()
{
    RecordingSpeaker speaker;
    voiceBroadcast(&speaker, 4, "苹果", "5.98", "3.00", "元", "0.502", "千克");
    // The first announcement counts as still playing. The second pick must still stop it and
    // speak, not wait and not drop the pick.
    speaker.ready = false;   // still speaking
    voiceBroadcast(&speaker, 4, "香蕉", "3.50", "1.75", "元", "0.5", "千克");
    QCOMPARE(speaker.calls, (QStringList{"stop", "say:苹果3.00元", "stop", "say:香蕉1.75元"}));
}

// Through the hub overload, mode 0 leaves the speaker untouched and mode 2 speaks name and weight.
void TstVoiceBroadcast::hubSpeakerAndMode()
{
    RecordingSpeaker speaker;
    ManagerWidget::instance()->setSpeaker(&speaker);
    g_speechMode = 0;
    voiceBroadcast("苹果", "5.98", "3.00", "元", "0.502", "千克");
    QCOMPARE(speaker.calls, QStringList{});
    g_speechMode = 2;
    voiceBroadcast("苹果", "5.98", "3.00", "元", "0.502", "千克");
    QCOMPARE(speaker.calls, (QStringList{"stop", "say:苹果0.502千克"}));
}

void TstVoiceBroadcast::noEngineSaysNothing()
{
    // No text-to-speech engine was made: every mode passes silently.
    QVERIFY(!ManagerWidget::instance()->getTextToSpeech());
    Speaker *speaker = ManagerWidget::instance()->getSpeaker();
    QVERIFY(speaker);
    QVERIFY(!speaker->isUsable());
    // Modes 0 to 6 and the warm-up run against the unusable default speaker. Nothing is compared
    // afterwards, so the test passes when no call reaches a missing engine.
    for (int mode = 0; mode <= 6; ++mode) {
        g_speechMode = mode;
        voiceBroadcast("苹果", "5.98", "3.00", "元", "0.502", "千克");
    }
    warmUpSpeech();
}

void TstVoiceBroadcast::warmUp_data()
{
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QStringList>("calls");
    // A ready engine gets one blank spoken, with no stop before it.
    QTest::newRow("ready engine says a blank") << true << QStringList{"say: "};
    QTest::newRow("busy engine is left alone") << false << QStringList{};
}

void TstVoiceBroadcast::warmUp()
{
    QFETCH(bool, ready);
    QFETCH(QStringList, calls);
    RecordingSpeaker speaker;
    speaker.ready = ready;
    ManagerWidget::instance()->setSpeaker(&speaker);
    warmUpSpeech();
    QCOMPARE(speaker.calls, calls);
}

QTEST_MAIN(TstVoiceBroadcast)
#include "tst_voicebroadcast.moc"

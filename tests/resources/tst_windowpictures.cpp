// The windows that show the front end's pictures, in Chinese and in English:
// the side panel (weighing and network trigger, with its keyboard), the scale
// front end and the setup guide's steps 1, 4 and 5. Each is built, shown and
// painted (a screenshot per language) without a warning about a picture that
// cannot be read, and every button it shows has its picture or its text.

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMovie>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QtTest>
#include <memory>

#include "../i18n/languagewalk.h"
#include "barcodeoutput.h"
#include "fontsetup.h"
#include "hubstore.h"
#include "mainwidget.h"
#include "scalewidget.h"
#include "screenshot.h"
#include "settingwidget.h"
#include "softkey.h"

namespace {

// Picture warnings recorded while a window is built and painted.
QStringList pictureWarnings;
QtMessageHandler previousHandler = nullptr;

void recordPictureWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    static const QRegularExpression picture(QStringLiteral(
        "Cannot open file|Could not create pixmap|null pixmap|QMovie|QImageReader|libpng|Cannot read image"));
    if (type != QtDebugMsg && type != QtInfoMsg && picture.match(message).hasMatch())
        pictureWarnings << message;
    if (previousHandler)
        previousHandler(type, context, message);
}

template<typename T> T *child(QWidget *w, const char *name)
{
    return w->findChild<T *>(QLatin1String(name));
}

// A shown button with neither a text nor a picture: its path. A picture is
// an icon that gives a pixmap at the button's icon size.
QStringList blankButtons(QWidget *window)
{
    QStringList blank;
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (!button->isVisibleTo(window) || !button->text().trimmed().isEmpty())
            continue;
        if (button->icon().isNull() || button->icon().pixmap(button->iconSize()).isNull())
            blank << languagewalk::pathOf(button, window);
    }
    return blank;
}

// The labels that should show a picture or an animation and do not.
QStringList blankPictures(QWidget *window, const QStringList &pictureLabels)
{
    QStringList blank;
    for (const QString &name : pictureLabels) {
        auto *label = window->findChild<QLabel *>(name);
        if (!label)
            blank << name + QStringLiteral(" (no such label)");
        else if (QMovie *movie = label->movie()) {
            // A running animation shows its frame.
            if (!movie->isValid() || (movie->state() == QMovie::Running && movie->currentPixmap().isNull()))
                blank << name;
        } else if (label->pixmap(Qt::ReturnByValue).isNull()) {
            blank << name;
        }
    }
    return blank;
}

} // namespace

class TstWindowPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void window_data();
    void window();

private:
    bool useLanguage(const QString &file);
    SettingWidget *settingsOnGuideStep(int step);

    std::unique_ptr<HubStore> store;
    QString language = QStringLiteral("-");
    std::unique_ptr<QWidget> built;
    std::unique_ptr<SettingWidget> settings;
};

void TstWindowPictures::initTestCase()
{
    FontSetup::install();
    qRegisterMetaType<PriceInfo>("PriceInfo");
    store = std::make_unique<HubStore>();
    // The windows take their look from the hub's style table, as at a start.
    ManagerWidget::instance()->initStyleSheet();
    previousHandler = qInstallMessageHandler(recordPictureWarnings);
}

void TstWindowPictures::cleanupTestCase()
{
    qInstallMessageHandler(previousHandler);
    built.reset();
    settings.reset();
    setInterfaceLanguage(QString());
    store.reset();
}

void TstWindowPictures::cleanup()
{
    built.reset();
    g_triggerMode = 0;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool TstWindowPictures::useLanguage(const QString &file)
{
    if (language == file)
        return true;
    built.reset();
    settings.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    language = file;
    return setInterfaceLanguage(file);
}

// The settings window (built once per language, as the program does) on the
// guide page and the given step (1..5), reached with the guide's own buttons.
SettingWidget *TstWindowPictures::settingsOnGuideStep(int step)
{
    if (!settings) {
        settings = std::make_unique<SettingWidget>();
        if (!QTest::qWaitFor([this] { return settings->isPageReady(); }, 5000))
            return nullptr;
        settings->showSetting();
    }
    SettingWidget *window = settings.get();
    child<QAbstractButton>(window, "pushButton_guide")->click();
    auto *steps = child<QStackedWidget>(window, "stackedWidget_2");
    for (int taps = 0; taps < 5 && steps->currentIndex() != step - 1; ++taps)
        child<QAbstractButton>(window, steps->currentIndex() < step - 1 ? "pushButton_guide_next"
                                                                         : "pushButton_guide_previous")
            ->click();
    return steps->currentIndex() == step - 1 ? window : nullptr;
}

void TstWindowPictures::window_data()
{
    QTest::addColumn<QString>("languageFile");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("pictureLabels");
    const QList<QPair<const char *, QString>> languages{{"zh", QString()}, {"en", QStringLiteral("qt_en.qm")}};
    for (const auto &language : languages) {
        const auto row = [&](const char *window, const QStringList &labels = {}) {
            QTest::addRow("%s %s", language.first, window) << language.second << QString::fromLatin1(window) << labels;
        };
        row("panel");
        row("panel network trigger");
        row("scale front end");
        row("guide step 1", {QStringLiteral("label_scale_temp")});
        row("guide step 4", {QStringLiteral("label_guide_scale_area")});
        row("guide step 5");
    }
}

void TstWindowPictures::window()
{
    QFETCH(QString, languageFile);
    QFETCH(QString, window);
    QFETCH(QStringList, pictureLabels);
    QVERIFY(useLanguage(languageFile));
    pictureWarnings.clear();

    QWidget *shown = nullptr;
    QList<QWidget *> alsoShown;   // windows that come with it
    if (window.startsWith(QLatin1String("panel"))) {
        g_triggerMode = window.endsWith(QLatin1String("network trigger")) ? 1 : 0;
        auto *panel = new MainWidget(false, false);
        built.reset(panel);
        panel->show();
        shown = panel;
        if (auto *keyboard = panel->findChild<SoftKey *>())
            alsoShown << keyboard;
    } else if (window == QLatin1String("scale front end")) {
        auto *scale = new ScaleWidget(false);
        built.reset(scale);
        scale->show();
        scale->reloadSettings(true);
        shown = scale;
    } else {
        const int step = window.right(1).toInt();
        shown = settingsOnGuideStep(step);
        QVERIFY2(shown, "the guide did not reach the step");
        shown->show();
    }
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    // The scale front end covers a 1024x768 screen, the settings window a
    // 1280x800 one; the panel keeps its own size.
    if (!window.startsWith(QLatin1String("panel"))) {
        shown->setWindowState(Qt::WindowNoState);
        shown->setFixedSize(window == QLatin1String("scale front end") ? QSize(1024, 768) : QSize(1280, 800));
    }
    if (QLayout *layout = shown->layout())
        layout->activate();
    QCoreApplication::processEvents();

    const QString prefix = (languageFile.isEmpty() ? QStringLiteral("zh_") : QStringLiteral("en_"))
                           + QStringLiteral("pictures_") + QString(window).replace(QLatin1Char(' '), QLatin1Char('_'));
    QVERIFY(!saveScreenshot(shown, prefix).isEmpty());
    for (QWidget *other : alsoShown)
        if (other->isVisible())
            QVERIFY(!saveScreenshot(other, prefix + QStringLiteral("_keyboard")).isEmpty());
    QCoreApplication::processEvents();

    QVERIFY2(pictureWarnings.isEmpty(), qPrintable(pictureWarnings.join(QLatin1Char('\n'))));
    QStringList blank = blankButtons(shown);
    for (QWidget *other : alsoShown)
        if (other->isVisible())
            blank << blankButtons(other);
    QVERIFY2(blank.isEmpty(), qPrintable(QStringLiteral("buttons without picture or text: ") + blank.join(", ")));
    const QStringList noPicture = blankPictures(shown, pictureLabels);
    QVERIFY2(noPicture.isEmpty(), qPrintable(QStringLiteral("labels without their picture: ") + noPicture.join(", ")));
}

QTEST_MAIN(TstWindowPictures)
#include "tst_windowpictures.moc"

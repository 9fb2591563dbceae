// Editors open while the end of a device sync rebuilds the windows, in the
// scale front end: the product editor of a candidate's learning records
// (whose dialog goes with the rebuilt scale window) still stores and tells,
// a label template saved in the editor of a card that the rebuild replaced
// is the one the next pick prints, and a pick's price dialog or pre-pack
// window holds the rebuild until it has ended. The real hub starts with its
// real parts on a fresh store; the recognition service is a loopback server.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include "changeprice2.h"
#include "deleterecord.h"
#include "dialogprobe.h"
#include "filedialogprobe.h"
#include "goodsnew.h"
#include "hubpeers.h"
#include "idlereader.h"
#include "labeledit.h"
#include "labeltemplete.h"
#include "loopbackhttpserver.h"
#include "managerwidget.h"
#include "mytablewidget.h"
#include "prepackwidget.h"
#include "rebuildloop.h"
#include "scalewidget.h"
#include "sendinput.h"
#include "settingwidget.h"
#include "sqlite.h"
#include "storesinformation.h"
#include "synclistener.h"
#include "toastrecorder.h"
#include "yalomessagebox.h"

#include "../label_print/labeltemplaterows.h"

namespace {

template<typename T = QWidget>
T *child(QObject *window, const char *name)
{
    return window ? window->findChild<T *>(QLatin1String(name)) : nullptr;
}

template<typename T>
T *topLevel()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *typed = qobject_cast<T *>(top); typed && typed->isVisible())
            return typed;
    }
    return nullptr;
}

// The shop's own logo (a red square under plugins/logo) and the title "Old
// title", stored; false when either could not be.
bool giveOwnLogoAndTitle(SqLite *db)
{
    if (!QDir().mkpath(QStringLiteral("plugins/logo")))
        return false;
    QImage logo(16, 16, QImage::Format_RGB32);
    logo.fill(Qt::red);
    return logo.save(QStringLiteral("plugins/logo/own.png"))
        && setDbRowValue(db, QStringLiteral("logo_path"), QStringLiteral("plugins/logo/own.png"))
        && setDbRowValue(db, QStringLiteral("custom_title"), QStringLiteral("Old title"));
}

} // namespace

class TstRebuildEditors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void learningRecordsEditorOutlivesRebuild_data();
    void learningRecordsEditorOutlivesRebuild();
    void templateSavedDuringRebuildIsPrinted();
    void pickDialogHoldsRebuild_data();
    void pickDialogHoldsRebuild();
    void typedFieldSurvivesRebuild_data();
    void typedFieldSurvivesRebuild();
    void pickedLogoSurvivesRebuild();

private:
    // The end of a device sync, and the program's exit-code loop on the hub
    // for the one rebuild it asks for; -1 when no rebuild came. `meanwhile`
    // runs in the loop after the end of the sync has been handled.
    int syncEndsAndRebuilds(const std::function<void()> &meanwhile = {});
    void addApple();
    QString nameOf(const QString &code) const
    {
        return hub->getSqLite()
            ->selectSqlValue(QStringLiteral("mc"), QStringLiteral("bh = ?"), QStringLiteral("pr"), {code})
            .value(0)
            .value(0)
            .toString();
    }

    QTemporaryDir dir;
    LoopbackHttpServer service;
    ManagerWidget *hub = nullptr;
};

void TstRebuildEditors::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(service.isListening());
    service.setReply("/yalo/ai/gallery/prelearn", 200, R"({"code":1})", "application/json");
    pointHubPeers(service.port(), "rebuild");
    qRegisterMetaType<SerialData>("SerialData");
    QApplication::setQuitOnLastWindowClosed(false);
    QDir::setCurrent(dir.path());

    useIdleReaders();
    hub = ManagerWidget::instance();
    hub->init();
    QVERIFY(hub->deviceSync());
    emit hub->initResult(true);
    // The shop runs the scale front end.
    QVERIFY(hub->getSqLite()->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("pluginMode"),
                                          QStringLiteral("1")));
    hub->reboot();
    QVERIFY(hub->getScaleWidget());
    QTRY_VERIFY(hub->getScaleWidget()->isVisible());
}

void TstRebuildEditors::cleanupTestCase()
{
    if (hub)
        hub->uninit();
}

void TstRebuildEditors::cleanup()
{
    closeMessageBoxes();
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (qobject_cast<GoodsNew *>(top) || qobject_cast<LabelEdit *>(top))
            top->close();
    }
    if (SettingWidget *settings = hub->getSettingWidget(); settings && settings->isVisible()) {
        QTest::mouseClick(child<QAbstractButton>(settings, "pushButton_back"), Qt::LeftButton);
        QTRY_VERIFY(!settings->isVisible());
    }
    hub->showMainWidget();
}

void TstRebuildEditors::addApple()
{
    QVERIFY(hub->getSqLite()->execSqlValues({{QStringLiteral("delete from pr"), {}}}));
    QVERIFY(hub->getSqLite()->insertSqlValue(QStringLiteral("bh,plu,mc,lsj,dw"), {"1001", "1001", "苹果", "5", "kg"},
                                             QStringLiteral("pr"))
            >= 0);
}

int TstRebuildEditors::syncEndsAndRebuilds(const std::function<void()> &meanwhile)
{
    QTimer::singleShot(0, hub->deviceSync(), [this] { emit hub->deviceSync()->syncEnded(); });
    if (meanwhile)
        QTimer::singleShot(0, hub, meanwhile);
    return runUntilRebuilt(hub);
}

void TstRebuildEditors::learningRecordsEditorOutlivesRebuild_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("told");
    QTest::newRow("save") << "save" << "成功";
    QTest::newRow("delete") << "delete" << "成功";
}

// The product editor opened from a candidate's learning records at the scale:
// the rebuild replaces the scale window and the dialog with it; what was
// typed is still there afterwards, and 保存 or 删除 reaches the store and is
// told on the scale window there is now.
void TstRebuildEditors::learningRecordsEditorOutlivesRebuild()
{
    QFETCH(QString, action);
    QFETCH(QString, told);
    addApple();
    QPointer<ScaleWidget> scale = hub->getScaleWidget();
    QVERIFY(scale);
    child<QLineEdit>(scale, "lineEdit_search")->setText(QStringLiteral("1001"));
    auto *tiles = child<MyTableWidget>(scale, "widget_product_table");
    QTRY_COMPARE(tiles->count(), 1);
    QTest::mouseClick(tiles->widgetAt(0), Qt::RightButton, {}, QPoint(30, 30));
    QPointer<DeleteRecord> records = scale->findChild<DeleteRecord *>();
    QVERIFY(records && records->isVisible());
    QTest::mouseClick(child<QPushButton>(records, "pushButton_edit"), Qt::LeftButton);
    QPointer<GoodsNew> editor = topLevel<GoodsNew>();
    QVERIFY(editor);
    child<QLineEdit>(editor, "lineEdit_name")->setText(QStringLiteral("红苹果"));

    QCOMPARE(syncEndsAndRebuilds(), 0);
    QVERIFY(scale.isNull());
    QVERIFY(records.isNull());
    QTRY_VERIFY(hub->getScaleWidget() && hub->getScaleWidget()->isVisible());
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(child<QLineEdit>(editor, "lineEdit_name")->text(), QStringLiteral("红苹果"));

    ToastRecorder toasts(hub->getScaleWidget());
    if (action == QLatin1String("save")) {
        QTest::mouseClick(child<QPushButton>(editor, "pushButton_ok"), Qt::LeftButton);
        QCOMPARE(nameOf(QStringLiteral("1001")), QStringLiteral("红苹果"));
    } else {
        QTest::mouseClick(child<QPushButton>(editor, "pushButton_del"), Qt::LeftButton);
        QVERIFY(answerMessageBox(true));
        QCOMPARE(hub->getSqLite()->countSqlValue(QStringLiteral("pr"), QStringLiteral("bh"), QStringLiteral("bh = ?"),
                                                 {QStringLiteral("1001")}),
                 0);
    }
    QTRY_VERIFY(editor.isNull() || !editor->isVisible());
    QCOMPARE(toasts.texts(), QStringList{told});
}

// A template edited from its card on the label page while the end of a sync
// rebuilds the windows (and opens the settings window again, with new
// cards): once saved and told "保存成功", it is the template the next pick
// prints, not the one read when the settings window opened again.
void TstRebuildEditors::templateSavedDuringRebuildIsPrinted()
{
    SqLite *db = hub->getSqLite();
    const int id = addTemplateRow(db, {QStringLiteral("own a"), 0, 0, 1});
    QVERIFY(id > 0);
    QVERIFY(db->execSqlValues(
        {{QStringLiteral("update labelTemplete set apply = 0 where type = 0 and id != ?"), {id}}}));
    hub->newSettingWidget();
    SettingWidget *settings = hub->getSettingWidget();
    QVERIFY(settings);
    QTRY_VERIFY(settings->isVisible() && settings->isPageReady());
    QTest::mouseClick(child<QAbstractButton>(settings, "pushButton_label_print"), Qt::LeftButton);
    QTest::mouseClick(child<QAbstractButton>(settings, "pushButton_private_label_temp"), Qt::LeftButton);
    YaloSendInput *link = hub->getSendInput();
    QVERIFY(link);
    QTRY_COMPARE(link->labelTemplateOfType(0).id, id);

    QPointer<LabelTemplete> card;
    QTRY_VERIFY([&] {
        for (LabelTemplete *found : child<QWidget>(settings, "widget_private_label")->findChildren<LabelTemplete *>())
            if (found->getLabelPrint().id == id)
                card = found;
        return !card.isNull();
    }());
    QTest::mouseClick(child<QPushButton>(card, "pushButton_edit"), Qt::LeftButton);
    QPointer<LabelEdit> editor = topLevel<LabelEdit>();
    QVERIFY(editor);

    QCOMPARE(syncEndsAndRebuilds(), 0);
    // The rebuild came back to the settings window, whose cards are new.
    QTRY_VERIFY(settings->isVisible());
    QTRY_VERIFY(card.isNull());
    QVERIFY(editor && editor->isVisible());

    child<QLineEdit>(editor, "lineEdit_name")->setText(QStringLiteral("own a2"));
    ToastRecorder toasts(editor);
    QTest::mouseClick(child<QPushButton>(editor, "pushButton_save"), Qt::LeftButton);
    QCOMPARE(toasts.texts(), QStringList{QStringLiteral("保存成功")});
    QCOMPARE(link->labelTemplateOfType(0).id, id);
    QCOMPARE(link->labelTemplateOfType(0).name, QStringLiteral("own a2"));
}

void TstRebuildEditors::pickDialogHoldsRebuild_data()
{
    QTest::addColumn<QString>("key");      // the scale window's button armed before the pick
    QTest::addColumn<QString>("dialog");   // what the pick opens
    QTest::newRow("temporary price") << "pushButton_unit_change" << "price";
    QTest::newRow("pre-pack session") << "pushButton_pre_pack" << "prepack";
    // A product at 0.00 asks first whether to change its price.
    QTest::newRow("zero-price question") << "" << "question";
}

// A pick at the scale has opened its price dialog (the clerk types the price),
// a pre-pack session (the clerk prints label after label) or the zero-price
// question when a device sync ends: the scale window and the dialog stay
// until the clerk ends it (the question's answer goes on to the price
// dialog of the same pick), and the rebuild comes then, once.
void TstRebuildEditors::pickDialogHoldsRebuild()
{
    QFETCH(QString, key);
    QFETCH(QString, dialog);
    addApple();
    // Price changes allowed; the scale window reads it when shown.
    QVERIFY(hub->getSqLite()->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("ischange"),
                                          QStringLiteral("1")));
    const bool question = dialog == QLatin1String("question");
    const auto noQuestion = qScopeGuard([this] {
        hub->getSqLite()->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("isZeroPriceTip"),
                                      QStringLiteral("0"));
    });
    if (question) {
        QVERIFY(hub->getSqLite()->updateSqlValue(QStringLiteral("bh = '1001'"), QStringLiteral("lsj = 0"),
                                                 QStringLiteral("pr")));
        QVERIFY(hub->getSqLite()->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("isZeroPriceTip"),
                                              QStringLiteral("1")));
    }
    hub->showMainWidget();
    QPointer<ScaleWidget> scale = hub->getScaleWidget();
    QVERIFY(scale);
    child<QLineEdit>(scale, "lineEdit_search")->setText(QStringLiteral("1001"));
    auto *tiles = child<MyTableWidget>(scale, "widget_product_table");
    QTRY_COMPARE(tiles->count(), 1);
    if (!key.isEmpty())
        child<QPushButton>(scale, qPrintable(key))->click();
    QTest::mouseClick(tiles->widgetAt(0), Qt::LeftButton, {}, QPoint(30, 30));
    QPointer<QWidget> open;
    if (question)
        open = topLevel<YaloMessageBox>();
    else if (dialog == QLatin1String("price"))
        open = scale->findChild<ChangePrice2 *>();
    else
        open = scale->findChild<PrePackWidget *>();
    QVERIFY(open && open->isVisible());
    QPointer<QWidget> priceAfterQuestion;

    bool heldOpen = false;
    int roundsAfterEnd = 0;
    QTimer ended;
    const int code = syncEndsAndRebuilds([&] {
        // The end of the sync has been handled: nothing was rebuilt.
        heldOpen = scale && open && open->isVisible() && hub->getScaleWidget() == scale;
        // A few more turns of the loop, still held; then the clerk ends it.
        connect(&ended, &QTimer::timeout, [&] {
            if (++roundsAfterEnd < 3) {
                heldOpen = heldOpen && scale && open && open->isVisible();
                return;
            }
            if (question && roundsAfterEnd == 3) {
                // 确定: the same pick goes on to its price dialog, still
                // on the window that was held.
                if (open)
                    child<QPushButton>(open, "pushButton_ok")->click();
                return;
            }
            if (question && !priceAfterQuestion) {
                priceAfterQuestion = scale ? scale->findChild<ChangePrice2 *>() : nullptr;
                if (!priceAfterQuestion) {
                    heldOpen = heldOpen && roundsAfterEnd < 20;
                    if (!heldOpen)
                        ended.stop();
                    return;
                }
                open = priceAfterQuestion;
            }
            ended.stop();
            if (!open)
                return;
            if (dialog == QLatin1String("price") || question) {
                child<QPushButton>(open, "pushButton_1")->click();
                child<QPushButton>(open, "pushButton_enter")->click();
            } else {
                child<QPushButton>(open, "pushButton_close")->click();
            }
        });
        ended.start(0);
    });
    QVERIFY(heldOpen);
    if (question)
        QVERIFY(roundsAfterEnd > 3);
    else
        QCOMPARE(roundsAfterEnd, 3);
    QCOMPARE(code, 0);
    QVERIFY(scale.isNull());
    QVERIFY(open.isNull());
    QTRY_VERIFY(hub->getScaleWidget() && hub->getScaleWidget()->isVisible());
}

void TstRebuildEditors::typedFieldSurvivesRebuild_data()
{
    QTest::addColumn<QString>("page");    // the settings window's page button
    QTest::addColumn<QString>("field");   // typed into: a field of the page, or of the shop details dialog
    QTest::newRow("data-source address") << "pushButton_normal" << "lineEdit_sqip";
    QTest::newRow("shop name") << "pushButton_system" << "lineEdit_name";
    QTest::newRow("custom title") << "pushButton_system" << "lineEdit_custom_title";
}

// Something typed in the settings window and not yet saved when a device
// sync ends: the rebuild fills the pages again from the store, and the
// typed text is still there (fields nobody touched show the store's value);
// saved afterwards, it is what the store keeps.
void TstRebuildEditors::typedFieldSurvivesRebuild()
{
    QFETCH(QString, page);
    QFETCH(QString, field);
    SqLite *db = hub->getSqLite();
    const QString dbSet = QStringLiteral("k = 'db_set'");
    QVERIFY(db->setKeyValue(dbSet, QStringLiteral("sqname"), QStringLiteral("posdb")));
    QVERIFY(db->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("store_info"),
                            QStringLiteral("老店")));
    const bool title = field == QLatin1String("lineEdit_custom_title");
    if (title) {
        // The title is shown with a logo of the shop's own.
        QVERIFY(giveOwnLogoAndTitle(db));
    }
    hub->newSettingWidget();
    QPointer<SettingWidget> settings = hub->getSettingWidget();
    QVERIFY(settings);
    QTRY_VERIFY(settings->isVisible() && settings->isPageReady());
    QTest::mouseClick(child<QAbstractButton>(settings, qPrintable(page)), Qt::LeftButton);

    const bool shop = field == QLatin1String("lineEdit_name");
    QPointer<QWidget> form = settings.data();
    if (shop) {
        QTest::mouseClick(child<QWidget>(settings, "widget_r"), Qt::LeftButton);
        form = settings->findChild<StoresInformation *>();
        QVERIFY(form && form->isVisible());
    } else {
        QTest::mouseClick(child<QAbstractButton>(settings, "pushButton_pos_hand"), Qt::LeftButton);
    }
    const QString typed = shop ? QStringLiteral("新店") : title ? QStringLiteral("新标题") : QStringLiteral("192.0.2.7");
    child<QLineEdit>(form, qPrintable(field))->setText(typed);

    // Meanwhile the store changes underneath a field nobody touched.
    QCOMPARE(syncEndsAndRebuilds([db, dbSet] {
                 db->setKeyValue(dbSet, QStringLiteral("sqname"), QStringLiteral("synced"));
             }),
             0);
    QTRY_VERIFY(settings && settings->isVisible() && settings->isPageReady());
    QVERIFY(form && form->isVisible());
    QCOMPARE(child<QLineEdit>(form, qPrintable(field))->text(), typed);
    if (shop) {
        QTest::mouseClick(child<QPushButton>(form, "pushButton_ok"), Qt::LeftButton);
        QCOMPARE(db->selectKeyValues({QStringLiteral("store_info")}, QStringLiteral("v"),
                                     QStringLiteral("k = 'system_set'"), QStringLiteral("db"))
                     .value(0),
                 typed);
        QCOMPARE(child<QLineEdit>(settings, "lineEdit_nokey_store_info")->text(), typed);
    } else if (title) {
        QTest::mouseClick(child<QPushButton>(settings, "pushButton_custom_save"), Qt::LeftButton);
        QCOMPARE(dbRowValue(db, QStringLiteral("custom_title")), typed);
    } else {
        QCOMPARE(child<QLineEdit>(settings, "lineEdit_sqname")->text(), QStringLiteral("synced"));
        QTest::mouseClick(child<QAbstractButton>(settings, "pushButton_save"), Qt::LeftButton);
        QCOMPARE(db->selectKeyValues({QStringLiteral("sqip")}, QStringLiteral("v"), dbSet, QStringLiteral("db"))
                     .value(0),
                 typed);
    }
}

// A logo picked on the system page and not yet saved when a device sync
// ends (which here clears the shop's logo): the refill keeps the picked
// one in the frame, and Save stores it.
void TstRebuildEditors::pickedLogoSurvivesRebuild()
{
    SqLite *db = hub->getSqLite();
    QVERIFY(giveOwnLogoAndTitle(db));
    QImage picked(256, 128, QImage::Format_RGB32);
    picked.fill(Qt::green);
    const QString pickedPath = dir.filePath(QStringLiteral("picked.png"));
    QVERIFY(picked.save(pickedPath));

    hub->newSettingWidget();
    QPointer<SettingWidget> settings = hub->getSettingWidget();
    QVERIFY(settings);
    QTRY_VERIFY(settings->isVisible() && settings->isPageReady());
    QTest::mouseClick(child<QAbstractButton>(settings, "pushButton_system"), Qt::LeftButton);
    answerFileDialog(pickedPath);
    child<QPushButton>(settings, "pushButton_custom_logo")->click();
    QCOMPARE(child<QPushButton>(settings, "pushButton_custom_logo")->iconSize(), QSize(128, 64));

    QCOMPARE(syncEndsAndRebuilds([db] {
                 setDbRowValue(db, QStringLiteral("logo_path"), QString());
                 QFile::remove(QStringLiteral("plugins/logo/own.png"));
             }),
             0);
    QTRY_VERIFY(settings && settings->isVisible() && settings->isPageReady());
    QCOMPARE(child<QPushButton>(settings, "pushButton_custom_logo")->iconSize(), QSize(128, 64));
    child<QLineEdit>(settings, "lineEdit_custom_title")->setText(QStringLiteral("果园"));
    QTest::mouseClick(child<QPushButton>(settings, "pushButton_custom_save"), Qt::LeftButton);
    QCOMPARE(dbRowValue(db, QStringLiteral("logo_path")), QStringLiteral("./plugins/logo/picked.png"));
    QCOMPARE(dbRowValue(db, QStringLiteral("custom_title")), QStringLiteral("果园"));
}

QTEST_MAIN(TstRebuildEditors)
#include "tst_rebuildeditors.moc"

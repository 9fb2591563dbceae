#include "hubparts.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <memory>

#include "catalogue.h"
#include "catalogueservice.h"
#include "fastlearning.h"
#include "fetching.h"
#include "floatingwidget.h"
#include "labeltemplates.h"
#include "mainwidget.h"
#include "managerwidget.h"
#include "positionwidget.h"
#include "scalewidget.h"
#include "sendinput.h"
#include "serialthread.h"
#include "synclistener.h"
#include "settingwidget.h"
#include "sqlite.h"
#include "yalohttpthread.h"

// Each part's creation point; an empty entry means the hub runs without
// that object.
static HubParts makeParts()
{
    HubParts parts;
    parts.createHttpThread = [] {
        auto *client = new YaloHttpThread;
        attachCatalogueToService(client);
        client->setStoredCameraSource([] {
            SqLite *db = HubInterface::instance() ? HubInterface::instance()->store() : nullptr;
            return db ? db->selectKeyValues({QStringLiteral("rec_video")}, QStringLiteral("v"),
                                            QStringLiteral("k = 'ai_set'"), QStringLiteral("db"))
                            .value(0)
                      : QString();
        });
        return client;
    };
    parts.createSyncListener = []() -> QObject * {
        auto *listener = new SyncListener;
        ManagerWidget *hub = ManagerWidget::instance();
        // Learned data from another device replaces the service's files only
        // once the service has ended.
        QObject::connect(listener, &SyncListener::serviceExitRequested, hub, [hub, listener] {
            hub->stopServiceThen(listener, [listener] { listener->serviceStopped(); });
        });
        QObject::connect(listener, &SyncListener::logoReceived, hub, &ManagerWidget::newTrayIcon);
        // A synced catalogue replaces this device's: the service keeps learned
        // data only of the products there are now, also when no settings
        // window is shown (a shown one does so with its pre-learning).
        QObject::connect(listener, &SyncListener::syncData, hub, [hub](QStringList &, QStringList &) {
            SettingWidget *settings = hub->getSettingWidget();
            if (!settings || !settings->isVisible())
                hub->filterAbsentProductCode();
        });
        // The end of a sync rebuilds the main windows with the new settings,
        // once an open product or category editor is closed: what was typed
        // there is not lost.
        auto rebuild = [hub] {
            hub->loadLanguage();
            QCoreApplication::exit(888);
        };
        auto waiting = std::make_shared<QMetaObject::Connection>();
        QObject::connect(listener, &SyncListener::syncEnded, hub, [hub, rebuild, waiting] {
            SettingWidget *settings = hub->getSettingWidget();
            if (!settings || !settings->hasOpenEditor()) {
                rebuild();
                return;
            }
            if (*waiting)
                return;
            *waiting = QObject::connect(settings, &SettingWidget::editorsClosed, hub, [rebuild, waiting] {
                QObject::disconnect(*waiting);
                *waiting = QMetaObject::Connection();
                rebuild();
            });
        });
        return listener;
    };
    parts.createSendInput = [] {
        auto *sendInput = new YaloSendInput;
        // Labels of a pick read their product from the catalogue and a price
        // group's template from the label templates; network weights are
        // judged against the scale reader's recognition weight.
        sendInput->setProductLoader([](const QString &where, const QVariantList &binds) {
            QList<GoodsLabelData> products;
            loadProducts(where, products, binds);
            return products;
        });
        sendInput->setTemplateLoader(readLabelTemplates);
        sendInput->setRecognitionWeight([]() -> double {
            if (SerialThread *reader = ManagerWidget::instance()->getSerialThread())
                return reader->recWeight();
            return YaloSendInput::defaultRecognitionWeight;
        });
        // The hub reads the applied templates after this point in its
        // start-up; they are handed over once start-up has run.
        QMetaObject::invokeMethod(
            sendInput,
            [sendInput] {
                sendInput->setLabelTemplateType0(ManagerWidget::instance()->appliedLabelType0());
                sendInput->setLabelTemplateType2(ManagerWidget::instance()->appliedLabelType2());
            },
            Qt::QueuedConnection);
        return sendInput;
    };
    parts.createFetching = [] { return new Fetching; };
    parts.createSettingWidget = [] { return new SettingWidget; };
    parts.createFastLearning = [] { return new FastLearning; };
    parts.createSerialThread = [](const QString &type, const QString &port, int baud) {
        return new SerialThread(type, port, baud);
    };
    parts.createFloatingWidget = [] { return new FloatingWidget; };
    parts.createPositionWidget = [](QWidget *caller) { return new PositionWidget(caller); };
    // ---- scale front end ----
    parts.createScaleWidget = [](bool starting, bool) {
        auto *window = new ScaleWidget(starting);
        ManagerWidget *hub = ManagerWidget::instance();
        QObject::connect(hub, &ManagerWidget::rebootSet, window, &ScaleWidget::rebootSlot, Qt::QueuedConnection);
        QObject::connect(hub, &ManagerWidget::initResult, window, &ScaleWidget::initSlot);
        return window;
    };
    // ---- side panel ----
    parts.createMainWidget = [](bool starting, bool rebuild) { return new MainWidget(starting, rebuild); };
    return parts;
}

HubParts &hubParts()
{
    static HubParts parts = makeParts();
    return parts;
}

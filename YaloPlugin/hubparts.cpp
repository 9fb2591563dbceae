#include "hubparts.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <functional>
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
        // once an open product or category editor is closed and the main
        // window's open pick dialog (a price, a piece count, a pre-pack
        // session) has ended: what was typed there is not lost, and the pick
        // is not dropped without a word.
        auto rebuild = [hub] {
            hub->loadLanguage();
            QCoreApplication::exit(888);
        };
        // While held, a later end of a sync adds nothing: the one rebuild
        // comes once nothing holds it.
        auto held = std::make_shared<bool>(false);
        auto attempt = std::make_shared<std::function<void()>>();
        std::weak_ptr<std::function<void()>> again = attempt;
        *attempt = [hub, rebuild, held, again] {
            if (*held)
                return;
            const auto waitFor = [hub, held, again](auto *sender, auto signal) {
                *held = true;
                auto waiting = std::make_shared<QMetaObject::Connection>();
                *waiting = QObject::connect(sender, signal, hub, [hub, held, again, waiting] {
                    QObject::disconnect(*waiting);
                    // Looked at again once the closing window is gone.
                    QMetaObject::invokeMethod(
                        hub,
                        [held, again] {
                            *held = false;
                            if (auto next = again.lock())
                                (*next)();
                        },
                        Qt::QueuedConnection);
                });
            };
            SettingWidget *settings = hub->getSettingWidget();
            if (settings && settings->hasOpenEditor()) {
                waitFor(settings, &SettingWidget::editorsClosed);
                return;
            }
            QWidget *pickDialog = nullptr;
            if (MainWidget *panel = hub->getMainWidget())
                pickDialog = panel->openPickDialog();
            if (ScaleWidget *scale = hub->getScaleWidget(); scale && !pickDialog)
                pickDialog = scale->openPickDialog();
            if (pickDialog) {
                waitFor(pickDialog, &QObject::destroyed);
                return;
            }
            rebuild();
        };
        QObject::connect(listener, &SyncListener::syncEnded, hub, [attempt] { (*attempt)(); });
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
        // Wired to the hub that asks for the window; asking for the hub here
        // would make one, which then stands in for the hub the window uses.
        if (auto *hub = dynamic_cast<ManagerWidget *>(HubInterface::instance())) {
            QObject::connect(hub, &ManagerWidget::rebootSet, window, &ScaleWidget::rebootSlot, Qt::QueuedConnection);
            QObject::connect(hub, &ManagerWidget::initResult, window, &ScaleWidget::initSlot);
        }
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

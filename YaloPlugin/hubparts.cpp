#include "hubparts.h"

#include <QMetaObject>

#include "catalogue.h"
#include "managerwidget.h"
#include "sendinput.h"
#include "serialthread.h"
#include "settingwidget.h"
#include "yalohttpthread.h"

// Parts register here as they are built; an empty entry means the hub runs
// without that object.
static HubParts makeParts()
{
    HubParts parts;
    parts.createHttpThread = [] { return new YaloHttpThread; };
    parts.createSendInput = [] {
        auto *sendInput = new YaloSendInput;
        // Labels of a pick read their product from the catalogue; network
        // weights are judged against the scale reader's recognition weight.
        sendInput->setProductLoader([](const QString &where, const QVariantList &binds) {
            QList<GoodsLabelData> products;
            loadProducts(where, products, binds);
            return products;
        });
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
    parts.createSettingWidget = [] { return new SettingWidget; };
    parts.createSerialThread = [](const QString &type, const QString &port, int baud) {
        return new SerialThread(type, port, baud);
    };
    return parts;
}

HubParts &hubParts()
{
    static HubParts parts = makeParts();
    return parts;
}

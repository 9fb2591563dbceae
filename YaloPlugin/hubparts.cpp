#include "hubparts.h"

#include <QMetaObject>

#include "managerwidget.h"
#include "sendinput.h"
#include "serialthread.h"

#include "yalohttpthread.h"

// Parts register here as they are built; an empty entry means the hub runs
// without that object.
static HubParts makeParts()
{
    HubParts parts;
    parts.createHttpThread = [] { return new YaloHttpThread; };
    parts.createSendInput = []() -> QObject * {
        auto *sendInput = new YaloSendInput;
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
    parts.createSerialThread = [](const QString &type, const QString &port, int baud) -> QThread * {
        return new SerialThread(type, port, baud);
    };
    return parts;
}

HubParts &hubParts()
{
    static HubParts parts = makeParts();
    return parts;
}

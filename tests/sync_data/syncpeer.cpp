// Another device for the device-sync tests: a program of its own with its own
// folder and store, set up the way a shop sets a device up (the sync key typed
// into its sync dialog and saved there), listening for a sync on one loopback
// address on the sync port (YALO_SYNC_PORT).
//
// Arguments: folder, address, key (empty: no key is set), and optionally how
// long a transfer may stay silent (ms). The store starts with one product of
// the device's own ("Z9"). Prints "ready" once it listens, then a line per
// event: "item <type> <1|0>" for every item taken or refused, "products <rows
// of pr>" after a received catalogue, and at the end of a sync "catalogue
// <codes of pr, sorted, joined by ','>", "groups <id:code:name of each price
// group, joined by ','>", "pick <code> <group code> <group name>" for each
// product in a group as a pick finds it, and then "ended".

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>

#include "catalogue.h"
#include "pricegroups.h"
#include "sqlite.h"
#include "stubhub.h"
#include "syncdata.h"
#include "synclist.h"
#include "synclistener.h"

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Types the key into the dialog's field and saves it, as a clerk does.
bool setKeyThroughDialog(const QString &key)
{
    auto *dialog = new SyncList(nullptr, {});
    const QDeadlineTimer deadline(20000);
    while (!dialog->isEnabled() && !deadline.hasExpired())
        QTest::qWait(20);   // the search pause
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_sync_key"));
    auto *save = dialog->findChild<QPushButton *>(QStringLiteral("pushButton_save_key"));
    const bool found = field && save && dialog->isEnabled();
    if (found) {
        QTest::keyClicks(field, key);
        QTest::mouseClick(save, Qt::LeftButton);
    }
    delete dialog;
    return found && SyncData::shopKey() == key;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 4)
        return 2;
    const QString folder = arguments.at(1);
    QDir().mkpath(folder);
    QDir::setCurrent(folder);
    SqLite store;
    StubHub hub;
    hub.sqLite = &store;
    hub.loadStyleTable();
    store.insertSqlValue(QStringLiteral("bh,mc"), QVariantList{QStringLiteral("Z9"), QStringLiteral("own")},
                         QStringLiteral("pr"));
    PriceGroup own;
    own.name = QStringLiteral("own group");
    own.code = QStringLiteral("99");
    insertPriceGroup(own);
    if (!arguments.at(3).isEmpty() && !setKeyThroughDialog(arguments.at(3))) {
        say(QStringLiteral("key not set"));
        return 3;
    }

    SyncListener listener(nullptr, SyncData::port(), folder, QHostAddress(arguments.at(2)));
    listener.setOwnAddresses({QStringLiteral("192.0.2.1")});   // loopback senders are other devices here
    if (!listener.isListening())
        return 4;
    if (arguments.size() > 4)
        listener.setSilenceTimeout(arguments.at(4).toInt());
    QObject::connect(&listener, &SyncListener::itemHandled, [](int type, bool applied) {
        say(QStringLiteral("item %1 %2").arg(type).arg(applied ? 1 : 0));
    });
    QObject::connect(&listener, &SyncListener::syncData, [&store](QStringList &, QStringList &) {
        say(QStringLiteral("products %1").arg(store.countSqlValue(QStringLiteral("pr"), QStringLiteral("bh"), QString())));
    });
    QObject::connect(&listener, &SyncListener::syncEnded, [&store] {
        QStringList codes;
        for (const QList<QVariant> &row : store.selectSqlValue(QStringLiteral("bh"), QString(), QStringLiteral("pr")))
            codes << row.value(0).toString();
        codes.removeAll(QString());
        codes.sort();
        say(QStringLiteral("catalogue ") + codes.join(QLatin1Char(',')));
        QStringList groups;
        for (const PriceGroup &group : loadPriceGroups())
            groups << QStringLiteral("%1:%2:%3").arg(group.id).arg(group.code, group.name);
        say(QStringLiteral("groups ") + groups.join(QLatin1Char(',')));
        for (const FLDATA &product : loadCandidates(QString())) {
            if (product.groupId != -1)
                say(QStringLiteral("pick %1 %2 %3").arg(product.code, product.group.code, product.group.name));
        }
        say(QStringLiteral("ended"));
    });
    say(QStringLiteral("ready"));
    return app.exec();
}

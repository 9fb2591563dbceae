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
// group, joined by ','>", "group labels <id:label id:label name of each price
// group, joined by ','>", "pick <code> <group code> <group name>" for each
// product in a group as a pick finds it, "own <its device-bound settings>",
// "filter key <its filter_key row>", "password matches" or "password differs",
// and then "ended".
//
// At its first start in a folder the device gets settings of its own (mode,
// settings password, presets key and presets file, scale and its capacity and
// division, POS link, camera, network address) and label
// templates of its own ("peer label" 1, "shop label" 2, "other label" 3); at every
// start it says "presets readable" or "presets unreadable".

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>

#include "catalogue.h"
#include "fetchingpresets.h"
#include "pricegroups.h"
#include "settingspassword.h"
#include "sqlite.h"
#include "stubhub.h"
#include "syncdata.h"
#include "synclist.h"
#include "synclistener.h"

namespace {

const QString kPassword = QStringLiteral("peer password");
const QByteArray kPresets = R"({"ok":true,"data":[{"id":"P1","name":"peer preset"}]})";

// What belongs to this device alone, as a sync must leave it.
const QList<QPair<QString, QStringList>> kOwnSettings{
    {QStringLiteral("system_set"),
     {QStringLiteral("pluginMode:1"), QStringLiteral("isPassword:1"), QStringLiteral("presetsKey:peer presets"),
      QStringLiteral("cur_scale_type:YT"), QStringLiteral("cur_scale_port:/dev/ttyS3"),
      QStringLiteral("cur_scale_baud:4800"), QStringLiteral("posLinkLan:1")}},
    {QStringLiteral("weight_set"),
     {QStringLiteral("virtualPort:/dev/pts/7"), QStringLiteral("max_weight:1"), QStringLiteral("decimal_type:2")}},
    {QStringLiteral("ai_set"), {QStringLiteral("rec_video:Peer camera"), QStringLiteral("ip:10.0.0.7")}}};

void setUpOwnSettings(SqLite &store)
{
    for (const auto &row : kOwnSettings) {
        for (const QString &pair : row.second)
            store.setKeyValue(QStringLiteral("k = '%1'").arg(row.first), pair.section(QLatin1Char(':'), 0, 0),
                              pair.section(QLatin1Char(':'), 1));
    }
    store.setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("settingPassword"),
                      SettingsPassword::hash(kPassword));
    QFile presets(presetsFileName());
    if (presets.open(QIODevice::WriteOnly))
        presets.write(encryptPresets(kPresets));
}

// The device-bound settings as they are now, and the shared `weighting`.
QString ownSettings(SqLite &store)
{
    QStringList pairs;
    for (const auto &row : kOwnSettings) {
        for (const QString &pair : row.second) {
            const QString key = pair.section(QLatin1Char(':'), 0, 0);
            pairs << key + QLatin1Char('=')
                         + store.selectKeyValues({key}, QStringLiteral("v"), QStringLiteral("k = '%1'").arg(row.first),
                                                 QStringLiteral("db"))
                               .value(0);
        }
    }
    pairs << QStringLiteral("weighting=")
                 + store.selectKeyValues({QStringLiteral("weighting")}, QStringLiteral("v"),
                                         QStringLiteral("k = 'system_set'"), QStringLiteral("db"))
                       .value(0);
    return pairs.join(QLatin1Char(';'));
}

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
    if (!QFile::exists(presetsFileName())) {
        store.insertSqlValue(QStringLiteral("bh,mc"), QVariantList{QStringLiteral("Z9"), QStringLiteral("own")},
                             QStringLiteral("pr"));
        PriceGroup own;
        own.name = QStringLiteral("own group");
        own.code = QStringLiteral("99");
        insertPriceGroup(own);
        setUpOwnSettings(store);
        store.execSqlValues({{QStringLiteral("insert into labelTemplete (id, name, type, apply) values "
                                             "(1, 'peer label', 0, 1), (2, 'shop label', 0, 1), (3, 'other label', 0, 1)"),
                              {}}});
    }
    {
        QFile presets(presetsFileName());
        const bool readable = presets.open(QIODevice::ReadOnly) && decryptPresets(presets.readAll()) == QString::fromUtf8(kPresets);
        say(QStringLiteral("presets ") + (readable ? QStringLiteral("readable") : QStringLiteral("unreadable")));
    }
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
    // No recognition service runs here: learned data is put in place at once.
    QObject::connect(&listener, &SyncListener::serviceExitRequested, &listener, &SyncListener::serviceStopped);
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
        QStringList labels;
        for (const PriceGroup &group : loadPriceGroups())
            labels << QStringLiteral("%1:%2:%3").arg(group.id).arg(group.label_id).arg(group.label_name);
        say(QStringLiteral("group labels ") + labels.join(QLatin1Char(',')));
        for (const FLDATA &product : loadCandidates(QString())) {
            if (product.groupId != -1)
                say(QStringLiteral("pick %1 %2 %3").arg(product.code, product.group.code, product.group.name));
        }
        say(QStringLiteral("own ") + ownSettings(store));
        say(QStringLiteral("filter key ")
            + store.selectSqlValue(QStringLiteral("v"), QStringLiteral("k = 'filter_key'"), QStringLiteral("db"))
                  .value(0)
                  .value(0)
                  .toString());
        const QString password = store.selectKeyValues({QStringLiteral("settingPassword")}, QStringLiteral("v"),
                                                       QStringLiteral("k = 'system_set'"), QStringLiteral("db"))
                                     .value(0);
        say(SettingsPassword::matches(password, kPassword) ? QStringLiteral("password matches")
                                                           : QStringLiteral("password differs"));
        say(QStringLiteral("ended"));
    });
    say(QStringLiteral("ready"));
    return app.exec();
}

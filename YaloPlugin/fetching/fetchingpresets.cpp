#include "fetchingpresets.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextCodec>

#include "hubinterface.h"
#include "jsontext.h"
#include "qaesencryption.h"
#include "sqlite.h"
#include "wholefile.h"

QString g_presetsText;
FetchingDataList g_presetList;

namespace {

const char defaultPresetsKey[] = "tevrazo582";

// The document's top-level object when its "ok" is the boolean true.
bool readDocument(QJsonObject &object)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(g_presetsText.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    object = document.object();
    const QJsonValue ok = object.value(QStringLiteral("ok"));
    return ok.isBool() && ok.toBool();
}

bool writePresetsFile()
{
    // Written beside and renamed into place: a full disk leaves the old file.
    QString error;
    if (!writeWholeFile(presetsFileName(), encryptPresets(g_presetsText.toUtf8()), &error)) {
        qWarning() << "presets: cannot write" << presetsFileName() << error;
        return false;
    }
    return true;
}

QAESEncryption presetsCipher()
{
    return QAESEncryption(QAESEncryption::AES_128, QAESEncryption::ECB, QAESEncryption::ZERO);
}

} // namespace

QString presetsFileName()
{
    return QStringLiteral("freq.os");
}

QByteArray presetsKey()
{
    QString key;
    if (SqLite *store = hubStore())
        key = store->selectKeyValues({QStringLiteral("presetsKey")}, QStringLiteral("v"),
                                     QStringLiteral("k = 'system_set'"), QStringLiteral("db"))
                  .value(0);
    return key.isEmpty() ? QByteArray(defaultPresetsKey) : key.toUtf8();
}

void loadPresets()
{
    QFile file(presetsFileName());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    g_presetsText = decryptPresets(bytes);
    g_presetList = parsePresets();
}

FetchingDataList parsePresets()
{
    FetchingDataList presets;
    QJsonObject object;
    if (!readDocument(object))
        return presets;
    for (const QJsonValue &element : object.value(QStringLiteral("data")).toArray()) {
        const QJsonObject item = element.toObject();
        FetchingData preset;
        preset.rid = jsonTextMember(item, "rid");
        preset.mc = jsonTextMember(item, "mc");
        preset.lx = jsonTextMember(item, "lx");
        preset.ip = jsonTextMember(item, "ip");
        preset.port = jsonTextMember(item, "port");
        preset.account = jsonTextMember(item, "account");
        preset.pwd = jsonTextMember(item, "pwd");
        preset.database = jsonTextMember(item, "database");
        preset.sqls = jsonTextMember(item, "sqls");
        preset.frequ = item.value(QStringLiteral("frequ")).toInt(0);   // 0 unless a whole number
        presets << preset;
    }
    return presets;
}

void findPresets(const QString &rid, FetchingDataList &output)
{
    if (rid.isEmpty()) {
        output = g_presetList;
        return;
    }
    for (const FetchingData &preset : qAsConst(g_presetList)) {
        if (preset.rid == rid) {
            output << preset;
            return;
        }
    }
}

bool writePreset(const FetchingData &record)
{
    QJsonObject object;
    if (!readDocument(object))
        return false;
    QJsonArray data = object.value(QStringLiteral("data")).toArray();
    for (int i = 0; i < data.size(); ++i) {
        QJsonObject item = data.at(i).toObject();
        if (jsonTextMember(item, "rid") == record.rid) {
            item.insert(QStringLiteral("mc"), record.mc);
            item.insert(QStringLiteral("lx"), record.lx);
            item.insert(QStringLiteral("ip"), record.ip);
            item.insert(QStringLiteral("port"), record.port);
            item.insert(QStringLiteral("account"), record.account);
            item.insert(QStringLiteral("pwd"), record.pwd);
            item.insert(QStringLiteral("database"), record.database);
            item.insert(QStringLiteral("sqls"), record.sqls);
            item.insert(QStringLiteral("frequ"), record.frequ);
        }
        if (!item.contains(QStringLiteral("frequ")))
            item.insert(QStringLiteral("frequ"), 5);
        data.replace(i, item);
    }
    object.insert(QStringLiteral("data"), data);
    const QString previousText = g_presetsText;
    const FetchingDataList previousList = g_presetList;
    g_presetsText = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    g_presetList = parsePresets();
    if (writePresetsFile())
        return true;
    // What the program uses is what the file holds.
    g_presetsText = previousText;
    g_presetList = previousList;
    return false;
}

bool applyPresetsText(const QString &text, bool silent)
{
    const QString previousText = g_presetsText;
    g_presetsText = text;
    FetchingDataList previous;
    // Only a selected preset keeps its values (an empty id would find every preset).
    const QString selected = silent ? QString() : selectedPresetId();
    if (!selected.isEmpty())
        findPresets(selected, previous);   // still the list of the previous document
    if (previous.isEmpty()) {
        FetchingData placeholder;
        placeholder.rid = QStringLiteral("-1");
        previous << placeholder;
    }
    if (writePreset(previous.first()))
        return true;
    g_presetsText = previousText;
    return false;
}

QByteArray encryptPresets(const QByteArray &plain)
{
    return presetsCipher().encode(plain, presetsKey());
}

QString decryptPresets(const QByteArray &cipher)
{
    if (cipher.isEmpty() || cipher.size() % 16 != 0)
        return QString();
    const QByteArray plain =
        QAESEncryption::removePadding(presetsCipher().decode(cipher, presetsKey()), QAESEncryption::ZERO);
    // A wrong key gives bytes that are no UTF-8 text: read as unreadable.
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(plain.constData(), plain.size(), &state);
    return state.invalidChars == 0 ? text : QString();
}

// ---- connection settings --------------------------------------------------

QString selectedPresetId()
{
    SqLite *store = hubStore();
    if (!store)
        return QString();
    return store->selectSqlValue(QStringLiteral("v"), QStringLiteral("k = 'select_temp'"), QStringLiteral("db"))
        .value(0)
        .value(0)
        .toString();
}

QStringList dbSetValues(const QStringList &keys)
{
    SqLite *store = hubStore();
    QStringList values;
    if (store)
        values = store->selectKeyValues(keys, QStringLiteral("v"), QStringLiteral("k = 'db_set'"),
                                        QStringLiteral("db"));
    while (values.size() < keys.size())
        values << QString();
    return values;
}

FetchingData customDataSource()
{
    const QStringList keys{QStringLiteral("sqtype"), QStringLiteral("sqip"), QStringLiteral("sqname"),
                           QStringLiteral("sqport"), QStringLiteral("sqid"), QStringLiteral("sqps"),
                           QStringLiteral("sqorder"), QStringLiteral("sqfrequ")};
    const QStringList values = dbSetValues(keys);
    QHash<QString, QString> dbSet;
    for (int i = 0; i < keys.size(); ++i)
        dbSet.insert(keys.at(i), values.at(i));
    return customDataSource(dbSet);
}

FetchingData customDataSource(const QHash<QString, QString> &dbSet)
{
    FetchingData source;
    source.lx = dbSet.value(QStringLiteral("sqtype"));
    source.ip = dbSet.value(QStringLiteral("sqip"));
    source.database = dbSet.value(QStringLiteral("sqname"));
    source.port = dbSet.value(QStringLiteral("sqport"));
    source.account = dbSet.value(QStringLiteral("sqid"));
    source.pwd = dbSet.value(QStringLiteral("sqps"));
    source.sqls = dbSet.value(QStringLiteral("sqorder"));
    source.frequ = dbSet.value(QStringLiteral("sqfrequ")).toInt();
    return source;
}

bool readDataSource(FetchingData &source)
{
    const QString selected = selectedPresetId();
    if (!selected.isEmpty()) {
        FetchingDataList found;
        findPresets(selected, found);
        if (found.isEmpty())
            return false;
        source = found.first();
        return true;
    }
    source = customDataSource();
    return true;
}

bool timedFetchInForce()
{
    const QStringList modes = dbSetValues({QStringLiteral("sqmodel"), QStringLiteral("sqautomodel")});
    return (selectedPresetId().isEmpty() ? modes.at(0) : modes.at(1)).toInt() == 1;
}

bool sameConnection(const FetchingData &a, const FetchingData &b)
{
    return a.lx == b.lx && a.ip == b.ip && a.port == b.port && a.database == b.database && a.account == b.account
        && a.pwd == b.pwd;
}

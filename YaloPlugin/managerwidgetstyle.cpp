#include "managerwidget.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

void ManagerWidget::initStyleSheet()
{
    QFile file(QStringLiteral(":/qss/qss.json"));
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning() << "can't open error!";
        return;
    }
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    const QString text = stream.readAll();
    file.close();

    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning() << "Json格式错误！" << error.error;
        return;
    }
    const QJsonObject root = doc.object();

    const QJsonValue setting = root.value(QStringLiteral("SettingWidget"));
    if (setting.isObject()) {
        const QJsonObject pages = setting.toObject();
        settingCommonSheet = pages.value(QStringLiteral("common")).toString();
        settingSystemSheet = pages.value(QStringLiteral("system")).toString();
        settingWeightSheet = pages.value(QStringLiteral("weight")).toString();
        settingGoodsSheet = pages.value(QStringLiteral("goods")).toString();
        settingFetchingSheet = pages.value(QStringLiteral("fetching")).toString();
        settingAiSheet = pages.value(QStringLiteral("ai")).toString();
        settingGuideSheet = pages.value(QStringLiteral("guide")).toString();
    }

    const std::pair<const char *, QString *> forms[] = {
        {"MessageBox", &messageBoxSheet},
        {"GoodsNew", &goodsNewSheet},
        {"FreshInImg", &freshInImgSheet},
        {"FreshNoImg", &freshNoImgSheet},
        {"NineKey", &nineKeySheet},
        {"DeleteRecord", &deleteRecordSheet},
        {"ShowPictures", &showPicturesSheet},
        {"SettingMenu", &settingMenuSheet},
        {"MainWidget", &mainWidgetSheet},
        {"SoftKey", &softKeySheet},
        {"FastLearn", &fastLearnSheet},
        {"Commondity", &commonditySheet},
        {"SelectCommondity", &selectCommonditySheet},
        {"PriceChange", &priceChangeSheet},
    };
    for (const auto &form : forms) {
        const QString key = QString::fromLatin1(form.first);
        if (root.contains(key))
            *form.second = root.value(key).toString();
    }
}

QString ManagerWidget::getStyleSheet(QString name)
{
    return styleSheet(name);
}

QString ManagerWidget::styleSheet(const QString &name) const
{
    const std::pair<const char *, const QString *> table[] = {
        {"SettingCommon", &settingCommonSheet},
        {"SettingSystem", &settingSystemSheet},
        {"SettingWeight", &settingWeightSheet},
        {"SettingGoods", &settingGoodsSheet},
        {"SettingFetching", &settingFetchingSheet},
        {"SettingAi", &settingAiSheet},
        {"SettingGuide", &settingGuideSheet},
        {"MessageBox", &messageBoxSheet},
        {"GoodsNew", &goodsNewSheet},
        {"FreshInImg", &freshInImgSheet},
        {"FreshNoImg", &freshNoImgSheet},
        {"ShowPictures", &showPicturesSheet},
        {"DeleteRecord", &deleteRecordSheet},
        {"NineKey", &nineKeySheet},
        {"SettingMenu", &settingMenuSheet},
        {"MainWidget", &mainWidgetSheet},
        {"SoftKey", &softKeySheet},
        {"FastLearn", &fastLearnSheet},
        {"Commondity", &commonditySheet},
        {"SelectCommondity", &selectCommonditySheet},
        {"PriceChange", &priceChangeSheet},
    };
    for (const auto &entry : table) {
        if (name == QLatin1String(entry.first))
            return *entry.second;
    }
    return QString();
}

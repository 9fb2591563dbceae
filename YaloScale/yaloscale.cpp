#include "yaloscale.h"

#include "scaleserver.h"

YaloScale::YaloScale()
    : YaloScale(ScalePorts::fromEnvironment())
{
}

YaloScale::YaloScale(const ScalePorts &ports)
{
    server = new ScaleServer(ports, nullptr);
    connect(server, &ScaleServer::responseData, this, &YaloScale::response_scale_data);
}

YaloScale::~YaloScale()
{
    delete server;
}

QString YaloScale::GetVersion() const
{
    return QStringLiteral("1.0.7");
}

void YaloScale::setDefaultUnit(Unit unit)
{
    defaultUnit = unit;
}

QStringList YaloScale::GetScaleTypeList(LanguageType type) const
{
    return type == Chinese ? kScaleTypeNamesZh : kScaleTypeNamesEn;
}

void YaloScale::response_scale_data(QList<ScaleData> datas)
{
    emit responseScaleData(datas);
}

#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

#include "scaleconstants.h"
#include "scaledata.h"
#include "scaleports.h"
#include "yaloscale_global.h"

class ScaleServer;

// Answers POS software like a networked label scale of five makers and
// reports the downloaded products in batches. Listens from construction
// until destruction, in the thread that creates it.
class YALOSCALE_EXPORT YaloScale : public QObject
{
    Q_OBJECT
public:
    enum LanguageType : qint32 {
        Chinese = 0,
        English = 1
    };

    YaloScale();
    explicit YaloScale(const ScalePorts &ports);
    ~YaloScale() override;

    QString GetVersion() const;
    static void setDefaultUnit(Unit unit);
    QStringList GetScaleTypeList(LanguageType type) const;

    void response_scale_data(QList<ScaleData> datas);

signals:
    void responseScaleData(QList<SCDATA> datas);

private:
    ScaleServer *server = nullptr;     // owned
};

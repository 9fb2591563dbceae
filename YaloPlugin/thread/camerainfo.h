#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One camera of the service's camera list.
struct CameraInfo
{
    int id = 0;
    QString name;
    QString symbolicLink;
};

Q_DECLARE_METATYPE(CameraInfo)
Q_DECLARE_METATYPE(QList<CameraInfo>)

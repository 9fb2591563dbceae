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

// Where the camera of that name stands in the list; -1 when none has it (an
// empty name included): the shop's stored camera among the service's.
inline int cameraIndex(const QList<CameraInfo> &cameras, const QString &name)
{
    if (name.isEmpty())
        return -1;
    for (int i = 0; i < cameras.size(); ++i) {
        if (cameras.at(i).name == name)
            return i;
    }
    return -1;
}

Q_DECLARE_METATYPE(CameraInfo)
Q_DECLARE_METATYPE(QList<CameraInfo>)

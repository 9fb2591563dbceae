#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QPointer>

// Calls into the hub's objects of other parts through their meta-objects.

// True when the object has the slot or invokable `member` taking `types`.
inline bool hasMember(const QObject *object, const char *member, const QList<QByteArray> &types = {})
{
    if (!object)
        return false;
    const QByteArray signature = QByteArray(member) + '(' + types.join(',') + ')';
    return object->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(signature.constData())) >= 0;
}

// Calls a slot of an object; false when the object or the slot is not there
// (a part that is not built yet).
template <typename... Args>
bool callPart(QObject *object, const char *member, Args... args)
{
    if (!hasMember(object, member, {QByteArray(args.name())...}))
        return false;
    return QMetaObject::invokeMethod(object, member, Qt::DirectConnection, args...);
}

// Deletes an object the hub owns and forgets it.
template <typename T>
void deleteObject(QPointer<T> &object)
{
    delete object.data();
    object = nullptr;
}

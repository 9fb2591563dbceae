#pragma once

#include <QPointer>

// Deletes an object the hub owns and forgets it.
template <typename T>
void deleteObject(QPointer<T> &object)
{
    delete object.data();
    object = nullptr;
}

#pragma once

// What the stand-in service has learned, seen from outside: learn a code
// from the camera picture through its HTTP routes, and count the code's
// samples in its gallery file. Header-only.

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "serviceprocess.h"

// Learns `code` from `times` recognitions of the camera picture; false when
// the service did not recognise or learn one of them.
inline bool learnFromCamera(const ServiceProcess &service, const QString &code, int times)
{
    for (int i = 0; i < times; ++i) {
        const QJsonObject recognised =
            QJsonDocument::fromJson(service.get(QStringLiteral("ai/recognition?top=5")).body).object();
        if (recognised.value(QStringLiteral("code")).toInt() != 1)
            return false;
        const qint64 id = qint64(recognised.value(QStringLiteral("id")).toDouble());
        const QString learn = QStringLiteral("ai/gallery/learn?sku_id=%1&rec_ids=[%2]").arg(code).arg(id);
        if (QJsonDocument::fromJson(service.get(learn).body).object().value(QStringLiteral("code")).toInt() != 1)
            return false;
    }
    return true;
}

// Learned samples of `code` in the gallery file "yalo.db" of the service's
// working folder; -1 when it cannot be read.
inline int gallerySamples(const QString &workingDirectory, const QString &code)
{
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("galleryprobe"));
        db.setDatabaseName(QDir(workingDirectory).filePath(QStringLiteral("yalo.db")));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("select count(*) from sample where sku = ?"));
            query.addBindValue(code);
            if (query.exec() && query.next())
                count = query.value(0).toInt();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("galleryprobe"));
    return count;
}

// Ids of the learned samples of `code` (of every code when empty), in order.
inline QList<qint64> gallerySampleIds(const QString &workingDirectory, const QString &code = QString())
{
    QList<qint64> ids;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("galleryprobe"));
        db.setDatabaseName(QDir(workingDirectory).filePath(QStringLiteral("yalo.db")));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(code.isEmpty() ? QStringLiteral("select id from sample order by id")
                                         : QStringLiteral("select id from sample where sku = ? order by id"));
            if (!code.isEmpty())
                query.addBindValue(code);
            if (query.exec()) {
                while (query.next())
                    ids << query.value(0).toLongLong();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("galleryprobe"));
    return ids;
}

// The recognitions the learned samples of `code` were learned from (0 when
// a sample names none), in the samples' order.
inline QList<qint64> gallerySampleRecognitions(const QString &workingDirectory, const QString &code)
{
    QList<qint64> ids;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("galleryprobe"));
        db.setDatabaseName(QDir(workingDirectory).filePath(QStringLiteral("yalo.db")));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("select rec_id from sample where sku = ? order by id"));
            query.addBindValue(code);
            if (query.exec()) {
                while (query.next())
                    ids << query.value(0).toLongLong();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("galleryprobe"));
    return ids;
}

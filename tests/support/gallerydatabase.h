#pragma once

// The recognition service's database as its export writes it: a whole SQLite
// file with its samples table, holding one sample named `sku`, as bytes (for
// the learned-data archives a device sync carries). Header-only.

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

inline QByteArray galleryDatabase(const QString &sku)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("yalo.db"));
    const QString connection = QStringLiteral("gallery-database-maker");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            query.exec(QStringLiteral("create table sample (id integer primary key, sku text, feature blob)"));
            query.prepare(QStringLiteral("insert into sample (sku, feature) values (?, ?)"));
            query.addBindValue(sku);
            query.addBindValue(QByteArray(16, '\x01'));
            query.exec();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

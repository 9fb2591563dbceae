#pragma once

// A fresh local store in a temporary program folder, handed to the hub for
// the catalogue code. Header-only: only tests that link the front end use it.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <memory>

#include "managerwidget.h"
#include "sqlite.h"

class TempStore
{
public:
    TempStore()
        : previous(QDir::currentPath())
    {
        QDir::setCurrent(dir.path());
        store = std::make_unique<SqLite>();
        ManagerWidget::instance()->setSqLite(store.get());
    }

    ~TempStore()
    {
        ManagerWidget::instance()->setSqLite(nullptr);
        store.reset();
        QSqlDatabase::removeDatabase(QStringLiteral("sqlite"));
        QDir::setCurrent(previous);
    }

    SqLite *operator->() const { return store.get(); }
    SqLite *get() const { return store.get(); }
    QString path() const { return dir.path(); }

    // Creates an empty file (and its folders) inside the program folder.
    void touch(const QString &relativePath) const
    {
        QDir(dir.path()).mkpath(QFileInfo(relativePath).path());
        QFile file(dir.filePath(relativePath));
        file.open(QIODevice::WriteOnly);
    }

private:
    QString previous;
    QTemporaryDir dir;
    std::unique_ptr<SqLite> store;
};

#pragma once

// A fresh local store in a temporary program folder, reached by the code
// below the hub through a stand-in hub of its own (hub()), or handed to the
// real hub by tests of the hub (hubstore.h). Header-only: only tests that
// link the front end use it.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "sqlite.h"
#include "stubhub.h"

class TempStore
{
public:
    // Takes the store and, at the end, nullptr.
    using HandOver = std::function<void(SqLite *)>;

    // The store is the answer of a stand-in hub that is the process's hub
    // while this lives.
    TempStore()
        : TempStore(HandOver())
    {
    }

    // The store goes to `handOver` instead of a stand-in hub.
    explicit TempStore(HandOver handOver)
        : previous(QDir::currentPath())
        , handOver(std::move(handOver))
    {
        QDir::setCurrent(dir.path());
        store = std::make_unique<SqLite>();
        if (this->handOver) {
            this->handOver(store.get());
        } else {
            stub = std::make_unique<StubHub>();
            stub->sqLite = store.get();
        }
    }

    ~TempStore()
    {
        if (handOver)
            handOver(nullptr);
        stub.reset();
        store.reset();
        QSqlDatabase::removeDatabase(QStringLiteral("sqlite"));
        QDir::setCurrent(previous);
    }

    SqLite *operator->() const { return store.get(); }
    SqLite *get() const { return store.get(); }
    // The stand-in hub; nullptr when the store was handed over.
    StubHub *hub() const { return stub.get(); }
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
    HandOver handOver;
    std::unique_ptr<SqLite> store;
    std::unique_ptr<StubHub> stub;
};

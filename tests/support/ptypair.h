#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// Two linked pseudo-terminals made by socat, reachable through two links in a
// folder: what is written to one link can be read from the other, as with a
// null-modem cable between two serial ports. socat ends with the object.
//
//     PtyPair pair(dir.path(), "COMSCALE", "COMSIM");
//     QVERIFY2(pair.isReady(), qPrintable(pair.errorString()));
class PtyPair
{
public:
    // Makes the links firstName and secondName in directory (a temporary
    // folder of its own when directory is empty) and waits until both exist.
    explicit PtyPair(const QString &directory = QString(),
                     const QString &firstName = QStringLiteral("pty-a"),
                     const QString &secondName = QStringLiteral("pty-b"),
                     int timeoutMs = 10000);
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isReady() const;
    QString errorString() const;
    QString directory() const;
    // The links; each leads to one pseudo-terminal device.
    QString firstPath() const;
    QString secondPath() const;

private:
    std::unique_ptr<QTemporaryDir> ownDirectory;
    QString folder;
    QString first;
    QString second;
    QProcess socat;
    bool ready = false;
    QString error;
};

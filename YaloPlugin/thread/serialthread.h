#pragma once

#include <QFuture>
#include <QMetaType>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>

#include "readfailurecounter.h"
#include "serialdata.h"

class SerialPort;

Q_DECLARE_METATYPE(SerialData)

// Reads the scale on its own thread through the serial scale library and
// reports each weight: serialData1 below the recognition weight (or exactly
// 0), serialData2 at or above it. Also mirrors the raw frames to the virtual
// port "\\.\COMYALO", sends tare and zero, and searches for a scale.
//
// The setters are called from the GUI thread while the loop runs; every
// value the loop reads is atomic. The search runs on the global thread pool;
// the object owns it: stopping cancels it and the destructor waits for it.
class SerialThread : public QThread
{
    Q_OBJECT
public:
    SerialThread(QString scaleType, QString port, int baud, QObject *parent = nullptr);
    ~SerialThread() override;   // the owner stops and waits for the thread first

    void restart();   // does nothing while a search has the port
    double recWeight() const { return recognitionWeight; }   // kilograms
    int decimalType() const { return decimalPlaces; }
    int peel();
    int zero();
    void setVirtualPort(bool on);
    int getSerialType(QString name);
    // The maker index of a stored scale type: a short name ("DJ") or an item
    // of the maker list in any interface language; -1 when none.
    static int makerIndex(const QString &name);
    static QStringList scaleTypeList(int language);
    // The grams of `ai_set` `rec_weight` as stored: an empty key (never set)
    // means 20 g; a cleared field is stored as "0" and means 0 g.
    static double recWeightGrams(const QString &stored) { return stored.isEmpty() ? 20.0 : stored.toDouble(); }
    bool tryConnect(int type, int baud, QString port);
    void autoConnect(int typeCount);
    // Ends with serialConnectSuccess or serialAutoConnectFailed; a second
    // start while a search runs is that search.
    void startAutoConnect(int typeCount);
    // The running search stops at its next step and reports failure.
    void cancelAutoConnect();
    bool isAutoConnecting() const;
    // A weight cut (towards zero) to the decimal type's places.
    QString formatWeight(double weight) const;
    QString version() const;

    QString portName() const;
    int baudRate() const { return baud; }
    int scaleType() const { return type; }

public slots:
    // Virtual, as the hub's calls are, so that a test can stand in for the reader.
    virtual void setRunRet(int runRet);
    virtual void setPresetTare(double kilograms) { presetTare = kilograms; }
    virtual void setDecimalType(int type) { decimalPlaces = type; }
    virtual void setRecWeight(double grams) { recognitionWeight = grams / 1000.0; }

signals:
    void serialData1(const SerialData &data);   // below the recognition weight, or 0
    void serialData2(const SerialData &data);   // at or above it
    void serialConn(bool succ);                 // first result of a read loop
    void serialConnectSuccess(int type, int baud, QString port);
    void serialAutoConnectFailed();
    void serialError();                         // readings keep failing
    // The read loop tried to open the mirror port "\\.\COMYALO" it was asked for.
    void virtualPortOpened(bool opened);

protected:
    void run() override;

private:
    bool openScale(const QString &name, int baudRate, int maker);
    bool findScale(int typeCount, int &maker, int &baudRate, QString &name);
    void setPortName(const QString &name);

    SerialPort *serialPort = nullptr;   // owned
    QString typeName;                   // "DJ" when none was given
    mutable QMutex nameMutex;           // the search (pool thread) changes the port
    QString port;
    std::atomic_int baud{9600};
    std::atomic_int decimalPlaces{3};
    std::atomic<double> recognitionWeight{0};   // kilograms
    std::atomic_bool openFlag{false};           // the port is open; cleared to end the loop
    std::atomic_bool stopFlag{false};           // do not open until set running again
    std::atomic_int type{-1};                   // maker index; -1: from typeName
    std::atomic_bool virtualWanted{false};
    std::atomic_int virtualAsks{0};             // setVirtualPort calls; the loop carries out each
    ReadFailureCounter failures;                // only touched by the loop
    std::atomic<double> presetTare{0};          // kilograms
    QFuture<void> search;                       // the pool's search; GUI thread only
    QMutex searchMutex;                         // a cancel and a found scale's start exclude each other
    std::atomic_bool searchCancelled{false};
    std::atomic_bool searchReported{false};     // the search has emitted its outcome
};

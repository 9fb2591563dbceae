#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>
#include <functional>
#include <memory>
#include <vector>

#include "goodslabeldata.h"
#include "labelprint.h"
#include "priceinfo.h"
#include "sendinputblock.h"
#include "serialdata.h"

class QSharedMemory;
class QSystemSemaphore;
class QTcpSocket;
class YaloLabelPrinter;
class JsonFrameReader;

// How a pick goes to the POS (`g_outputType`).
enum OutputType : int {
    StringOutput = 0,     // keyboard-input program, typed as one string
    KeyboardOutput = 1,   // keyboard-input program, key by key
    TcpOutput = 2,        // JSON to the POS's TCP client
    UdpOutput = 3         // JSON datagram to the POS
};

// What starts recognitions (`g_triggerMode`).
enum TriggerMode : int {
    WeightTrigger = 0,    // the scale weight
    TcpTrigger = 1,       // messages of the POS over TCP
    UdpTrigger = 2        // the same messages as datagrams
};

// The front end's one hand-off towards the POS: the keyboard-input program
// (through the block "YaloSendInputMemory" and the semaphore "YaloSemaphore"),
// the POS network link (TCP and UDP on port 63036, replies to 36063), and the
// label of each pick. Created by the hub, GUI thread only.
class YaloSendInput : public QObject
{
    Q_OBJECT
public:
    // The products of `pr` that a condition selects (bound values in binds).
    using ProductLoader = std::function<QList<GoodsLabelData>(const QString &where, const QVariantList &binds)>;
    // Reads label templates from the store: `where` selects template rows.
    using TemplateLoader = std::function<QList<LabelPrint>(const QString &where, const QVariantList &binds)>;
    // The recognition weight of the scale reader, kilograms.
    using RecognitionWeight = std::function<double()>;
    // The recognition weight while no scale reader tells it: 20 g.
    static constexpr double defaultRecognitionWeight = 0.02;

    explicit YaloSendInput(QObject *parent = nullptr);
    ~YaloSendInput() override;

    // ---- keyboard-input program ----
    // True once the keyboard-input program has taken the text. False when the
    // text does not fit the block, no program runs to take it, or the
    // program does not take it (nor the text before it) in time: then
    // nothing stays in the block to be typed later; each is logged, and
    // `reason` gets what the clerk is told. Waits for the program on the
    // calling thread, a moment at most.
    bool sendText(const QString &text, QString *reason = nullptr);
    // Called once a hand-off ended: `taken` as sendText returns, `reason`
    // what the clerk is told when it was not.
    using TextDone = std::function<void(bool taken, const QString &reason)>;
    // As sendText, without holding the calling thread: the program is
    // watched on a timer and `done` is called when it took the text or did
    // not in time (at once when the text cannot go at all). One hand-off at
    // a time: a text while another waits is refused as not taken, unless
    // the window that one is for (its `owner`) has gone: then it waits its
    // turn. Nothing is called once `context` is gone.
    void sendTextLater(const QString &text, QObject *context, TextDone done, QObject *owner = nullptr);
    // True while a text of sendTextLater waits to be taken.
    bool isHandingOver() const { return handOff != nullptr; }
    // True when the block could be used at all.
    bool isBlockAttached() const;
    // How long a text may wait for the program to take it before the
    // hand-off counts as failed and the text is taken back: 1500 ms.
    void setHandOffWait(int ms) { handOffWaitMs = ms; }

    // ---- POS network link ----
    void CreateTcpServer();
    void ReleaseTcpServer();
    void CreateUdpSocket();
    void ReleaseUdpSocket();
    // Opens and closes the listeners for the process-wide trigger mode and
    // output type and the stored `posLinkLan`, as the construction does:
    // after the settings page changed them and after a rebuild of the hub.
    void ChangeTriggerMode();
    void ReciveNetworkData(const QByteArray &bytes);
    void networkWeight(double weight, bool stable);
    // False when the code did not leave for the POS; `reason` then gets what
    // the clerk is told. With `posLinkLan` 1 the POS is on another machine:
    // the datagram goes to the POS the link last heard from (a message over
    // UDP or TCP, or its TCP client), and with none heard from it goes
    // nowhere, since nothing at 127.0.0.1 would take it.
    bool sendTcpCode(const QString &code, QString *reason = nullptr);
    bool sendUdpCode(const QString &code, QString *reason = nullptr);
    bool isTcpListening() const { return tcpServer.isListening(); }
    bool isTcpClientConnected() const { return tcpClient && tcpClient->state() == QAbstractSocket::ConnectedState; }
    bool isUdpBound() const { return udpSocket.state() == QAbstractSocket::BoundState; }
    quint16 tcpPort() const { return tcpServer.serverPort(); }
    quint16 udpPort() const { return udpSocket.localPort(); }

    // The link's ports: YALO_POS_PORT (63036) and YALO_POS_REPLY_PORT (36063),
    // read once. The listeners take loopback unless `system_set`
    // `posLinkLan` is 1.
    static quint16 listenPort();
    static quint16 replyPort();

    // The reply text for a picked code; sjc is the last "AiRecognition" sjc.
    static QByteArray replyBytes(const QString &code, qint64 sjc);

    // ---- label of a pick ----
    // Hands a pick to the POS by the output type (side panel) and prints its
    // label (double print, scale front end). Returns 1 when done, 0 when the
    // label or, on the side panel alone, the hand-off failed. A hand-off that
    // failed leaves its reason in `handOffError`, else that is emptied.
    int outputProduct(PriceInfo &pick, QString code, int labelType, QString *handOffError = nullptr);
    // As outputProduct, with the keyboard-input hand-off through
    // sendTextLater: `done` gets the result and the hand-off's error once
    // the hand-off ended (at once for the other ways). The hand-off and the
    // label of a pick the POS took do not depend on `context`: when it has
    // gone meanwhile (a window rebuilt), `orphaned` gets the result instead,
    // when given.
    using OutputDone = std::function<void(int result, const QString &handOffError)>;
    void outputProductLater(const PriceInfo &pick, const QString &code, QObject *context, OutputDone done,
                            OutputDone orphaned = {});
    bool hasLabelTemplateType0() const { return labelTemplateType0.id != -1; }
    bool hasLabelTemplateType2() const { return labelTemplateType2.id != -1; }
    void clearLabelTemplateType0() { labelTemplateType0.id = -1; }
    void clearLabelTemplateType2() { labelTemplateType2.id = -1; }
    // The cached applied template of label type 0 or 2 (id -1 when none).
    LabelPrint labelTemplateOfType(int type) const { return type == 2 ? labelTemplateType2 : labelTemplateType0; }
    LabelPrint loadLabelTemplate(int id);
    // False, leaving the label untouched, when the product is not in `pr`.
    bool fillLabel(QString code, PriceInfo &pick, LabelPrint &label);
    int printLabel(LabelPrint label);

    // The printer labels go to; the hub's when none is set.
    void setLabelPrinter(YaloLabelPrinter *printer) { labelPrinter = printer; }
    // Where a label finds its product; the hub hands in the catalogue's
    // reader. Without one no product is found and no label is printed.
    void setProductLoader(ProductLoader loader) { productLoader = std::move(loader); }
    // Where a label finds a template by its id (a price group's template);
    // the hub hands in the label templates' reader. Without one no template
    // is found.
    void setTemplateLoader(TemplateLoader loader) { templateLoader = std::move(loader); }
    // Where a weight from the POS finds the recognition weight; the hub
    // hands in its scale reader's. Without one the default holds.
    void setRecognitionWeight(RecognitionWeight weight) { recognitionWeight = std::move(weight); }
    // The clock of the date fields; the system clock when none is set.
    void setClock(std::function<QDateTime()> now) { clock = std::move(now); }

public slots:
    // Virtual, as the hub's calls are, so that a test can stand in for the link.
    virtual void sendQuitCommand();
    virtual void setOutputDelay(int ms);
    void setLabelTemplateType0(LabelPrint label) { labelTemplateType0 = label; }
    void setLabelTemplateType2(LabelPrint label) { labelTemplateType2 = label; }

signals:
    void RecSig(int topMode = -1);
    void serialData1(const SerialData &data);   // below the recognition weight
    void serialData2(const SerialData &data);   // at or above it

private:
    struct HandOff;   // a text of sendTextLater on its way
    // True when the keyboard-input program runs; otherwise asks the hub to
    // start it and answers false.
    bool startProgramIfNeeded();
    // Writes one command; the semaphore is released only when the program
    // runs to take it. A command before it that was not taken is logged.
    // With needProgram, a command the running program has not taken yet is
    // not written over: false, and `busy` set.
    bool writeCommand(const std::function<void(SendInputBlock &)> &fill, bool needProgram, bool *busy = nullptr,
                      int waitMs = -1);
    // The text written, or false with `reason` set.
    bool writeText(const QByteArray &bytes, const QString &text, QString *reason, int waitMs);
    // Where the text just written stands: 1 taken, 0 not taken (taken
    // back once `expired`), -1 still waiting.
    int textState(bool expired);
    // The label printed with a pick the POS took in the double print.
    int labelAfterHandOff(PriceInfo &pick, const QString &code);
    // Starts a hand-off of sendTextLater.
    void beginHandOff(std::unique_ptr<HandOff> next);
    // One step of the hand-off of sendTextLater, on its timer.
    void stepHandOff();
    void endHandOff(bool taken, const QString &reason);
    // False, logged and with `reason` set, when the text cannot go at all.
    bool textFits(const QByteArray &bytes, const QString &text, QString *reason);
    bool waitForProgram(int timeoutMs);
    void reportUntaken(const SendInputBlock &block);
    bool releaseSemaphore();

    void applyListeners(int triggerMode);
    // One message from `from` (null when not known); a POS message makes
    // its sender the POS that replies go to on the LAN.
    void takeMessage(const QByteArray &bytes, const QHostAddress &from);
    void heardFrom(const QHostAddress &address);
    void takeTcpConnection();
    void readTcpClient();
    void readDatagrams();
    QDateTime now() const;

    QSharedMemory *sharedMemory = nullptr;
    bool blockAttached = false;
    bool commandPending = false;   // a command of ours not yet seen taken
    qint32 lastCommand = Idle;
    std::unique_ptr<QSystemSemaphore> semaphore;
    std::unique_ptr<HandOff> handOff;   // the text of sendTextLater under way
    std::vector<std::unique_ptr<HandOff>> queuedHandOffs;   // waiting behind one whose window has gone
    QTimer *handOffTimer = nullptr;     // child: watches the program for it
    int deferredDelay = -1;             // a delay set while a text waits; written once it ended
    int handOffWaitMs = 1500;

    QTcpServer tcpServer;
    QPointer<QTcpSocket> tcpClient;
    std::unique_ptr<JsonFrameReader> tcpFrames;
    QUdpSocket udpSocket;
    QHostAddress tcpAddress;   // what each listener was opened on
    QHostAddress udpAddress;
    QHostAddress posAddress;   // where the POS spoke from last; forgotten with the listeners
    int triggerMode = 0;
    QHash<QString, qint64> sjcHash;

    LabelPrint labelTemplateType0;
    LabelPrint labelTemplateType2;
    YaloLabelPrinter *labelPrinter = nullptr;
    std::function<QDateTime()> clock;
    ProductLoader productLoader;
    TemplateLoader templateLoader;
    RecognitionWeight recognitionWeight;
};

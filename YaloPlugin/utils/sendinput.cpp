#include "sendinput.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QSharedMemory>
#include <QSystemSemaphore>
#include <QTcpSocket>
#include <QThread>
#include <cstring>

#include "barcodeoutput.h"
#include "focuspoint.h"
#include "jsonframereader.h"
#include "hubinterface.h"

namespace {

// How long a command may wait for the program to take the one before it,
// and for a restarted program to come up.
constexpr int takeWaitMs = 500;

// Holds the block's lock for a scope.
class BlockLock
{
public:
    explicit BlockLock(QSharedMemory *memory)
        : memory(memory), locked(memory->lock())
    {
    }
    ~BlockLock()
    {
        if (locked)
            memory->unlock();
    }
    bool isLocked() const { return locked; }

private:
    QSharedMemory *memory;
    bool locked;
};

} // namespace

// A text of sendTextLater on its way: waiting for a program that was just
// started, for the program to take the command before, then for the text.
struct YaloSendInput::HandOff
{
    enum Stage { Starting, Writing, Waiting };
    QByteArray bytes;
    QString text;
    QPointer<QObject> context;
    TextDone done;
    bool owned = false;        // given for a window (owner)
    QPointer<QObject> owner;   // that window; null once it has gone
    Stage stage = Writing;
    QDeadlineTimer deadline;
};

YaloSendInput::YaloSendInput(QObject *parent)
    : QObject(parent)
    , tcpFrames(std::make_unique<JsonFrameReader>())
{
    qRegisterMetaType<SerialData>("SerialData");
    labelTemplateType0.id = -1;
    labelTemplateType2.id = -1;

    sharedMemory = new QSharedMemory(this);
    sharedMemory->setKey(SendInputLink::memoryKey());
    blockAttached = SendInputLink::attachBlock(*sharedMemory);
    if (blockAttached) {
        BlockLock lock(sharedMemory);
        static_cast<SendInputBlock *>(sharedMemory->data())->command = Idle;
    } else {
        qWarning() << "keyboard-input block not available:" << sharedMemory->errorString();
    }
    semaphore = std::make_unique<QSystemSemaphore>(SendInputLink::semaphoreKey(), 0, QSystemSemaphore::Open);

    triggerMode = g_triggerMode;
    applyListeners(triggerMode);
}

YaloSendInput::~YaloSendInput()
{
    if (tcpClient)
        tcpClient->abort();
    delete tcpClient.data();
}

bool YaloSendInput::isBlockAttached() const
{
    return blockAttached;
}

bool YaloSendInput::startProgramIfNeeded()
{
    {
        BlockLock lock(sharedMemory);
        if (SendInputLink::isProgramRunning())
            return true;
    }
    qWarning() << "keyboard-input program not running; starting it";
    if (HubInterface *hub = HubInterface::instance())
        hub->startSendInput();
    return false;
}

bool YaloSendInput::sendText(const QString &text, QString *reason)
{
    const QByteArray bytes = text.toUtf8();
    if (!textFits(bytes, text, reason))
        return false;
    if (!startProgramIfNeeded())
        waitForProgram(takeWaitMs);
    if (!writeText(bytes, text, reason, takeWaitMs))
        return false;
    // Handed over only once the program has taken it; a text it does not
    // take in time is taken back, so that it is never typed late.
    const QDeadlineTimer deadline(handOffWaitMs);
    for (;;) {
        const int state = textState(deadline.hasExpired());
        if (state >= 0) {
            if (state == 0 && reason)
                *reason = tr("键盘输入程序未响应，商品未输出");
            return state == 1;
        }
        QThread::msleep(2);
    }
}

bool YaloSendInput::textFits(const QByteArray &bytes, const QString &text, QString *reason)
{
    if (bytes.size() > SendInputLink::maxTextBytes) {
        qWarning().noquote() << QStringLiteral("text of %1 bytes does not fit the keyboard-input block, not sent: %2")
                                    .arg(bytes.size())
                                    .arg(text);
        if (reason)
            *reason = tr("条码过长，商品未输出");
        return false;
    }
    if (!blockAttached) {
        qWarning().noquote() << "keyboard-input block not available, text not sent:" << text;
        if (reason)
            *reason = tr("键盘输入程序不可用，商品未输出");
        return false;
    }
    return true;
}

bool YaloSendInput::writeText(const QByteArray &bytes, const QString &text, QString *reason, int waitMs)
{
    bool busy = false;
    const bool written = writeCommand(
        [&](SendInputBlock &block) {
            block.command = TypeText;
            block.x = g_focusX;
            block.y = g_focusY;
            block.keyboardOutput = g_outputType != StringOutput ? 1 : 0;
            std::memset(block.text, 0, sizeof block.text);
            std::memcpy(block.text, bytes.constData(), static_cast<std::size_t>(bytes.size()));
        },
        true, &busy, waitMs);
    if (written)
        return true;
    if (busy) {
        // The text before it is still not taken: it is never written over.
        qWarning().noquote() << "keyboard-input program has not taken the text before, text not handed over:"
                             << text;
        if (reason)
            *reason = tr("键盘输入程序未响应，商品未输出");
    } else {
        qWarning().noquote() << "keyboard-input program not running, text not handed over:" << text;
        if (reason)
            *reason = tr("键盘输入程序未运行，商品未输出");
    }
    return false;
}

int YaloSendInput::textState(bool expired)
{
    BlockLock lock(sharedMemory);
    if (!lock.isLocked()) {
        qWarning() << "keyboard-input block cannot be locked:" << sharedMemory->errorString();
        return 0;
    }
    auto *block = static_cast<SendInputBlock *>(sharedMemory->data());
    if (block->command == Done) {
        commandPending = false;
        return 1;
    }
    if (block->command != TypeText) {
        // Cleared by a program that started meanwhile: not typed.
        commandPending = false;
        return 0;
    }
    if (!expired)
        return -1;
    reportUntaken(*block);
    block->command = Idle;
    lastCommand = Idle;
    commandPending = false;
    return 0;
}

void YaloSendInput::sendTextLater(const QString &text, QObject *context, TextDone done, QObject *owner)
{
    const QByteArray bytes = text.toUtf8();
    QString reason;
    if (!textFits(bytes, text, &reason)) {
        done(false, reason);
        return;
    }
    auto next = std::make_unique<HandOff>();
    next->bytes = bytes;
    next->text = text;
    next->context = context;
    next->done = std::move(done);
    next->owned = owner != nullptr;
    next->owner = owner;
    if (handOff) {
        // The text of a window that has gone (rebuilt meanwhile) is no
        // reason to refuse another window's: that one waits its turn.
        if (handOff->owned && !handOff->owner) {
            qDebug().noquote() << "text waits for the hand-off of a closed window:" << text;
            queuedHandOffs.push_back(std::move(next));
            return;
        }
        // The text before it still waits: it is never written over.
        qWarning().noquote() << "keyboard-input program has not taken the text before, text not handed over:"
                             << text;
        next->done(false, tr("键盘输入程序未响应，商品未输出"));
        return;
    }
    beginHandOff(std::move(next));
}

void YaloSendInput::beginHandOff(std::unique_ptr<HandOff> next)
{
    handOff = std::move(next);
    handOff->stage = HandOff::Writing;
    if (!startProgramIfNeeded())
        handOff->stage = HandOff::Starting;
    handOff->deadline = QDeadlineTimer(takeWaitMs);
    if (!handOffTimer) {
        handOffTimer = new QTimer(this);
        handOffTimer->setInterval(2);
        connect(handOffTimer, &QTimer::timeout, this, &YaloSendInput::stepHandOff);
    }
    stepHandOff();
    if (handOff)
        handOffTimer->start();
}

void YaloSendInput::stepHandOff()
{
    if (!handOff)
        return;
    if (handOff->stage == HandOff::Starting) {
        bool running = false;
        {
            BlockLock lock(sharedMemory);
            running = SendInputLink::isProgramRunning();
        }
        if (!running && !handOff->deadline.hasExpired())
            return;
        handOff->stage = HandOff::Writing;
        handOff->deadline = QDeadlineTimer(takeWaitMs);
    }
    if (handOff->stage == HandOff::Writing) {
        // A command before it (a delay) is given its moment to be taken.
        if (!handOff->deadline.hasExpired()) {
            BlockLock lock(sharedMemory);
            const auto *block = static_cast<const SendInputBlock *>(sharedMemory->data());
            if (lock.isLocked() && commandPending && block->command != Done && SendInputLink::isProgramRunning())
                return;
        }
        QString reason;
        if (!writeText(handOff->bytes, handOff->text, &reason, 0)) {
            endHandOff(false, reason);
            return;
        }
        handOff->stage = HandOff::Waiting;
        handOff->deadline = QDeadlineTimer(handOffWaitMs);
    }
    const int state = textState(handOff->deadline.hasExpired());
    if (state >= 0)
        endHandOff(state == 1, state == 1 ? QString() : tr("键盘输入程序未响应，商品未输出"));
}

void YaloSendInput::endHandOff(bool taken, const QString &reason)
{
    if (handOffTimer)
        handOffTimer->stop();
    const std::unique_ptr<HandOff> ended = std::move(handOff);
    // The delay set meanwhile goes now that the block is free again.
    if (deferredDelay >= 0) {
        const int ms = deferredDelay;
        deferredDelay = -1;
        setOutputDelay(ms);
    }
    if (ended->context)
        ended->done(taken, reason);
    // A text that waited behind it goes now, unless one began meanwhile.
    if (!handOff && !queuedHandOffs.empty()) {
        std::unique_ptr<HandOff> next = std::move(queuedHandOffs.front());
        queuedHandOffs.erase(queuedHandOffs.begin());
        beginHandOff(std::move(next));
    }
}

void YaloSendInput::sendQuitCommand()
{
    writeCommand([](SendInputBlock &block) { block.command = Quit; }, false);
}

void YaloSendInput::setOutputDelay(int ms)
{
    // A text in the block stays there until it is taken or taken back: a
    // command written over it would make the hand-off's result another
    // command's. The delay follows the text.
    if (handOff && handOff->stage == HandOff::Waiting) {
        qDebug() << "output delay" << ms << "written once the text under way is handed over";
        deferredDelay = ms;
        return;
    }
    // Written even while no program runs: a program that starts takes it.
    writeCommand(
        [ms](SendInputBlock &block) {
            block.command = SetOutputDelay;
            block.x = ms;
        },
        false);
}

bool YaloSendInput::waitForProgram(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        {
            BlockLock lock(sharedMemory);
            if (SendInputLink::isProgramRunning())
                return true;
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
}

bool YaloSendInput::writeCommand(const std::function<void(SendInputBlock &)> &fill, bool needProgram, bool *busy,
                                 int waitMs)
{
    if (!blockAttached)
        return false;
    const QDeadlineTimer deadline(waitMs < 0 ? takeWaitMs : waitMs);
    for (;;) {
        if (!sharedMemory->lock()) {
            qWarning() << "keyboard-input block cannot be locked:" << sharedMemory->errorString();
            return false;
        }
        auto *block = static_cast<SendInputBlock *>(sharedMemory->data());
        const bool running = SendInputLink::isProgramRunning();
        const bool taken = !commandPending || block->command == Done;
        if (!taken && running && !deadline.hasExpired()) {
            // Taken within a moment unless the program is busy or hung.
            sharedMemory->unlock();
            QThread::msleep(1);
            continue;
        }
        if (!taken)
            reportUntaken(*block);
        if (needProgram && !taken && running) {
            // A running program that has not taken the command before is
            // hung or busy: what it has not taken is not written over.
            sharedMemory->unlock();
            if (busy)
                *busy = true;
            return false;
        }
        if (needProgram && !running) {
            sharedMemory->unlock();
            return false;
        }

        SendInputBlock copy;
        std::memcpy(&copy, block, sizeof copy);
        fill(copy);
        std::memcpy(block, &copy, sizeof copy);
        lastCommand = copy.command;
        // A delay written while no program runs is taken by the next one to
        // start; anything else is only waited for while a program runs.
        commandPending = running || copy.command == SetOutputDelay;
        sharedMemory->unlock();
        // No count without a program: it would make a later program read
        // the block again.
        return running ? releaseSemaphore() : true;
    }
}

void YaloSendInput::reportUntaken(const SendInputBlock &block)
{
    if (lastCommand == TypeText) {
        char text[sizeof block.text];
        std::memcpy(text, block.text, sizeof text);
        text[sizeof text - 1] = '\0';
        qWarning().noquote() << "keyboard-input program did not take the text:" << QString::fromUtf8(text);
    } else {
        qWarning() << "keyboard-input program did not take command" << block.command;
    }
}

bool YaloSendInput::releaseSemaphore()
{
    if (semaphore->release())
        return true;
    qWarning() << "keyboard-input semaphore:" << semaphore->errorString();
    return false;
}

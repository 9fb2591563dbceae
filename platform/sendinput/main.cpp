// The keyboard-input program: takes the commands the front end writes into
// the block "YaloSendInputMemory", one per count of "YaloSemaphore", types
// the texts and marks every command taken.

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLockFile>
#include <QSharedMemory>
#include <QSystemSemaphore>

#include <cstring>

#include "keyboardtyper.h"
#include "sendinputblock.h"

namespace {

QString logPath()
{
    const QString configured = qEnvironmentVariable("YALO_SENDINPUT_LOG");
    return configured.isEmpty() ? QDir::current().filePath(QStringLiteral("sendinput.log")) : configured;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);

    QSharedMemory memory(SendInputLink::memoryKey());
    if (!SendInputLink::attachBlock(memory)) {
        qWarning() << "sendinput: no command block:" << memory.errorString();
        return 1;
    }
    QSystemSemaphore semaphore(SendInputLink::semaphoreKey(), 0, QSystemSemaphore::Open);

    // The lock says "running"; it is taken under the block's lock so that the
    // front end sees either no program or one that has cleared old commands.
    QLockFile running(SendInputLink::lockFilePath());
    running.setStaleLockTime(0);
    int delayMs = 20;
    {
        if (!memory.lock())
            return 1;
        if (!running.tryLock(0)) {
            memory.unlock();
            qWarning() << "sendinput: already running";
            return 0;
        }
        auto *block = static_cast<SendInputBlock *>(memory.data());
        if (block->command == SetOutputDelay) {
            // Written while no program ran: still wanted.
            delayMs = block->x;
            block->command = Done;
        } else if (block->command == TypeText || block->command == Quit) {
            // Meant for an earlier program: never typed late. Left not done,
            // so the front end knows it was not taken.
            block->command = Idle;
        }
        memory.unlock();
    }

    KeyboardTyper typer(logPath());
    for (;;) {
        if (!semaphore.acquire()) {
            qWarning() << "sendinput: semaphore:" << semaphore.errorString();
            return 1;
        }
        SendInputBlock taken;
        if (!memory.lock())
            return 1;
        auto *block = static_cast<SendInputBlock *>(memory.data());
        std::memcpy(&taken, block, sizeof taken);
        const bool pending = taken.command == TypeText || taken.command == Quit || taken.command == SetOutputDelay;
        // A count without a new command (left by an earlier program) does nothing.
        if (pending)
            block->command = Done;
        memory.unlock();
        if (!pending)
            continue;

        switch (taken.command) {
        case TypeText:
            taken.text[sizeof taken.text - 1] = '\0';
            typer.type(QString::fromUtf8(taken.text), taken.x, taken.y, taken.keyboardOutput != 0, delayMs);
            break;
        case SetOutputDelay:
            delayMs = qBound(0, taken.x, 10000);
            typer.logDelay(delayMs);
            break;
        case Quit:
            typer.logQuit();
            return 0;
        default:
            break;
        }
    }
}

#pragma once

#include <QString>
#include <QtGlobal>

class QSharedMemory;

// The command word of the block.
enum SendInputCommand : qint32 {
    Idle = -1,            // nothing pending (written once by the front end)
    TypeText = 0,         // type `text` at the focus point
    Done = 1,             // the program has taken the last command
    Quit = 2,             // the program ends
    SetOutputDelay = 3    // the second word is the delay in milliseconds
};

// The shared-memory segment "YaloSendInputMemory": 116 bytes, little-endian,
// no padding. For SetOutputDelay the word `x` holds the delay.
#pragma pack(push, 1)
struct SendInputBlock
{
    qint32 command;
    qint32 x;
    qint32 y;
    quint8 keyboardOutput;
    char text[103];       // UTF-8, ended by a zero byte
};
#pragma pack(pop)

static_assert(sizeof(SendInputBlock) == 116, "the block is 116 bytes");
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the block is read as little-endian words");

namespace SendInputLink {

constexpr int blockSize = 116;
constexpr int maxTextBytes = 102;   // plus the terminating zero byte

// "YaloSendInputMemory" and "YaloSemaphore"; the environment variable
// YALO_SENDINPUT_KEY_SUFFIX (read once) is appended to both for tests.
QString memoryKey();
QString semaphoreKey();

// The lock file the program holds while it runs; a crashed program's lock
// is recognised as stale by its pid.
QString lockFilePath();

// True while a keyboard-input program holds the lock file. Call it with the
// block locked, so that it cannot change between the check and a write.
bool isProgramRunning();

// Attaches to the segment, or creates it when none exists; a segment of
// another program found at the block's key is left alone and the block gets
// another key. False when nothing works; the block must not be touched then.
bool attachBlock(QSharedMemory &memory);

} // namespace SendInputLink

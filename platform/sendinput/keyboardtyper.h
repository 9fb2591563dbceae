#pragma once

#include <QFile>
#include <QString>

// Types a text into the window under a screen point: with XTest when an X
// display can be opened, otherwise appends each command to a log file (the
// program's record of what it would have typed).
class KeyboardTyper
{
public:
    explicit KeyboardTyper(const QString &logPath);
    ~KeyboardTyper();
    KeyboardTyper(const KeyboardTyper &) = delete;
    KeyboardTyper &operator=(const KeyboardTyper &) = delete;

    bool hasDisplay() const { return display != nullptr; }

    // keyboardOutput 0: the text as one string; otherwise key by key with
    // delayMs between the keys.
    void type(const QString &text, int x, int y, bool keyboardOutput, int delayMs);
    void logDelay(int delayMs);
    void logQuit();

    // One log line's text form: backslash, CR and LF escaped.
    static QString escaped(const QString &text);

private:
    void appendLine(const QString &line);
#ifdef YALO_HAVE_XTEST
    void typeWithXTest(const QString &text, int x, int y, int delayMs);
    void typeCharacter(uint codePoint);
#endif

    QFile log;
    void *display = nullptr;   // Display* of Xlib
};

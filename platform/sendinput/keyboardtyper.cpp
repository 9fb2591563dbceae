#include "keyboardtyper.h"

#include <QThread>

#ifdef YALO_HAVE_XTEST
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#endif

KeyboardTyper::KeyboardTyper(const QString &logPath)
    : log(logPath)
{
#ifdef YALO_HAVE_XTEST
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        Display *x = XOpenDisplay(nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        if (x && XTestQueryExtension(x, &event, &error, &major, &minor))
            display = x;
        else if (x)
            XCloseDisplay(x);
    }
#endif
}

KeyboardTyper::~KeyboardTyper()
{
#ifdef YALO_HAVE_XTEST
    if (display)
        XCloseDisplay(static_cast<Display *>(display));
#endif
}

QString KeyboardTyper::escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else
            out += c;
    }
    return out;
}

void KeyboardTyper::appendLine(const QString &line)
{
    if (!log.isOpen() && !log.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    log.write(line.toUtf8() + '\n');
    log.flush();
}

void KeyboardTyper::type(const QString &text, int x, int y, bool keyboardOutput, int delayMs)
{
#ifdef YALO_HAVE_XTEST
    if (display) {
        // A string output goes out as fast as the server takes it.
        typeWithXTest(text, x, y, keyboardOutput ? delayMs : 0);
        return;
    }
#endif
    appendLine(QStringLiteral("text %1 %2 %3 %4").arg(x).arg(y).arg(keyboardOutput ? 1 : 0).arg(escaped(text)));
}

void KeyboardTyper::logDelay(int delayMs)
{
    if (!display)
        appendLine(QStringLiteral("delay %1").arg(delayMs));
}

void KeyboardTyper::logQuit()
{
    if (!display)
        appendLine(QStringLiteral("quit"));
}

#ifdef YALO_HAVE_XTEST
void KeyboardTyper::typeWithXTest(const QString &text, int x, int y, int delayMs)
{
    Display *x11 = static_cast<Display *>(display);
    // A click on the focus point puts the POS input field in focus.
    if (x > 0 || y > 0) {
        XTestFakeMotionEvent(x11, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(x11, 1, True, CurrentTime);
        XTestFakeButtonEvent(x11, 1, False, CurrentTime);
        XFlush(x11);
    }
    for (const uint codePoint : text.toUcs4()) {
        typeCharacter(codePoint);
        XFlush(x11);
        if (delayMs > 0)
            QThread::msleep(static_cast<unsigned long>(delayMs));
    }
    XSync(x11, False);
}

void KeyboardTyper::typeCharacter(uint codePoint)
{
    Display *x11 = static_cast<Display *>(display);
    KeySym symbol = NoSymbol;
    if (codePoint == '\r' || codePoint == '\n')
        symbol = XK_Return;
    else if (codePoint == '\t')
        symbol = XK_Tab;
    else if (codePoint < 0x100)
        symbol = codePoint;   // Latin-1 key symbols are their code points
    else
        symbol = 0x01000000 | codePoint;

    KeyCode code = XKeysymToKeycode(x11, symbol);
    bool remapped = false;
    int minCode = 0, maxCode = 0;
    if (code == 0) {
        // No key carries the symbol: lend it the highest key code for a moment.
        XDisplayKeycodes(x11, &minCode, &maxCode);
        code = static_cast<KeyCode>(maxCode);
        KeySym pair[2] = {symbol, symbol};
        XChangeKeyboardMapping(x11, code, 2, pair, 1);
        XSync(x11, False);
        remapped = true;
    }
    // Upper-case letters and shifted symbols sit on the second level.
    const bool shifted = !remapped && XkbKeycodeToKeysym(x11, code, 0, 0) != symbol
                         && XkbKeycodeToKeysym(x11, code, 0, 1) == symbol;
    const KeyCode shift = XKeysymToKeycode(x11, XK_Shift_L);
    if (shifted)
        XTestFakeKeyEvent(x11, shift, True, CurrentTime);
    XTestFakeKeyEvent(x11, code, True, CurrentTime);
    XTestFakeKeyEvent(x11, code, False, CurrentTime);
    if (shifted)
        XTestFakeKeyEvent(x11, shift, False, CurrentTime);
    if (remapped) {
        XSync(x11, False);
        KeySym none[2] = {NoSymbol, NoSymbol};
        XChangeKeyboardMapping(x11, code, 2, none, 1);
        XSync(x11, False);
    }
}
#endif

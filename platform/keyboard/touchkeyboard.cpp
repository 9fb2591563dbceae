#include "touchkeyboard.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace {

// Debian's on-screen keyboard, started where Windows starts TabTip.
class OnboardKeyboard : public TouchKeyboard
{
public:
    bool open() override
    {
        // A program drawn offscreen has no screen for a keyboard to appear on.
        const QString platform = QGuiApplication::platformName();
        if (platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland")))
            return false;
        if (isRunning())
            return true;
        const QString program = QStandardPaths::findExecutable(QStringLiteral("onboard"));
        if (program.isEmpty())
            return false;
        qint64 started = 0;
        if (!QProcess::startDetached(program, {}, QString(), &started))
            return false;
        pid = started;
        path = program;
        return true;
    }

private:
    // The keyboard this layer started is still there: its process lives and
    // still runs that program (a pid can be reused once it has gone).
    bool isRunning() const
    {
        if (pid <= 0)
            return false;
        QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        // The state follows the parenthesised command name: Z is a process
        // that has ended but was not yet reaped.
        const QByteArray stat = status.readAll();
        const int nameEnd = stat.lastIndexOf(')');
        if (nameEnd < 0 || stat.mid(nameEnd + 2, 1) == "Z")
            return false;
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!commandLine.open(QIODevice::ReadOnly))
            return false;
        return commandLine.readAll().split('\0').contains(QFile::encodeName(path));
    }

    qint64 pid = 0;
    QString path;
};

OnboardKeyboard platformKeyboard;
TouchKeyboard *current = &platformKeyboard;

} // namespace

TouchKeyboard::~TouchKeyboard() = default;

TouchKeyboard *TouchKeyboard::instance()
{
    return current;
}

void TouchKeyboard::setInstance(TouchKeyboard *keyboard)
{
    current = keyboard ? keyboard : &platformKeyboard;
}

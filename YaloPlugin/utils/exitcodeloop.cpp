#include "exitcodeloop.h"

#include <QDebug>

int ExitCodeLoop::run() const
{
    for (;;) {
        const int code = exec();
        if (code == restart) {
            uninit();
            startCopy();
        }
        qDebug() << "recv exit code :" << code;
        if (code == runAgain)
            continue;
        if (code == rebuild) {
            reboot();
            continue;
        }
        if (code != restart)
            uninit();
        return code;
    }
}

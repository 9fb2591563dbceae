#pragma once

#include <QString>

// Shell services the front end's start-up and shut-down use.
namespace ShellServices {

// The folder of the running program file, absolute; empty when unknown.
// Usable before the application object exists.
QString programFolder();

// Files and folders the program makes from now on (store, logs, backups,
// configuration, crash files) are its user's alone, as the program folder's
// permissions keep them on the system the program was made for.
void keepNewFilesPrivate();

// Raises the process priority where the system allows it; false otherwise.
bool raisePriority();

// The desktop's task bar. Linux desktops keep their panels to themselves, so
// hiding and showing do nothing here; the setting is still honoured by
// callers in the same places.
void hideTaskBar();
void showTaskBar();

}

namespace ShellServices {

// The file name of a shared library of ours on this system, from the base
// name the system uses ("YaloScale_old" -> "libYaloScale_old.so").
QString libraryFileName(const QString &base);

}

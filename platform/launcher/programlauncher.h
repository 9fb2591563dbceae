#pragma once

#include <QString>
#include <QStringList>

// Starts the outside programs the front end hands work to (the updater, the
// keyboard-input program, the virtual port setup). Programs are named without
// the Windows ".exe"; callers may pass either form.
//
// A program is found, in this order: a path set with setProgramPath (from the
// settings), the environment variable YALO_PROGRAM_<NAME> (for example
// YALO_PROGRAM_UPGRADE), or a file of that name in the working directory,
// which is the program's own folder.
class ProgramLauncher
{
public:
    static QString programName(const QString &name);
    static void setProgramPath(const QString &name, const QString &path);
    static QString programPath(const QString &name);
    // True when the program file exists and may be executed.
    static bool isAvailable(const QString &name);
    // Starts the program detached (not waited for, left running after this
    // process ends). Returns false when it is missing or could not start.
    static bool start(const QString &name, const QStringList &arguments = {},
                      const QString &workingDirectory = {}, qint64 *pid = nullptr);
};

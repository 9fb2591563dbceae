#pragma once

#include <QString>
#include <QStringList>

class SpoolerPrinter;

// The system's print spooler: the printers it knows and opening one of them.
class PrintSpooler
{
public:
    // Appends the names of the printers that take print jobs (fax queues left
    // out); error receives the spooler's error number on failure.
    static bool printerNames(QStringList &names, int &error);

    // The named printer, or null (error set) when the spooler does not know
    // it. The caller owns the result; deleting it closes the printer.
    static SpoolerPrinter *openPrinter(const QString &name, int &error);

    static QString errorText(int error);
};

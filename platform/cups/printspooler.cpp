/*
 * Lists and opens CUPS destinations for the spooler layer. openPrinter turns a name into a
 * CupsPrinter built from the queue name that CUPS reports. Errors are kept as IPP status numbers,
 * so errorText can turn any of them into CUPS's own message.
 */
#include "printspooler.h"

#include <cups/cups.h>

#include <cstdlib>

#include "cupsprinter.h"

bool PrintSpooler::printerNames(QStringList &names, int &error)
{
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests(&dests);
    const ipp_status_t status = cupsLastError();
    // A server without queues answers "not found"; that is an empty list.
    if (count == 0 && status > IPP_STATUS_OK_EVENTS_COMPLETE && status != IPP_STATUS_ERROR_NOT_FOUND) {
        error = int(status);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const cups_dest_t &dest = dests[i];
        // Instances of a queue and fax queues are left out. printer-type is parsed with base 0, so
        // decimal or hex both work. Names are appended to the list, never cleared.
        if (dest.instance)
            continue;
        const char *type = cupsGetOption("printer-type", dest.num_options, dest.options);
        if (type && (strtoul(type, nullptr, 0) & CUPS_PRINTER_FAX))
            continue;
        names.append(QString::fromUtf8(dest.name));
    }
    cupsFreeDests(count, dests);
    error = 0;
    return true;
}

SpoolerPrinter *PrintSpooler::openPrinter(const QString &name, int &error)
{
    if (name.isEmpty()) {
        error = int(IPP_STATUS_ERROR_NOT_FOUND);
        return nullptr;
    }
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.toUtf8().constData(), nullptr);
    if (!dest) {
        error = int(cupsLastError());
        // A missing destination that comes with a success status is reported as not found, so a
        // null result always has an error number.
        if (error <= int(IPP_STATUS_OK_EVENTS_COMPLETE))
            error = int(IPP_STATUS_ERROR_NOT_FOUND);
        return nullptr;
    }
    auto printer = new CupsPrinter(QByteArray(dest->name));
    cupsFreeDests(1, dest);
    error = 0;
    return printer;
}

QString PrintSpooler::errorText(int error)
{
    return QString::fromUtf8(ippErrorString(ipp_status_t(error)));
}

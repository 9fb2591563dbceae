#pragma once

#include <QString>

// One open printer of the spooler. A job is startDoc, startPage, any number of
// writes, endPage, endDoc; the data goes to the device unchanged (raw).
class SpoolerPrinter
{
public:
    virtual ~SpoolerPrinter() = default;

    virtual bool startDoc(const QString &documentName) = 0;
    virtual bool startPage() = 0;
    // Bytes taken by the spooler, -1 on failure.
    virtual int write(const char *data, int length) = 0;
    virtual bool endPage() = 0;
    // Ends the job started by startDoc, also after a failed step.
    virtual bool endDoc() = 0;

    // Number and text of the last failure, for the log.
    virtual int lastError() const = 0;
    virtual QString lastErrorText() const = 0;
};

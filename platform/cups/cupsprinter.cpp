/*
 * Sends one raw print job to a named CUPS queue: startDoc connects and creates the job, the first
 * startPage opens its single document, write streams bytes into it, and endDoc either finishes or
 * cancels the job. jobId, documentStarted and writeFailed carry that state between calls, and each
 * failure leaves its code and text in error and errorText.
 */
#include "cupsprinter.h"

#include <cups/cups.h>

#include <cstdlib>

CupsPrinter::CupsPrinter(const QByteArray &queue)
    : queue(queue)
{
}

CupsPrinter::~CupsPrinter()
{
    if (jobId != 0)
        endDoc();
    closeConnection();
}

bool CupsPrinter::startDoc(const QString &name)
{
    // A new document ends any open one first, finishing it only if all its data was written.
    if (jobId != 0)
        endDoc();
    closeConnection();
    documentName = name.toUtf8();
    documentStarted = false;
    writeFailed = false;

    // Connects to the default server in blocking mode, waiting up to 30000 ms.
    http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    if (!http) {
        takeError();
        return false;
    }
    // A stopped queue takes the job but prints it only once started again,
    // long after the goods it names have gone: no job goes to it.
    if (isStopped()) {
        error = int(IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS);
        errorText = QStringLiteral("printer stopped");
        closeConnection();
        return false;
    }
    jobId = cupsCreateJob(http, queue.constData(), documentName.constData(), 0, nullptr);
    if (jobId == 0) {
        takeError();
        closeConnection();
        return false;
    }
    return true;
}

bool CupsPrinter::startPage()
{
    if (jobId == 0)
        return false;
    if (documentStarted)
        return true;
    // One document per job: later startPage calls return true and add to the same stream.
    if (cupsStartDocument(http, queue.constData(), jobId, documentName.constData(), CUPS_FORMAT_RAW, 1)
        != HTTP_STATUS_CONTINUE) {
        takeError();
        return false;
    }
    documentStarted = true;
    return true;
}

int CupsPrinter::write(const char *data, int length)
{
    // A rejected or failed write marks the job, so endDoc cancels it instead of finishing it.
    if (!documentStarted || length < 0) {
        writeFailed = true;
        return -1;
    }
    if (cupsWriteRequestData(http, data, size_t(length)) != HTTP_STATUS_CONTINUE) {
        takeError();
        writeFailed = true;
        return -1;
    }
    return length;
}

bool CupsPrinter::endPage()
{
    return documentStarted;
}

bool CupsPrinter::endDoc()
{
    if (jobId == 0)
        return false;
    bool ok = false;
    if (documentStarted && !writeFailed) {
        ok = cupsFinishDocument(http, queue.constData()) == IPP_STATUS_OK;
        if (!ok)
            takeError();
        closeConnection();
    } else {
        // A job without its whole data would print garbage on a raw device:
        // drop the upload and cancel the job.
        closeConnection();
        // The job's own connection is already closed, so the cancel goes over the default one.
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), jobId, 0);
    }
    jobId = 0;
    documentStarted = false;
    return ok;
}

bool CupsPrinter::isStopped() const
{
    cups_dest_t *dest = cupsGetNamedDest(http, queue.constData(), nullptr);
    if (!dest)
        return false;   // the job's own request tells what is wrong
    const char *state = cupsGetOption("printer-state", dest->num_options, dest->options);
    // A queue without a readable printer-state counts as running.
    const bool stopped = state && std::strtol(state, nullptr, 10) == IPP_PSTATE_STOPPED;
    cupsFreeDests(1, dest);
    return stopped;
}

void CupsPrinter::takeError()
{
    error = int(cupsLastError());
    errorText = QString::fromUtf8(cupsLastErrorString());
}

void CupsPrinter::closeConnection()
{
    if (http) {
        httpClose(http);
        http = nullptr;
    }
}

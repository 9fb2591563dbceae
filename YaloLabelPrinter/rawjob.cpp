#include "rawjob.h"

#include <QDebug>

#include "spoolerprinter.h"

namespace {

void logError(const char *text, const SpoolerPrinter *printer)
{
    qDebug().noquote() << QString::fromLatin1(text) + QString::number(printer->lastError()) + " ("
            + printer->lastErrorText() + ')';
}

} // namespace

int RawJob::send(SpoolerPrinter *printer, const QList<const char *> &buffers, const QList<int> &lengths)
{
    if (!printer) {
        qDebug() << "Failed to start print job. Error code: no printer is open";
        return -1;
    }
    if (buffers.size() != lengths.size()) {
        qDebug() << "Failed to start print job. Error code: buffers and lengths differ in number";
        return -1;
    }
    for (int i = 0; i < buffers.size(); ++i) {
        if (lengths.at(i) < 0 || (lengths.at(i) > 0 && !buffers.at(i))) {
            qDebug() << "Failed to start print job. Error code: bad buffer" << i;
            return -1;
        }
    }

    if (!printer->startDoc(QStringLiteral("Label Print"))) {
        logError("Failed to start print job. Error code: ", printer);
        return -1;
    }
    if (!printer->startPage()) {
        logError("Failed to start print page. Error code: ", printer);
        printer->endDoc();
        return -1;
    }
    for (int i = 0; i < buffers.size(); ++i) {
        const char *data = buffers.at(i);
        const int length = lengths.at(i);
        for (int done = 0; done < length; done += chunkSize) {
            const int chunk = qMin(chunkSize, length - done);
            const int written = printer->write(data + done, chunk);
            if (written != chunk) {
                qDebug().noquote() << QStringLiteral("Write Error: %1 of %2 bytes, error %3 (%4)")
                        .arg(written).arg(chunk).arg(printer->lastError()).arg(printer->lastErrorText());
                printer->endDoc();
                return -1;
            }
        }
    }
    if (!printer->endPage()) {
        logError("Failed to end print page. Error code: ", printer);
        printer->endDoc();
        return -1;
    }
    if (!printer->endDoc()) {
        logError("Failed to end print job. Error code: ", printer);
        return -1;
    }
    return 0;
}

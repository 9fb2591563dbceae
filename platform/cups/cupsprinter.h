#pragma once

#include <QByteArray>

#include "spoolerprinter.h"

typedef struct _http_s http_t;

// A CUPS queue. Each job uses a connection of its own, so a failed job leaves
// nothing behind that could spoil the next one.
class CupsPrinter : public SpoolerPrinter
{
public:
    explicit CupsPrinter(const QByteArray &queue);
    ~CupsPrinter() override;

    bool startDoc(const QString &documentName) override;
    bool startPage() override;
    int write(const char *data, int length) override;
    bool endPage() override;
    bool endDoc() override;

    int lastError() const override { return error; }
    QString lastErrorText() const override { return errorText; }

private:
    // The queue is stopped (held by its administrator or after a device fault).
    bool isStopped() const;
    void takeError();
    void closeConnection();

    QByteArray queue;
    QByteArray documentName;
    http_t *http = nullptr;
    int jobId = 0;
    bool documentStarted = false;
    bool writeFailed = false;
    int error = 0;
    QString errorText;
};

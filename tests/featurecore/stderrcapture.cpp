/*
 * Sends fd 2 into an unlinked temporary file. The constructor flushes stdio, saves a duplicate of
 * fd 2 and points fd 2 at the file; take() restores fd 2 and reads the file back from its start.
 * The destructor calls take(), so stderr is restored even if no one took the text. If the file
 * cannot be made, both descriptors stay -1, stderr is never redirected, and take() returns an
 * empty array.
 */
#include "stderrcapture.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

StderrCapture::StderrCapture()
{
    // Flushing first sends text already buffered in stdio to the real stderr, not into the
    // capture.
    std::fflush(stderr);
    char name[] = "/tmp/featurecore-stderr-XXXXXX";
    captureFd = mkstemp(name);
    if (captureFd < 0)
        return;
    // Unlinking at once leaves the file readable through captureFd and removes it from disk when
    // that descriptor closes.
    unlink(name);
    savedFd = dup(STDERR_FILENO);
    dup2(captureFd, STDERR_FILENO);
}

StderrCapture::~StderrCapture()
{
    take();
}

QByteArray StderrCapture::take()
{
    QByteArray text;
    if (captureFd < 0)
        return text;
    // Flushes text still held by stdio into the file before fd 2 is pointed back.
    std::fflush(stderr);
    if (savedFd >= 0) {
        dup2(savedFd, STDERR_FILENO);
        close(savedFd);
        savedFd = -1;
    }
    // fd 2 and captureFd share one file offset after dup2, so writes left it at the end; rewinding
    // reads from the first byte.
    lseek(captureFd, 0, SEEK_SET);
    char buffer[4096];
    ssize_t n;
    while ((n = read(captureFd, buffer, sizeof buffer)) > 0)
        text.append(buffer, int(n));
    // captureFd becomes -1, so a second take(), such as the one in the destructor, returns empty
    // and closes nothing twice.
    close(captureFd);
    captureFd = -1;
    return text;
}

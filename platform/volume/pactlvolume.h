#pragma once

#include <QString>
#include <QStringList>

#include "mastervolume.h"

// The default sink of PulseAudio (or PipeWire's pulse server) through the
// `pactl` command. Each call runs the command and waits for it, bounded.
class PactlVolume : public MasterVolume
{
public:
    explicit PactlVolume(const QString &program = QStringLiteral("pactl"), int timeoutMs = 2000);

    int level() override;
    bool setLevel(int percent) override;
    bool setMuted(bool muted) override;

    // The level in an answer of "get-sink-volume": the loudest channel as a
    // rounded percentage of the normal volume; -1 when there is none.
    static int parseLevel(const QString &answer);

private:
    bool run(const QStringList &arguments, QString *output = nullptr) const;

    QString program;
    int timeoutMs;
};

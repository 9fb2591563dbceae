#include "pactlvolume.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QtMath>

namespace {

const QString defaultSink = QStringLiteral("@DEFAULT_SINK@");
// PulseAudio's normal (100 %) volume.
constexpr double normalVolume = 65536.0;

} // namespace

PactlVolume::PactlVolume(const QString &program, int timeoutMs)
    : program(program)
    , timeoutMs(timeoutMs)
{
}

bool PactlVolume::run(const QStringList &arguments, QString *output) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(timeoutMs))
        return false;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(timeoutMs);
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return false;
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    return true;
}

int PactlVolume::parseLevel(const QString &answer)
{
    // "Volume: front-left: 65536 / 100% / 0.00 dB,   front-right: ..."
    static const QRegularExpression channel(QStringLiteral(":\\s*(\\d+)\\s*/\\s*\\d+%"));
    const int start = answer.indexOf(QStringLiteral("Volume:"));
    if (start < 0)
        return -1;
    const int end = answer.indexOf(QLatin1Char('\n'), start);
    const QString line = answer.mid(start, end < 0 ? -1 : end - start);
    qint64 loudest = -1;
    auto matches = channel.globalMatch(line);
    while (matches.hasNext())
        loudest = qMax(loudest, matches.next().captured(1).toLongLong());
    if (loudest < 0)
        return -1;
    return qRound(double(loudest) * 100.0 / normalVolume);
}

int PactlVolume::level()
{
    QString answer;
    if (!run({QStringLiteral("get-sink-volume"), defaultSink}, &answer))
        return -1;
    return parseLevel(answer);
}

bool PactlVolume::setLevel(int percent)
{
    if (percent < 0 || percent > 100)
        return false;
    return run({QStringLiteral("set-sink-volume"), defaultSink, QString::number(percent) + QLatin1Char('%')});
}

bool PactlVolume::setMuted(bool muted)
{
    return run({QStringLiteral("set-sink-mute"), defaultSink, muted ? QStringLiteral("1") : QStringLiteral("0")});
}

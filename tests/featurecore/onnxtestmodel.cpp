/*
 * Runs the Python script whose path is fixed at build time, asking it to write an ONNX model of
 * the given kind to the given path, and returns an empty string on success or a message on
 * failure.
 */
#include "onnxtestmodel.h"

#include <QFileInfo>
#include <QProcess>

QString makeOnnxModel(const QString &kind, const QString &path, const QStringList &options)
{
    QProcess generator;
    // Merged channels put the script's error output into the same stream, so a failed run returns
    // the script's own messages.
    generator.setProcessChannelMode(QProcess::MergedChannels);
    // The system python: the first python3 on PATH may lack onnx.
    generator.start(QStringLiteral(YALO_SYSTEM_PYTHON),
                    QStringList{QStringLiteral(FEATURECORE_MODEL_SCRIPT), kind, path} + options);
    // A script that runs past 60 s is reported as not finished, with QProcess's error text.
    if (!generator.waitForFinished(60000))
        return QStringLiteral("generator did not finish: %1").arg(generator.errorString());
    const QString output = QString::fromLocal8Bit(generator.readAll());
    if (generator.exitStatus() != QProcess::NormalExit || generator.exitCode() != 0)
        return output.isEmpty() ? QStringLiteral("generator failed") : output;
    // A clean exit alone does not pass: the model file must also exist at the path.
    if (!QFileInfo(path).isFile())
        return QStringLiteral("generator wrote no file");
    return QString();
}

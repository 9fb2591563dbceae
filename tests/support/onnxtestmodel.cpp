#include "onnxtestmodel.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

// The generator and the python that runs it; the build may name them, else
// they are found from the source folder the tests run with.
QString generatorScript()
{
#ifdef FEATURECORE_MODEL_SCRIPT
    return QStringLiteral(FEATURECORE_MODEL_SCRIPT);
#else
    return QDir(qEnvironmentVariable("YALO_SOURCE_DIR")).filePath(QStringLiteral("featurecore/tools/make_onnx_model.py"));
#endif
}

QString systemPython()
{
#ifdef YALO_SYSTEM_PYTHON
    return QStringLiteral(YALO_SYSTEM_PYTHON);
#else
    return QStringLiteral("/usr/bin/python3");
#endif
}

} // namespace

QString makeOnnxModel(const QString &kind, const QString &path, const QStringList &options)
{
    QProcess generator;
    generator.setProcessChannelMode(QProcess::MergedChannels);
    // The system python: the first python3 on PATH may lack onnx.
    generator.start(systemPython(), QStringList{generatorScript(), kind, path} + options);
    if (!generator.waitForFinished(60000))
        return QStringLiteral("generator did not finish: %1").arg(generator.errorString());
    const QString output = QString::fromLocal8Bit(generator.readAll());
    if (generator.exitStatus() != QProcess::NormalExit || generator.exitCode() != 0)
        return output.isEmpty() ? QStringLiteral("generator failed") : output;
    if (!QFileInfo(path).isFile())
        return QStringLiteral("generator wrote no file");
    return QString();
}

#include "labeltemplatefile.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>

#include "labeltemplatereader.h"

bool LabelTemplateFile::write(const QString &path, const LabelPrint &label)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(label.toJson().toUtf8());
    return file.commit();
}

LabelTemplateFile::ReadResult LabelTemplateFile::read(const QString &path, LabelPrint &label)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ReadResult::NotOpened;
    QByteArray bytes = file.readAll();
    file.close();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    qDebug().noquote() << "label template file:" << QString::fromUtf8(bytes);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return ReadResult::NotJson;
    if (!document.isObject() || !document.object().value(QLatin1String("bq")).isString())
        return ReadResult::NotTemplate;
    label = LabelTemplateReader::fromObject(document.object());
    return ReadResult::Read;
}

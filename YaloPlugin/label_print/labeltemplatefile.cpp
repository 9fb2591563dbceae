#include "labeltemplatefile.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>


#include "labeltemplatereader.h"
#include "wholefile.h"

bool LabelTemplateFile::write(const QString &path, const LabelPrint &label)
{
    return writeWholeFile(path, label.toJson().toUtf8());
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

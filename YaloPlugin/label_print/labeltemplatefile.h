#pragma once

#include <QString>

#include "labelprint.h"

// Label templates carried between devices as text files holding the
// template JSON (UTF-8, no byte-order mark, no line end).
class LabelTemplateFile
{
public:
    // Writes the template JSON of `label`; false ("文件创建失败") when the
    // file cannot be written.
    static bool write(const QString &path, const LabelPrint &label);

    enum class ReadResult {
        Read,          // "导入成功"
        NotOpened,     // "文件打开失败"
        NotJson,       // "导入失败"
        NotTemplate,   // "导入失败": JSON, but no object with the template's "bq" text
    };
    // Reads a template file into a new record (id -1, public 0, apply 0);
    // the text is taken as UTF-8 up to its first zero byte. `label` is left
    // alone unless the file was read.
    static ReadResult read(const QString &path, LabelPrint &label);
};

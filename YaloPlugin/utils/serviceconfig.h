#pragma once

#include <QString>

// The recognition service's configuration file "yalo_configure.ini": the
// front end writes its own version into section `setting`, key `ver`, before
// every start of the service. Other sections and keys stay as they are. One
// writer, one encoding: UTF-8 without a byte-order mark.
class ServiceConfig
{
public:
    static QString defaultPath() { return QStringLiteral("YALO_Service_gRPC/yalo_configure.ini"); }

    // Creates the file when it is missing. False, with a log line, when it
    // cannot be read or written.
    static bool writeVersion(const QString &path, const QString &version);
    // The `ver` of section `setting`; empty when missing.
    static QString readVersion(const QString &path);
};

#include <QApplication>
#include <QDebug>
#include <QDir>

#include "sqlite.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    SqLite store;
    qInfo() << "store ready:" << QDir::current().absoluteFilePath(QStringLiteral("db/pelo.db"));
    return 0;
}

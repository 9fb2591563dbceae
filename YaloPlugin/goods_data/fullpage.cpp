#include "fullpage.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "catalogue.h"
#include "fullscreen.h"
#include "hubinterface.h"
#include "sqlite.h"

void showAsFullPage(QWidget *page)
{
    if (!QGuiApplication::screens().isEmpty())
        page->setGeometry(QGuiApplication::screens().first()->availableGeometry());
    page->show();
    QStringList values;
    if (SqLite *store = hubStore())
        values = store->selectKeyValues({QStringLiteral("setting_fullscreen"), QStringLiteral("pluginMode")},
                                        QStringLiteral("v"), QStringLiteral("k = 'system_set'"), QStringLiteral("db"));
    const QString fullScreen = values.value(0);
    if (fullScreen.isEmpty() || fullScreen.toInt() != 0 || values.value(1) == QLatin1String("1"))
        FullScreen::show(page);
}

QWidget *createPageMask(QWidget *page)
{
    auto *mask = new QWidget(page);
    mask->setObjectName(QStringLiteral("pageMask"));
    mask->setAttribute(Qt::WA_StyledBackground);
    mask->setStyleSheet(QStringLiteral("background-color:rgba(0, 0, 0,80%);"));
    mask->setGeometry(0, 0, page->width(), page->height());
    mask->hide();
    return mask;
}

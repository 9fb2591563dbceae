/*
 * Puts a page over the first screen's available area, then reads two `system_set` values (the
 * full-screen setting first, then pluginMode) to decide whether to switch it to full screen, and
 * makes the hidden darkening mask for its dialogs.
 */
#include "fullpage.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "catalogue.h"
#include "fullscreen.h"
#include "hubinterface.h"
#include "sqlite.h"
#include "windowcover.h"

void showAsFullPage(QWidget *page)
{
    if (!QGuiApplication::screens().isEmpty())
        page->setGeometry(QGuiApplication::screens().first()->availableGeometry());
    page->show();
    QStringList values;
    if (SqLite *store = hubStore())
        values = store->selectKeyValues({QStringLiteral("setting_fullscreen"), QStringLiteral("pluginMode")},
                                        QStringLiteral("v"), QStringLiteral("k = 'system_set'"), QStringLiteral("db"));
    // Without a store, `values` stays empty, the setting reads as empty, and the page goes full
    // screen.
    const QString fullScreen = values.value(0);
    if (fullScreen.isEmpty() || fullScreen.toInt() != 0 || values.value(1) == QLatin1String("1"))
        FullScreen::show(page);
}

WindowCover *createPageMask(QWidget *page)
{
    auto *mask = new WindowCover(page);
    mask->setObjectName(QStringLiteral("pageMask"));
    return mask;
}

// The stand-alone logo and title dialog on a fresh store: its loading of a
// stored logo, the refusals, the default logo and the unchanged-logo close.

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "filedialogprobe.h"
#include "logoandtitle.h"
#include "screenshot.h"
#include "sqlite.h"
#include "tempstore.h"

// Tests the LogoAndTitle dialog against a fresh TempStore per test, run from inside a temporary
// working directory. storeLogo seeds a stored logo and title: it writes a PNG under plugins/logo
// and points the logo_path row at it. Each test builds the dialog on a 1000x700 parent, presses
// its buttons by object name, and checks the boolean carried by the cancel signal and the rows
// read back with row. init enters the temporary folder and removes plugins; cleanup deletes the
// dialog, parent and store in that order and returns to the starting directory.
class TstLogoAndTitle : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void loadsStoredLogo();
    void refusals();
    void defaultLogoStored();
    void newLogoKeepsTitleStoredMeanwhile();
    void screenshot();

private:
    // Returns column v of the db table row whose k equals key, or an empty string when no row
    // matches, because QList::value(0) yields a default value on an empty list; the key is pasted
    // into the filter text as it is.
    QString row(const QString &key) const
    {
        return store->get()->selectSqlValue("v", QStringLiteral("k = '%1'").arg(key), "db").value(0).value(0).toString();
    }
    // Saves a 128x64 picture to plugins/logo/shop.png relative to the current directory, then
    // stores that path with a leading "./" (the form the dialog later puts into the logo button's
    // style sheet) together with a custom title.
    void storeLogo()
    {
        QVERIFY(QDir().mkpath("plugins/logo"));
        QImage picture(128, 64, QImage::Format_ARGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save("plugins/logo/shop.png"));
        QVERIFY(store->get()->updateSqlValue("k = 'logo_path'", "v = ?", "db", {"./plugins/logo/shop.png"}));
        QVERIFY(store->get()->updateSqlValue("k = 'custom_title'", "v = ?", "db", {"鲜果店"}));
    }
    // Finds a child of the dialog by object name; the result is null when no child has that name.
    template<typename T>
    T *child(const char *name) { return dialog->findChild<T *>(QLatin1String(name)); }

    // One temporary directory for the whole run; init makes it the working directory, so every
    // relative path the dialog and the tests use lands inside it.
    QTemporaryDir folder;
    // The working directory before the tests, which cleanup and screenshot return to.
    QString previous;
    std::unique_ptr<TempStore> store;
    std::unique_ptr<QWidget> parent;
    // Becomes null once the dialog is destroyed, so the delete in cleanup is harmless when a test
    // never built a dialog or it is already gone.
    QPointer<LogoAndTitle> dialog;
};

void TstLogoAndTitle::initTestCase()
{
    QVERIFY(folder.isValid());
    previous = QDir::currentPath();
    // Keeps the application running when the dialog or its parent, the only windows, are closed or
    // deleted between tests.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TstLogoAndTitle::init()
{
    // Each test starts inside the temporary folder with no plugins directory, so a logo file left
    // by an earlier test cannot satisfy a later check.
    QVERIFY(QDir::setCurrent(folder.path()));
    QDir("plugins").removeRecursively();
    store = std::make_unique<TempStore>();
    parent = std::make_unique<QWidget>();
    parent->resize(1000, 700);
}

void TstLogoAndTitle::cleanup()
{
    // The dialog goes first, then its parent (which would also delete a dialog still attached to
    // it), then the store the dialog reads; the original directory is restored last.
    delete dialog.data();
    parent.reset();
    store.reset();
    QDir::setCurrent(previous);
}

void TstLogoAndTitle::loadsStoredLogo()
{
    storeLogo();
    dialog = new LogoAndTitle(parent.get());
    // The dialog takes 600x450 and is centred on its 1000x700 parent: (1000-600)/2 = 200 and
    // (700-450)/2 = 125.
    QCOMPARE(dialog->size(), QSize(600, 450));
    QCOMPARE(dialog->pos(), QPoint(200, 125));
    QCOMPARE(child<QLineEdit>("lineEdit_title")->text(), QStringLiteral("鲜果店"));
    QCOMPARE(child<QPushButton>("pushButton_logo")->styleSheet(),
             QStringLiteral("background-image: url(./plugins/logo/shop.png);"));
    // Unchanged logo: closes without storing the edited name.
    QSignalSpy closed(dialog.data(), &LogoAndTitle::cancel);
    child<QLineEdit>("lineEdit_title")->setText(QStringLiteral("新名字"));
    child<QPushButton>("pushButton_enter")->click();
    QCOMPARE(closed.count(), 1);
    // False here; the tests that store a new or default logo expect true.
    QCOMPARE(closed.at(0).at(0).toBool(), false);
    QCOMPARE(row("custom_title"), QStringLiteral("鲜果店"));
}

void TstLogoAndTitle::refusals()
{
    dialog = new LogoAndTitle(parent.get());
    QSignalSpy closed(dialog.data(), &LogoAndTitle::cancel);
    // A fresh store holds no title, so the field starts empty.
    QCOMPARE(child<QLineEdit>("lineEdit_title")->text(), QString());
    child<QPushButton>("pushButton_enter")->click();
    // An empty title is refused first: only the title field gets a red border, and the dialog
    // stays open.
    QCOMPARE(child<QLineEdit>("lineEdit_title")->styleSheet(), QStringLiteral("border-color: red;"));
    child<QLineEdit>("lineEdit_title")->setText(QStringLiteral("鲜果店"));
    child<QPushButton>("pushButton_enter")->click();
    QCOMPARE(child<QLineEdit>("lineEdit_title")->styleSheet(), QString());
    // With a title but no logo, the red border moves from the title field to the logo button.
    QCOMPARE(child<QPushButton>("pushButton_logo")->styleSheet(), QStringLiteral("border-color: red;"));
    QCOMPARE(closed.count(), 0);
    // The refused presses wrote nothing to the store.
    QCOMPARE(row("custom_title"), QString());
    child<QPushButton>("pushButton_cancel")->click();
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.at(0).at(0).toBool(), false);
}

void TstLogoAndTitle::defaultLogoStored()
{
    storeLogo();
    dialog = new LogoAndTitle(parent.get());
    QSignalSpy closed(dialog.data(), &LogoAndTitle::cancel);
    // The default button fills the title field only; as the next check shows, nothing is written
    // before enter.
    child<QPushButton>("pushButton_default")->click();
    QCOMPARE(child<QLineEdit>("lineEdit_title")->text(), QStringLiteral("YALO AI"));
    QCOMPARE(row("logo_path"), QStringLiteral("./plugins/logo/shop.png"));   // nothing stored yet
    child<QPushButton>("pushButton_enter")->click();
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.at(0).at(0).toBool(), true);
    // Enter after choosing the default empties logo_path and deletes the stored logo file, while
    // the custom_title row keeps the title stored before.
    QCOMPARE(row("logo_path"), QString());
    QCOMPARE(row("custom_title"), QStringLiteral("鲜果店"));
    QVERIFY(!QFile::exists("plugins/logo/shop.png"));
}

// A device sync stores another title while the dialog is open; a new logo
// saved with the title left as shown keeps the sync's title.
void TstLogoAndTitle::newLogoKeepsTitleStoredMeanwhile()
{
    storeLogo();
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save("chosen.png"));
    dialog = new LogoAndTitle(parent.get());
    // The title row is changed after the dialog has read it, as a sync would do while the dialog
    // is open.
    QVERIFY(store->get()->updateSqlValue("k = 'custom_title'", "v = ?", "db", {"同步店名"}));
    // The answer is queued before the click, because the click opens the file dialog that takes
    // it.
    answerFileDialog(QDir::current().absoluteFilePath("chosen.png"));
    child<QPushButton>("pushButton_logo")->click();
    // Created after the logo was chosen, so only the close caused by enter is counted.
    QSignalSpy closed(dialog.data(), &LogoAndTitle::cancel);
    child<QPushButton>("pushButton_enter")->click();
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.at(0).at(0).toBool(), true);
    // The stored path points into plugins/logo under the chosen file's name, not at the chosen
    // file in the folder root.
    QCOMPARE(row("logo_path"), QStringLiteral("./plugins/logo/chosen.png"));
    QCOMPARE(row("custom_title"), QStringLiteral("同步店名"));
}

void TstLogoAndTitle::screenshot()
{
    storeLogo();
    // The parent is shown so that the dialog over it is drawn for the picture.
    parent->show();
    dialog = new LogoAndTitle(parent.get());
    QVERIFY(QDir::setCurrent(previous));   // the picture goes with the others
    QVERIFY(!saveScreenshot(dialog, QStringLiteral("logoandtitle")).isEmpty());
}

QTEST_MAIN(TstLogoAndTitle)
#include "tst_logoandtitle.moc"

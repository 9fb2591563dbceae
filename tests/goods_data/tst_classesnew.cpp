#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>
#include <memory>

#include "catalogue.h"
#include "classeslabel.h"
#include "classesnew.h"
#include "dialogprobe.h"
#include "fontsetup.h"
#include "movewidget.h"
#include "mylineedit.h"
#include "tempstore.h"

// The category tile and the category dialog against a real store.
class TstClassesNew : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        FontSetup::install();
        qRegisterMetaType<ClassesLabel *>();
    }
    void init();
    void cleanup();

    void formInitialState();
    void addRefusals_data();
    void addRefusals();
    void addEmitsRecord();
    void editUnchangedCodeSkipsCheck();
    void editToOtherCodeRefused();
    void saveNobodyStored_data();
    void saveNobodyStored();
    void deleteAskFirst();
    void tileClicks();
    void dragStaysInsideParent();

private:
    ClassesNew *dialog(ClassesLabel *tile = nullptr) { return new ClassesNew(page.get(), tile); }
    template<typename T> static T *part(QWidget *w, const char *name) { return w->findChild<T *>(QLatin1String(name)); }

    std::unique_ptr<TempStore> store;
    std::unique_ptr<QWidget> page;
};

void TstClassesNew::init()
{
    store = std::make_unique<TempStore>();
    page = std::make_unique<QWidget>();
    page->resize(800, 600);
    page->show();
    QVERIFY(insertCategory({QStringLiteral("01"), QStringLiteral("水果"), 1, QString()}));
    QVERIFY(insertCategory({QStringLiteral("a'b"), QStringLiteral("引号"), 2, QString()}));
}

void TstClassesNew::cleanup()
{
    page.reset();
    store.reset();
}

void TstClassesNew::formInitialState()
{
    ClassesNew *add = dialog();
    QCOMPARE(add->objectName(), QString("ClassesNew"));
    QCOMPARE(part<QLabel>(add, "label_title")->text(), QString("类别新增"));
    QCOMPARE(part<QPushButton>(add, "pushButton")->text(), QString("X"));
    QCOMPARE(part<QPushButton>(add, "pushButton_ok")->text(), QString("保存"));
    QCOMPARE(part<QPushButton>(add, "pushButton_del")->text(), QString::fromUtf8("刪除"));
    QVERIFY(part<QPushButton>(add, "pushButton_del")->isHidden());
    QCOMPARE(part<QSpinBox>(add, "spinBox_sort")->value(), 10);
    for (const char *name : {"lineEdit_number", "lineEdit_name", "lineEdit_note"}) {
        QVERIFY(part<MyLineEdit>(add, name));
        QCOMPARE(part<QLineEdit>(add, name)->placeholderText(), QString("请输入"));
        QVERIFY(part<QLineEdit>(add, name)->text().isEmpty());
    }
    QVERIFY(qobject_cast<MoveWidget *>(part<QWidget>(add, "widget")));
    // Centred over the page.
    QCOMPARE(add->pos(), QPoint(800 / 2 - add->width() / 2, 600 / 2 - add->height() / 2));

    ClassesLabel tile({QStringLiteral("01"), QStringLiteral("水果"), 7, QStringLiteral("备注")}, page.get());
    ClassesNew *edit = dialog(&tile);
    QCOMPARE(part<QLabel>(edit, "label_title")->text(), QString("类别编辑"));
    QVERIFY(!part<QPushButton>(edit, "pushButton_del")->isHidden());
    QCOMPARE(part<QLineEdit>(edit, "lineEdit_number")->text(), QString("01"));
    QCOMPARE(part<QLineEdit>(edit, "lineEdit_name")->text(), QString("水果"));
    QCOMPARE(part<QSpinBox>(edit, "spinBox_sort")->value(), 7);
    QCOMPARE(part<QLineEdit>(edit, "lineEdit_note")->text(), QString("备注"));
}

void TstClassesNew::addRefusals_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty code") << "" << "梨" << "编号/名称不能为空!";
    QTest::newRow("empty name") << "02" << "" << "编号/名称不能为空!";
    QTest::newRow("both empty") << "" << "" << "编号/名称不能为空!";
    QTest::newRow("code taken") << "01" << "梨" << "商品分类编号不能重复";
    QTest::newRow("code with a quote taken") << "a'b" << "梨" << "商品分类编号不能重复";
}

void TstClassesNew::addRefusals()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, message);
    ClassesNew *add = dialog();
    QList<CLDATA> entered;
    connect(add, &ClassesNew::enterEventSig, this, [&](CLDATA &d) { entered << d; });
    QSignalSpy closed(add, &ClassesNew::closeEventSig);
    part<QLineEdit>(add, "lineEdit_number")->setText(code);
    part<QLineEdit>(add, "lineEdit_name")->setText(name);
    QTest::mouseClick(part<QPushButton>(add, "pushButton_ok"), Qt::LeftButton);
    QCOMPARE(lastToast(add), message);
    QCOMPARE(entered.count(), 0);
    QCOMPARE(closed.count(), 0);
}

void TstClassesNew::addEmitsRecord()
{
    ClassesNew *add = dialog();
    QList<CLDATA> entered;
    // The receiver stores it and says so.
    connect(add, &ClassesNew::enterEventSig, this, [&, add](CLDATA &d) {
        entered << d;
        add->storeTook();
    });
    QSignalSpy closed(add, &ClassesNew::closeEventSig);
    part<QLineEdit>(add, "lineEdit_number")->setText(QStringLiteral(" 001"));   // "01" as text is another code
    part<QLineEdit>(add, "lineEdit_name")->setText(QStringLiteral("蔬菜 "));
    part<QSpinBox>(add, "spinBox_sort")->setValue(42);
    part<QLineEdit>(add, "lineEdit_note")->setText(QStringLiteral("绿叶"));
    QTest::mouseClick(part<QPushButton>(add, "pushButton_ok"), Qt::LeftButton);
    QCOMPARE(entered.count(), 1);
    const CLDATA data = entered.first();
    QCOMPARE(data.bh, QString(" 001"));
    QCOMPARE(data.mc, QString("蔬菜 "));
    QCOMPARE(data.px, 42);
    QCOMPARE(data.bz, QString("绿叶"));
    QCOMPARE(closed.count(), 1);
}

void TstClassesNew::editUnchangedCodeSkipsCheck()
{
    ClassesLabel tile({QStringLiteral("01"), QStringLiteral("水果"), 1, QString()}, page.get());
    ClassesNew *edit = dialog(&tile);
    QList<QPair<QString, CLDATA>> updated;
    connect(edit, &ClassesNew::updateEventSig, this, [&, edit](QString &code, CLDATA &d) {
        updated << qMakePair(code, d);
        edit->storeTook();
    });
    part<QLineEdit>(edit, "lineEdit_name")->setText(QStringLiteral("鲜果"));
    QTest::mouseClick(part<QPushButton>(edit, "pushButton_ok"), Qt::LeftButton);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(updated.first().first, QString("01"));
    QCOMPARE(updated.first().second.bh, QString("01"));
    QCOMPARE(tile.data().mc, QString("鲜果"));
}

void TstClassesNew::editToOtherCodeRefused()
{
    ClassesLabel tile({QStringLiteral("01"), QStringLiteral("水果"), 1, QString()}, page.get());
    ClassesNew *edit = dialog(&tile);
    int updated = 0;
    connect(edit, &ClassesNew::updateEventSig, this, [&] { ++updated; });
    part<QLineEdit>(edit, "lineEdit_number")->setText(QStringLiteral("a'b"));
    QTest::mouseClick(part<QPushButton>(edit, "pushButton_ok"), Qt::LeftButton);
    QCOMPARE(lastToast(edit), QString("商品分类编号不能重复"));
    QCOMPARE(updated, 0);
    QCOMPARE(tile.data().bh, QString("01"));
}

void TstClassesNew::saveNobodyStored_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<bool>("heard");   // a receiver is there, but says neither stored nor refused
    QTest::newRow("add, nobody there") << false << false;
    QTest::newRow("add, receiver says nothing") << false << true;
    QTest::newRow("edit, nobody there") << true << false;
    QTest::newRow("edit, receiver says nothing") << true << true;
}

// A save is saved only when the store took it: with nobody to store it
// (the window that opened the editor went) or a receiver that said nothing,
// the editor stays open as typed, the tile keeps what it showed, and the
// clerk is told.
void TstClassesNew::saveNobodyStored()
{
    QFETCH(bool, editing);
    QFETCH(bool, heard);
    ClassesLabel tile({QStringLiteral("01"), QStringLiteral("水果"), 1, QString()}, page.get());
    QPointer<ClassesNew> editor = dialog(editing ? &tile : nullptr);
    int handedOn = 0;
    if (heard) {
        connect(editor, &ClassesNew::enterEventSig, this, [&] { ++handedOn; });
        connect(editor, &ClassesNew::updateEventSig, this, [&] { ++handedOn; });
    }
    QSignalSpy closed(editor, &ClassesNew::closeEventSig);
    if (!editing)
        part<QLineEdit>(editor, "lineEdit_number")->setText(QStringLiteral("02"));
    part<QLineEdit>(editor, "lineEdit_name")->setText(QStringLiteral("鲜果"));
    QTest::mouseClick(part<QPushButton>(editor, "pushButton_ok"), Qt::LeftButton);
    QCOMPARE(handedOn, heard ? 1 : 0);
    QCOMPARE(lastToast(editor), QString("保存失败"));
    QCOMPARE(closed.count(), 0);
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(part<QLineEdit>(editor, "lineEdit_name")->text(), QString("鲜果"));
    QCOMPARE(tile.data().mc, QString("水果"));
}

void TstClassesNew::deleteAskFirst()
{
    ClassesLabel tile({QStringLiteral("01"), QStringLiteral("水果"), 1, QString()}, page.get());
    ClassesNew *edit = dialog(&tile);
    QSignalSpy deleted(edit, &ClassesNew::deleteEventSig);
    QSignalSpy closed(edit, &ClassesNew::closeEventSig);

    QTest::mouseClick(part<QPushButton>(edit, "pushButton_del"), Qt::LeftButton);
    QVERIFY(answerMessageBox(false));
    QCOMPARE(deleted.count(), 0);
    QCOMPARE(closed.count(), 0);

    QTest::mouseClick(part<QPushButton>(edit, "pushButton_del"), Qt::LeftButton);
    QVERIFY(answerMessageBox(true));
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(deleted.first().first().value<ClassesLabel *>(), &tile);
    QCOMPARE(closed.count(), 1);
}

void TstClassesNew::tileClicks()
{
    ClassesLabel tile({QStringLiteral("07"), QStringLiteral("干货"), 1, QString()}, page.get());
    QSignalSpy edit(&tile, &ClassesLabel::editEventSig);
    QStringList select;
    connect(&tile, &ClassesLabel::selectEventSig, this, [&](QString &code) { select << code; });
    QLabel *name = part<QLabel>(&tile, "label_name");
    QFrame *frame = part<QFrame>(&tile, "frame_background");
    QCOMPARE(name->text(), QString("干货"));

    QTest::mouseClick(name, Qt::RightButton);
    QCOMPARE(edit.count(), 1);
    QCOMPARE(select.count(), 0);
    QVERIFY(frame->styleSheet().isEmpty());

    QTest::mouseClick(name, Qt::LeftButton);
    QCOMPARE(edit.count(), 1);
    QCOMPARE(select.count(), 1);
    QCOMPARE(select.first(), QString("07"));
    QVERIFY(frame->styleSheet().contains("rgba(217, 230, 255, 1)"));

    tile.setSelected(false);
    QVERIFY(frame->styleSheet().isEmpty());
    tile.setGridPosition(3, 2);
    QCOMPARE(tile.gridPosition(), QPoint(2, 3));
}

void TstClassesNew::dragStaysInsideParent()
{
    ClassesNew *add = dialog();
    auto *handle = part<MoveWidget>(add, "widget");
    emit handle->moveEventSig(QPoint(5000, 5000));   // dragged far up and left
    QCOMPARE(add->pos(), QPoint(0, 0));
    emit handle->moveEventSig(QPoint(-5000, -5000));
    QCOMPARE(add->pos(), QPoint(800 - add->width(), 600 - add->height()));
}

QTEST_MAIN(TstClassesNew)
#include "tst_classesnew.moc"

// The template card on a real store: its faces, applying (rows, signal
// order, print cache), the preview from the file or else the Base64 text,
// and which presses emit.

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

#include "dialogprobe.h"
#include "labeledit.h"
#include "labelselection.h"
#include "labeltemplategrid.h"
#include "labeltemplaterows.h"
#include "labeltemplete.h"
#include "screenshot.h"
#include "sendinput.h"
#include "tempstore.h"

namespace {

QString pngBase64(const QSize &size, Qt::GlobalColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

void release(QWidget *widget)
{
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &up);
}

} // namespace

class TstLabelTemplete : public QObject
{
    Q_OBJECT
private slots:
    void faceByMode_data();
    void faceByMode();
    void applyTable_data();
    void applyTable();
    void appliedCardIgnoresPress();
    void applyNotStoredIsTold_data();
    void applyNotStoredIsTold();
    void previewFallback_data();
    void previewFallback();
    void pressesByMode_data();
    void pressesByMode();
    void buttonsBySlot();
    void editorSaves();
    void editorSavesOverChangesMeanwhile_data();
    void editorSavesOverChangesMeanwhile();
    void replaceOpensChooser();
    void screenshot();
};

void TstLabelTemplete::faceByMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("caption");
    QTest::newRow("template card") << 0 << 0 << QStringLiteral("选择模板");
    QTest::newRow("slot card") << 1 << 1 << QStringLiteral("选择模板");
    QTest::newRow("add card") << 2 << 1 << QStringLiteral("新增标签");
}

void TstLabelTemplete::faceByMode()
{
    QFETCH(int, mode);
    QFETCH(int, page);
    QFETCH(QString, caption);
    LabelTemplete card(nullptr, mode);
    QCOMPARE(card.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"))->currentIndex(), page);
    QCOMPARE(card.findChild<QLabel *>(QStringLiteral("label_select_temp"))->text(), caption);
    QCOMPARE(card.size(), QSize(400, 260));
}

void TstLabelTemplete::applyTable_data()
{
    QTest::addColumn<int>("pressedType");
    QTest::addColumn<QList<int>>("applyAfter");   // rows: type 0 applied, type 0, type 2 applied, type 1
    QTest::addColumn<int>("cachedType0");          // index of the row in the type-0 cache, -1 none
    QTest::addColumn<int>("cachedType2");
    QTest::newRow("type 0 takes over") << 0 << QList<int>{0, 1, 1, 0} << 1 << -1;
    QTest::newRow("type 2 applied again") << 2 << QList<int>{1, 0, 1, 0} << -1 << 2;
    QTest::newRow("type 1 only in the store") << 1 << QList<int>{1, 0, 1, 1} << -1 << -1;
}

void TstLabelTemplete::applyTable()
{
    QFETCH(int, pressedType);
    QFETCH(QList<int>, applyAfter);
    QFETCH(int, cachedType0);
    QFETCH(int, cachedType2);

    TempStore store;
    YaloSendInput posLink;
    store.hub()->posLink = &posLink;
    const QList<int> ids{addTemplateRow(store.get(), {QStringLiteral("a"), 0, 0, 1}),
                         addTemplateRow(store.get(), {QStringLiteral("b"), 0, 0, 0}),
                         addTemplateRow(store.get(), {QStringLiteral("c"), 2, 1, 1}),
                         addTemplateRow(store.get(), {QStringLiteral("d"), 1, 0, 0})};
    // The pressed card shows the row of its type that is not applied (for
    // type 2 the applied row is shown unapplied, as a stale card would).
    const int pressedRow = pressedType == 0 ? 1 : pressedType == 2 ? 2 : 3;
    LabelPrint shown = templateOf({QStringLiteral("x"), pressedType});
    shown.id = ids.at(pressedRow);
    shown.apply = 0;

    LabelTemplete card(nullptr, 0);
    card.setLabelPrint(shown, false);
    bool checkedAtSignal = true;
    QSignalSpy applied(&card, &LabelTemplete::applySignal);
    connect(&card, &LabelTemplete::applySignal, this, [&](LabelTemplete *label) {
        checkedAtSignal = label->isApply() || label->findChild<QPushButton *>(QStringLiteral("pushButton_apply"))->text() == QStringLiteral("已应用");
    });
    card.findChild<QPushButton *>(QStringLiteral("pushButton_apply"))->click();

    QCOMPARE(applied.count(), 1);
    QVERIFY(!checkedAtSignal);   // the signal comes before the card marks itself
    QVERIFY(card.isApply());
    auto *button = card.findChild<QPushButton *>(QStringLiteral("pushButton_apply"));
    QVERIFY(button->isChecked());
    QCOMPARE(button->text(), QStringLiteral("已应用"));
    QList<int> after;
    for (int id : ids)
        after << applyOf(store.get(), id);
    QCOMPARE(after, applyAfter);
    QCOMPARE(posLink.labelTemplateOfType(0).id, cachedType0 < 0 ? -1 : ids.at(cachedType0));
    QCOMPARE(posLink.labelTemplateOfType(2).id, cachedType2 < 0 ? -1 : ids.at(cachedType2));
}

void TstLabelTemplete::appliedCardIgnoresPress()
{
    TempStore store;
    YaloSendInput posLink;
    store.hub()->posLink = &posLink;
    const int applied = addTemplateRow(store.get(), {QStringLiteral("a"), 0, 0, 1});
    const int other = addTemplateRow(store.get(), {QStringLiteral("b"), 0, 0, 1});
    LabelPrint shown = templateOf({QStringLiteral("a"), 0});
    shown.id = applied;
    shown.apply = 1;
    LabelTemplete card(nullptr, 0);
    card.setLabelPrint(shown, false);
    QSignalSpy signal(&card, &LabelTemplete::applySignal);
    auto *button = card.findChild<QPushButton *>(QStringLiteral("pushButton_apply"));
    button->click();
    QCOMPARE(signal.count(), 0);
    QVERIFY(button->isChecked());
    QCOMPARE(button->text(), QStringLiteral("已应用"));
    QCOMPARE(applyOf(store.get(), other), 1);   // nothing written
    QVERIFY(!posLink.hasLabelTemplateType0());
}

void TstLabelTemplete::applyNotStoredIsTold_data()
{
    QTest::addColumn<bool>("gone");   // the template left the store; else the store refuses the write
    QTest::newRow("template gone") << true;
    QTest::newRow("store refuses") << false;
}

// 应用 that the store did not take: the card stays unapplied and says so,
// the applied template of its type stays applied, nothing is cached for printing.
void TstLabelTemplete::applyNotStoredIsTold()
{
    QFETCH(bool, gone);
    TempStore store;
    YaloSendInput posLink;
    store.hub()->posLink = &posLink;
    const int applied = addTemplateRow(store.get(), {QStringLiteral("a"), 0, 0, 1});
    const int pressed = addTemplateRow(store.get(), {QStringLiteral("b"), 0, 0, 0});
    LabelPrint shown = templateOf({QStringLiteral("b"), 0});
    shown.id = pressed;
    shown.apply = 0;
    if (gone)
        QVERIFY(store->execSqlValues({{QStringLiteral("delete from labelTemplete where id = ?"), {pressed}}}));
    else
        QVERIFY(store->execSqlValues({{QStringLiteral("create trigger readOnly before update on labelTemplete "
                                                      "begin select raise(abort, 'read-only'); end"), {}}}));

    LabelTemplete card(nullptr, 0);
    card.setLabelPrint(shown, false);
    QSignalSpy signal(&card, &LabelTemplete::applySignal);
    auto *button = card.findChild<QPushButton *>(QStringLiteral("pushButton_apply"));
    button->click();
    QCOMPARE(signal.count(), 0);
    QVERIFY(!card.isApply());
    QVERIFY(!button->isChecked());
    QCOMPARE(button->text(), QStringLiteral("应用"));
    QCOMPARE(lastToast(&card), QStringLiteral("保存失败"));
    QCOMPARE(applyOf(store.get(), applied), 1);
    QVERIFY(!posLink.hasLabelTemplateType0());
}

void TstLabelTemplete::previewFallback_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QString>("base64");
    QTest::addColumn<QSize>("expected");   // invalid: no picture
    const QString png = pngBase64(QSize(30, 20), Qt::red);
    QTest::newRow("file wins") << true << png << QSize(50, 40);
    QTest::newRow("missing file, Base64 PNG") << false << png << QSize(30, 20);
    QTest::newRow("missing file, broken Base64") << false << QStringLiteral("bm90IGEgcGljdHVyZQ==") << QSize();
    QTest::newRow("nothing") << false << QString() << QSize();
}

void TstLabelTemplete::previewFallback()
{
    QFETCH(bool, fileExists);
    QFETCH(QString, base64);
    QFETCH(QSize, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("label_1.png"));
    if (fileExists) {
        QImage file(50, 40, QImage::Format_RGB32);
        file.fill(Qt::blue);
        QVERIFY(file.save(path));
    }
    LabelPrint label;
    label.image_path = path;
    label.image_base64 = base64;
    const QPixmap picture = LabelTemplete::preview(label);
    QCOMPARE(picture.isNull(), !expected.isValid());
    if (expected.isValid())
        QCOMPARE(picture.size(), expected);

    LabelTemplete card(nullptr, 0);
    card.setLabelPrint(label, false);
    const QPixmap *shown = card.findChild<QLabel *>(QStringLiteral("label_label"))->pixmap();
    QCOMPARE(shown != nullptr && !shown->isNull(), expected.isValid());
}

void TstLabelTemplete::pressesByMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("filled");
    QTest::addColumn<int>("selects");
    QTest::addColumn<int>("adds");
    QTest::newRow("empty slot card") << 1 << false << 1 << 0;
    QTest::newRow("filled slot card") << 1 << true << 0 << 0;
    QTest::newRow("add card") << 2 << false << 0 << 1;
    QTest::newRow("template card") << 0 << true << 0 << 0;
}

void TstLabelTemplete::pressesByMode()
{
    QFETCH(int, mode);
    QFETCH(bool, filled);
    QFETCH(int, selects);
    QFETCH(int, adds);
    LabelTemplete card(nullptr, mode);
    if (filled)
        card.setLabelPrint(templateOf({QStringLiteral("a")}), true);
    QSignalSpy select(&card, &LabelTemplete::selectTempSignal);
    QSignalSpy add(&card, &LabelTemplete::addTempSignal);
    release(&card);
    QCOMPARE(select.count(), selects);
    QCOMPARE(add.count(), adds);
}

void TstLabelTemplete::buttonsBySlot()
{
    QWidget page;
    auto *slot = new LabelTemplete(&page);
    slot->setObjectName(QStringLiteral("widget_single_label"));
    auto *grid = new LabelTemplete(&page, 0);
    slot->setLabelPrint(templateOf({QStringLiteral("a")}), false);
    grid->setLabelPrint(templateOf({QStringLiteral("a")}), false);
    page.show();
    QVERIFY(slot->findChild<QPushButton *>(QStringLiteral("pushButton_change"))->isVisible());
    QVERIFY(!grid->findChild<QPushButton *>(QStringLiteral("pushButton_change"))->isVisible());
    slot->setLabelPrint(templateOf({QStringLiteral("a")}), true);
    QVERIFY(!slot->findChild<QPushButton *>(QStringLiteral("pushButton_apply"))->isVisible());
}

void TstLabelTemplete::editorSaves()
{
    TempStore store;
    YaloSendInput posLink;
    store.hub()->posLink = &posLink;
    LabelPrint shown = templateOf({QStringLiteral("a"), 0, 0, 1});
    shown.id = addTemplateRow(store.get(), {QStringLiteral("a"), 0, 0, 1});
    shown.apply = 1;
    posLink.setLabelTemplateType0(shown);
    LabelTemplete card(nullptr, 0);
    card.setLabelPrint(shown, false);
    card.findChild<QPushButton *>(QStringLiteral("pushButton_edit"))->click();
    LabelEdit *editor = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<LabelEdit *>(top))
            editor = found;
    QVERIFY(editor);
    QSignalSpy removed(&card, &LabelTemplete::removeSignal);
    QSignalSpy reloaded(&card, &LabelTemplete::reloadSignal);

    // Saved unchanged in type: the card refills, the cache follows.
    LabelPrint renamed = shown;
    renamed.name = QStringLiteral("renamed");
    emit editor->saveSig(renamed);
    QCOMPARE(reloaded.count(), 1);
    QCOMPARE(card.findChild<QLabel *>(QStringLiteral("label_title"))->text(), QStringLiteral("renamed"));
    QCOMPARE(posLink.labelTemplateOfType(0).name, QStringLiteral("renamed"));

    // Saved applied as type 2: the type-0 cache empties, the card stays.
    LabelPrint moved = renamed;
    moved.type = 2;
    emit editor->saveSig(moved);
    QVERIFY(!posLink.hasLabelTemplateType0());
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().at(0).toBool(), true);
    QCOMPARE(removed.first().at(1).toInt(), 0);
    QCOMPARE(card.getLabelPrint().type, 0);

    // Deleted in the editor.
    emit editor->removeSig();
    QCOMPARE(removed.count(), 2);
    editor->close();
}

void TstLabelTemplete::editorSavesOverChangesMeanwhile_data()
{
    QTest::addColumn<bool>("replaced");   // a shared download replaced the template under a new id
    QTest::newRow("another template applied from its card") << false;
    QTest::newRow("template replaced by a shared download") << true;
}

// The editor is open on the applied template A; meanwhile the clerk applies
// B from its card, or a shared download replaces A. A save then neither
// makes A the applied one again nor writes elements of a row that is gone,
// and the print cache keeps B.
void TstLabelTemplete::editorSavesOverChangesMeanwhile()
{
    QFETCH(bool, replaced);
    TempStore store;
    YaloSendInput posLink;
    store.hub()->posLink = &posLink;
    const int isPublic = replaced ? 1 : 0;
    LabelPrint a = templateOf({QStringLiteral("a"), 0, isPublic, 1});
    a.id = addTemplateRow(store.get(), {QStringLiteral("a"), 0, isPublic, 1});
    a.apply = 1;
    LabelPrint b = templateOf({QStringLiteral("b"), 0});
    b.id = addTemplateRow(store.get(), {QStringLiteral("b"), 0});
    posLink.setLabelTemplateType0(a);
    LabelTemplete cardA(nullptr, 0);
    cardA.setLabelPrint(a, false);
    LabelTemplete cardB(nullptr, 0);
    cardB.setLabelPrint(b, false);
    cardA.findChild<QPushButton *>(QStringLiteral("pushButton_edit"))->click();
    QPointer<LabelEdit> editor;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<LabelEdit *>(top))
            editor = found;
    QVERIFY(editor);

    cardB.findChild<QPushButton *>(QStringLiteral("pushButton_apply"))->click();
    QCOMPARE(applyOf(store.get(), b.id), 1);
    QCOMPARE(posLink.labelTemplateOfType(0).id, b.id);
    int newId = -1;
    if (replaced) {
        QVERIFY(store->execSqlValues(LabelTemplateStore::removeAllStatements(1)));
        newId = addTemplateRow(store.get(), {QStringLiteral("a"), 0, 1, 0});
        QVERIFY(newId > a.id);
    }

    QSignalSpy reloaded(&cardA, &LabelTemplete::reloadSignal);
    editor->findChild<QLineEdit *>(QStringLiteral("lineEdit_name"))->setText(QStringLiteral("a renamed"));
    editor->findChild<QPushButton *>(QStringLiteral("pushButton_save"))->click();

    QCOMPARE(lastToast(editor), replaced ? QStringLiteral("保存失败") : QStringLiteral("保存成功"));
    QCOMPARE(reloaded.count(), replaced ? 0 : 1);
    QCOMPARE(applyOf(store.get(), b.id), 1);
    QCOMPARE(posLink.labelTemplateOfType(0).id, b.id);
    const auto itemsOf = [&store](int id) {
        return store->countSqlValue(QStringLiteral("labelTempleteItem"), QStringLiteral("*"),
                                    QStringLiteral("label_id = ?"), {id});
    };
    if (replaced) {
        // Nothing under the id that is gone; the download's row is as it came.
        QCOMPARE(store->countSqlValue(QStringLiteral("labelTemplete"), QStringLiteral("*"), QStringLiteral("id = ?"),
                                      {a.id}),
                 0);
        QCOMPARE(itemsOf(a.id), 0);
        QCOMPARE(store->selectSqlValue(QStringLiteral("name"), QStringLiteral("id = ?"), QStringLiteral("labelTemplete"),
                                       {newId})
                     .value(0)
                     .value(0)
                     .toString(),
                 QStringLiteral("a"));
        QVERIFY(editor->isVisible());   // the canvas stays for another way out
    } else {
        QCOMPARE(applyOf(store.get(), a.id), 0);
        QCOMPARE(store->selectSqlValue(QStringLiteral("name"), QStringLiteral("id = ?"), QStringLiteral("labelTemplete"),
                                       {a.id})
                     .value(0)
                     .value(0)
                     .toString(),
                 QStringLiteral("a renamed"));
        QCOMPARE(itemsOf(a.id), 1);
    }
    delete editor.data();
}

void TstLabelTemplete::replaceOpensChooser()
{
    TempStore store;
    LabelTemplete card;
    card.setObjectName(QStringLiteral("widget_price_label"));
    card.setLabelType(2);
    card.setLabelPrint(templateOf({QStringLiteral("a"), 2}), false);
    QSignalSpy reloaded(&card, &LabelTemplete::reloadSignal);
    card.findChild<QPushButton *>(QStringLiteral("pushButton_change"))->click();
    LabelSelection *chooser = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<LabelSelection *>(top))
            chooser = found;
    QVERIFY(chooser);
    QCOMPARE(chooser->grid(false)->hasAddCard(), true);
    QSignalSpy relayed(&card, &LabelTemplete::removeApplySignal);
    emit chooser->removeApplySignal(2);
    QCOMPARE(relayed.count(), 1);
    chooser->findChild<QPushButton *>(QStringLiteral("pushButton_close"))->click();
    QCOMPARE(reloaded.count(), 1);
}

void TstLabelTemplete::screenshot()
{
    QWidget row;
    row.resize(1240, 280);
    auto *applied = new LabelTemplete(&row, 0);
    LabelPrint label = templateOf({QStringLiteral("60*40 单品标签")});
    label.apply = 1;
    label.image_base64 = pngBase64(QSize(320, 240), Qt::lightGray);
    applied->setLabelPrint(label, false);
    applied->setGeometry(10, 10, 400, 260);
    auto *slot = new LabelTemplete(&row, 1);
    slot->setGeometry(420, 10, 400, 260);
    auto *add = new LabelTemplete(&row, 2);
    add->setGeometry(830, 10, 400, 260);
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    QVERIFY(!saveScreenshot(&row, QStringLiteral("labeltemplete")).isEmpty());
}

QTEST_MAIN(TstLabelTemplete)
#include "tst_labeltemplete.moc"

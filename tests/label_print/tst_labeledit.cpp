#include <QComboBox>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include "barcodeimage.h"
#include "barcodeoutput.h"
#include "cupsfixture.h"
#include "fileprinter.h"
#include "labeledit.h"
#include "labelink.h"
#include "labelpixmapitem.h"
#include "labeltextitem.h"
#include "screenshot.h"
#include "stubhub.h"
#include "tempstore.h"
#include "toastrecorder.h"
#include "yalolabelprinter.h"

// The label editor on a 40 x 30 mm label (320 x 240 dots), with the real
// scene, the real items and the real form.

namespace {

// Every edge of `a` within `tolerance` dots of the same edge of `b`.
bool sameBox(const QRect &a, const QRect &b, int tolerance)
{
    return qAbs(a.left() - b.left()) <= tolerance && qAbs(a.top() - b.top()) <= tolerance
           && qAbs(a.right() - b.right()) <= tolerance && qAbs(a.bottom() - b.bottom()) <= tolerance;
}

// An element on the canvas: the box it shows in, in dots (a barcode's
// picture, a text's frame), turned as it stands.
struct CanvasElement
{
    QRect box;
    bool barcode = false;
};

QList<CanvasElement> canvasElements(QGraphicsScene *scene)
{
    QList<CanvasElement> elements;
    for (QGraphicsItem *item : scene->items()) {
        CanvasElement element;
        QRectF own;
        if (auto *bars = dynamic_cast<LabelPixmapItem *>(item)) {
            own = QRectF(QPointF(0, 0), bars->pixmap().size());
            element.barcode = true;
        } else if (dynamic_cast<LabelTextItem *>(item)) {
            own = item->boundingRect();
        } else {
            continue;
        }
        const QRectF shown = item->mapRectToScene(own);
        element.box = QRect(QPoint(qRound(shown.left()), qRound(shown.top())),
                            QSize(qRound(shown.width()), qRound(shown.height())));
        elements << element;
    }
    return elements;
}

// The text of the barcode found in `area` of `image` with zxing, inside a
// white quiet zone; empty when none scans.
QString scanned(const QImage &image, const QRect &area)
{
    QImage padded(area.width() + 40, area.height() + 40, QImage::Format_Grayscale8);
    padded.fill(Qt::white);
    {
        QPainter painter(&padded);
        painter.drawImage(QPoint(20, 20), image.copy(area));
    }
    const ZXing::ImageView view(padded.constBits(), padded.width(), padded.height(), ZXing::ImageFormat::Lum,
                                padded.bytesPerLine());
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    return result.isValid() ? QString::fromStdString(result.text()) : QString();
}

} // namespace

// A private cupsd whose queue "label" hands each job to a file printer. One
// for the whole program: its CUPS clients keep the first server they reach.
struct LabelQueue
{
    bool add() { return device.listen() && cups.addQueue(QStringLiteral("label"), device.deviceUri()); }

    QTemporaryDir folder;
    CupsFixture cups;
    FilePrinter device{folder.filePath(QStringLiteral("label"))};
};

class TstLabelEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void newEditor();
    void labelSize_data();
    void labelSize();
    void listRows();
    void removeKeepsCaptionsAndSelectsLast();
    void paragraphButton();
    void replaceByTypeAndField();
    void loadSkipsUnknownTypes();
    void positionClamps_data();
    void positionClamps();
    void widthFollowsRotation();
    void eanNeedsTwelveOrThirteenCharacters();
    void testPrintReachesPrinter();
    void testPrintWithoutPrinter_data();
    void testPrintWithoutPrinter();
    void testPrintRefusedByQueue();
    void printedLabelIsTheCanvas_data();
    void printedLabelIsTheCanvas();
    void narrowBarcodePrintsNarrowestThatScans_data();
    void narrowBarcodePrintsNarrowestThatScans();
    void screenshot();

private:
    template<typename T>
    T *child(const char *name) const
    {
        T *found = editor->findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no widget %s", name);
        return found;
    }
    QStringList rows() const;
    void click(const char *name) const { child<QAbstractButton>(name)->click(); }
    void apply(const QString &step) const;
    void setSamplePattern(bool flag, int codeLength, int totalLength, bool check);

    // The program's print queue, started at its first use; null (queueError
    // says why) when no CUPS scheduler runs here.
    LabelQueue *labelQueue();

    StubHub hub;
    QPointer<LabelEdit> editor;
    std::unique_ptr<LabelQueue> sharedQueue;
    bool queueReady = false;
    QString queueError;
};

LabelQueue *TstLabelEdit::labelQueue()
{
    if (!sharedQueue) {
        sharedQueue = std::make_unique<LabelQueue>();
        if (!sharedQueue->cups.start())
            queueError = QStringLiteral("no private CUPS scheduler here: ") + sharedQueue->cups.errorString();
        else if (!sharedQueue->add())
            queueError = QStringLiteral("no print queue: ") + sharedQueue->cups.errorString();
        else
            queueReady = true;
    }
    return queueReady ? sharedQueue.get() : nullptr;
}

void TstLabelEdit::initTestCase()
{
    QFont::insertSubstitution(QStringLiteral("微软雅黑"), QStringLiteral("WenQuanYi Micro Hei"));
    hub.loadStyleTable();
}

void TstLabelEdit::setSamplePattern(bool flag, int codeLength, int totalLength, bool check)
{
    g_barcodeHasFlag = flag;
    g_pieceFormat = QStringLiteral("22");
    g_weighingFormat = QStringLiteral("21");
    g_barcodeCheckDigit = check;
    g_barcodeFieldKind[0] = 1;   // W, the product code
    g_barcodeFieldLength[0] = codeLength;
    g_barcodeFieldDecimals[0] = 0;
    g_barcodeFieldKind[1] = 2;   // E, the total
    g_barcodeFieldLength[1] = totalLength;
    g_barcodeFieldDecimals[1] = 2;
    g_barcodeFieldKind[2] = 0;
    g_lineFeed = QStringLiteral("\r\n");
}

void TstLabelEdit::init()
{
    // 22 + 5 code digits + 5 total digits + check digit: an EAN-13 sample.
    setSamplePattern(true, 5, 5, true);
    editor = new LabelEdit;
}

void TstLabelEdit::cleanup()
{
    delete editor;
    g_barcodeFieldKind[0] = g_barcodeFieldKind[1] = g_barcodeFieldKind[2] = 0;
    g_barcodeHasFlag = false;
    g_barcodeCheckDigit = false;
}

QStringList TstLabelEdit::rows() const
{
    auto *list = child<QListWidget>("listWidget_element");
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

void TstLabelEdit::newEditor()
{
    QCOMPARE(editor->getSampleBarcode().size(), 13);
    QCOMPARE(editor->getView()->size(), QSize(320, 240));
    QCOMPARE(editor->getScene()->sceneRect(), QRectF(0, 0, 320, 240));
    QCOMPARE(child<QLineEdit>("lineEdit_width")->text(), QStringLiteral("40"));
    QCOMPARE(child<QLineEdit>("lineEdit_height")->text(), QStringLiteral("30"));
    QVERIFY(child<QPushButton>("pushButton_delete")->isHidden());
    QVERIFY(child<QPushButton>("pushButton_count")->isHidden());
    QCOMPARE(child<QComboBox>("comboBox_feild")->count(), 28);
    // The property page is refused while there is no element.
    click("toolButton_property");
    QCOMPARE(child<QStackedWidget>("stackedWidget")->currentIndex(), 0);
    QVERIFY(child<QToolButton>("toolButton_base")->isChecked());
    bool toast = false;
    for (QLabel *label : editor->findChildren<QLabel *>())
        toast = toast || label->text() == QStringLiteral("请添加标签元素");
    QVERIFY(toast);
}

void TstLabelEdit::labelSize_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QSize>("canvas");
    QTest::newRow("widest") << "150" << "30" << QSize(1200, 240);
    QTest::newRow("highest") << "40" << "100" << QSize(320, 800);
    QTest::newRow("too wide") << "151" << "30" << QSize(320, 240);
    QTest::newRow("zero") << "0" << "0" << QSize(320, 240);
    QTest::newRow("not a number") << "ab" << "30" << QSize(320, 240);
}

void TstLabelEdit::labelSize()
{
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QSize, canvas);
    child<QLineEdit>("lineEdit_width")->setText(width);
    child<QLineEdit>("lineEdit_height")->setText(height);
    QCOMPARE(editor->getView()->size(), canvas);
    QCOMPARE(editor->getScene()->sceneRect().size(), QSizeF(canvas));
}

void TstLabelEdit::listRows()
{
    click("pushButton_barcode");
    click("pushButton_text");
    click("pushButton_barcode");
    QCOMPARE(rows(), (QStringList{"条码-1", "条码-2", "文本"}));
    click("pushButton_qrcode");
    QCOMPARE(rows(), (QStringList{"条码-1", "条码-2", "二维码-3", "文本"}));
    click("pushButton_weight");
    QCOMPARE(rows(), (QStringList{"条码-1", "条码-2", "二维码-3", "文本", "12.555kg"}));
    QCOMPARE(child<QStackedWidget>("stackedWidget")->currentIndex(), 3);
    auto *list = child<QListWidget>("listWidget_element");
    QCOMPARE(list->currentRow(), 4);

    // Clicking on the canvas makes an element current and highlights its row.
    const QList<QGraphicsItem *> items = editor->getScene()->items(Qt::AscendingOrder);
    LabelPixmapItem *second = nullptr;
    LabelTextItem *text = nullptr;
    for (QGraphicsItem *item : items) {
        if (auto *barcode = dynamic_cast<LabelPixmapItem *>(item); barcode && barcode->getOrder() == 1)
            second = barcode;
        if (auto *t = dynamic_cast<LabelTextItem *>(item); t && t->getOrder() == 0)
            text = t;
    }
    QVERIFY(second && text);
    second->emitClicked();
    QCOMPARE(list->currentRow(), 1);
    text->emitClicked();
    QCOMPARE(list->currentRow(), 3);

    // Typing the content renames the element's row.
    child<QLineEdit>("lineEdit_value")->setText(QStringLiteral("Hello"));
    QCOMPARE(rows().at(3), QStringLiteral("Hello"));
    QCOMPARE(text->getItem().value, QStringLiteral("Hello"));
}

void TstLabelEdit::removeKeepsCaptionsAndSelectsLast()
{
    click("pushButton_barcode");
    click("pushButton_barcode");
    click("pushButton_text");
    click("pushButton_name");
    // The first barcode becomes current through the list.
    click("toolButton_element");
    auto *list = child<QListWidget>("listWidget_element");
    list->setCurrentRow(0);
    emit list->itemClicked(list->item(0));
    click("pushButton_item_remove");
    QCOMPARE(rows(), (QStringList{"条码-2", "文本", "红心火龙果"}));
    // The last text element is current now.
    QCOMPARE(list->currentRow(), 2);
    click("pushButton_item_remove");
    click("pushButton_item_remove");
    QCOMPARE(rows(), (QStringList{"条码-2"}));
    click("pushButton_barcode");
    QCOMPARE(rows(), (QStringList{"条码-2", "条码-2"}));
    click("pushButton_item_remove");
    click("pushButton_item_remove");
    QVERIFY(rows().isEmpty());
    QCOMPARE(child<QStackedWidget>("stackedWidget")->currentIndex(), 0);
    QVERIFY(editor->getScene()->items().isEmpty());
}

void TstLabelEdit::paragraphButton()
{
    auto *button = child<QPushButton>("pushButton_part_5");
    button->setFocus();
    button->click();
    QCOMPARE(rows(), (QStringList{"段落5"}));
    const QList<QGraphicsItem *> items = editor->getScene()->items();
    QCOMPARE(items.size(), 1);
    QCOMPARE(static_cast<LabelTextItem *>(items.first())->getItem().field, QStringLiteral("part5"));
}

void TstLabelEdit::replaceByTypeAndField()
{
    click("pushButton_barcode");
    click("pushButton_text");
    auto *type = child<QComboBox>("comboBox_type");
    QCOMPARE(type->currentIndex(), 0);
    QVERIFY(child<QComboBox>("comboBox_feild")->isHidden());
    type->setCurrentIndex(1);
    QCOMPARE(rows(), (QStringList{"条码-1", "红心火龙果"}));
    child<QComboBox>("comboBox_feild")->setCurrentIndex(22);   // "段落3"
    QCOMPARE(rows(), (QStringList{"条码-1", "段落3"}));
    child<QComboBox>("comboBox_feild")->setCurrentIndex(7);    // "重量/数量"
    QCOMPARE(rows().last(), QStringLiteral("12.555kg"));
    QVERIFY(!child<QPushButton>("pushButton_show_unit")->isHidden());
    QVERIFY(child<QPushButton>("pushButton_show_unit")->isChecked());
    QVERIFY(child<QPushButton>("pushButton_check_bit")->isHidden());
}

void TstLabelEdit::loadSkipsUnknownTypes()
{
    LabelPrint label;
    label.id = 7;
    label.name = QStringLiteral("Stored");
    label.width = 50;
    label.height = 40;
    label.type = 2;
    label.rotate = 180;
    LabelPrintItem text;
    text.type = QStringLiteral("txt");
    text.field = QStringLiteral("mc");
    text.value = QStringLiteral("Apple");
    text.font_size = 15;
    LabelPrintItem barcode;
    barcode.type = QStringLiteral("tm");
    barcode.tmlx = QStringLiteral("EAN");
    barcode.value = QStringLiteral("barcode");
    barcode.x = 20;
    barcode.y = 100;
    LabelPrintItem strange = text;
    strange.type = QStringLiteral("xyz");
    label.items = {text, barcode, strange};

    click("pushButton_text");   // an earlier element goes
    editor->loadLabel(label, false);
    QCOMPARE(rows().size(), 2);
    QCOMPARE(rows().first(), QStringLiteral("条码-1"));
    QCOMPARE(editor->getView()->size(), QSize(400, 320));
    QCOMPARE(child<QComboBox>("comboBox_label_type")->currentIndex(), 1);
    QCOMPARE(child<QComboBox>("comboBox_rotate")->currentText(), QStringLiteral("180"));
    QVERIFY(!child<QPushButton>("pushButton_delete")->isHidden());
    // The first barcode element is current and shown.
    QCOMPARE(child<QListWidget>("listWidget_element")->currentRow(), 0);
    QCOMPARE(child<QLineEdit>("lineEdit_item_x")->text(), QStringLiteral("20"));
    QCOMPARE(child<QComboBox>("comboBox_barcode")->currentIndex(), 1);
}

void TstLabelEdit::positionClamps_data()
{
    QTest::addColumn<QString>("rotate");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("turned barcode at 300") << "90" << "300" << "252";
    QTest::newRow("negative") << "0" << "-5" << "0";
    QTest::newRow("inside") << "0" << "30" << "30";
    QTest::newRow("flat barcode at 300") << "0" << "300" << "74";
    QTest::newRow("not a number") << "0" << "x" << "0";
}

void TstLabelEdit::positionClamps()
{
    QFETCH(QString, rotate);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    click("pushButton_barcode");
    // 246 dots: the new barcode's 123 modules at two dots each.
    child<QLineEdit>("lineEdit_item_width")->setText(QStringLiteral("246"));
    child<QComboBox>("comboBox_item_rotate")->setCurrentText(rotate);
    auto *x = child<QLineEdit>("lineEdit_item_x");
    x->setText(typed);
    QCOMPARE(x->text(), shown);
    const QList<QGraphicsItem *> items = editor->getScene()->items();
    QCOMPARE(static_cast<LabelPixmapItem *>(items.first())->getItem().x, shown.toInt());
    // "-" at 0 gives -1, which the slot turns back into 0.
    x->setText(QStringLiteral("0"));
    click("pushButton_x_reduce");
    QCOMPARE(x->text(), QStringLiteral("0"));
}

void TstLabelEdit::widthFollowsRotation()
{
    click("pushButton_text");
    auto *width = child<QLineEdit>("lineEdit_item_width");
    child<QLineEdit>("lineEdit_item_x")->setText(QStringLiteral("272"));
    QCOMPARE(child<QLineEdit>("lineEdit_item_x")->text(), QStringLiteral("272"));
    // 10 mm at x 272 on a 40 mm label leaves 48 dots: the box shows 6.
    width->setText(QStringLiteral("10"));
    QCOMPARE(width->text(), QStringLiteral("6"));
    LabelTextItem *item = static_cast<LabelTextItem *>(editor->getScene()->items().first());
    QCOMPARE(item->getItem().width, 48);
    width->setText(QString());
    QCOMPARE(item->getItem().w_wrap, 1);

    // Turned by 90, the width is limited by the label height and y.
    child<QLineEdit>("lineEdit_item_x")->setText(QStringLiteral("0"));
    child<QComboBox>("comboBox_item_rotate")->setCurrentText(QStringLiteral("90"));
    child<QLineEdit>("lineEdit_item_y")->setText(QStringLiteral("100"));
    const int y = child<QLineEdit>("lineEdit_item_y")->text().toInt();
    width->setText(QStringLiteral("35"));   // 280 dots
    QCOMPARE(item->getItem().width, 240 - y);
    QCOMPARE(width->text(), QString::number((240 - y) / 8));
}

void TstLabelEdit::eanNeedsTwelveOrThirteenCharacters()
{
    // 22 + 11 code digits + 5 total digits: 18 characters.
    delete editor;
    setSamplePattern(true, 11, 5, false);
    editor = new LabelEdit;
    QCOMPARE(editor->getSampleBarcode().size(), 18);
    click("pushButton_barcode");
    auto *kind = child<QComboBox>("comboBox_barcode");
    kind->setCurrentIndex(1);
    QCOMPARE(kind->currentIndex(), 0);
    const QList<QGraphicsItem *> items = editor->getScene()->items();
    auto *item = static_cast<LabelPixmapItem *>(items.first());
    QCOMPARE(item->getItem().tmlx, QStringLiteral("Code128"));
    bool toast = false;
    for (QLabel *label : editor->findChildren<QLabel *>())
        toast = toast || label->text() == QStringLiteral("条码格式不支持该类型");
    QVERIFY(toast);
    // A QR code is always allowed: its rows go, the scale starts at 1.
    kind->setCurrentIndex(2);
    QCOMPARE(item->getItem().tmlx, QStringLiteral("QR"));
    QVERIFY(child<QComboBox>("comboBox_hri")->isHidden());
    QVERIFY(child<QComboBox>("comboBox_fontSize")->isHidden());
    QVERIFY(child<QLineEdit>("lineEdit_item_height")->isHidden());
    QCOMPARE(child<QLineEdit>("lineEdit_item_scale")->text(), QStringLiteral("1.000"));
}

void TstLabelEdit::testPrintReachesPrinter()
{
    LabelQueue *queue = labelQueue();
    if (!queue)
        QSKIP(qPrintable(queueError));
    const int before = queue->device.jobCount();
    YaloLabelPrinter printer(QStringLiteral("label"), 0, 0, 0, 0);
    hub.printer = &printer;

    click("pushButton_barcode");
    child<QLineEdit>("lineEdit_item_y")->setText(QStringLiteral("150"));
    click("pushButton_text");
    child<QLineEdit>("lineEdit_item_x")->setText(QStringLiteral("20"));
    child<QLineEdit>("lineEdit_item_y")->setText(QStringLiteral("20"));

    const LabelPrint sent = editor->buildLabelRecord(LabelEdit::RecordKind::TestPrint);
    QCOMPARE(sent.id, -1);
    QCOMPARE(sent.type, 0);
    QCOMPARE(sent.barcode, editor->getSampleBarcode());   // the barcode the canvas shows
    QCOMPARE(sent.items.size(), 2);
    QCOMPARE(sent.items.at(0).type, QStringLiteral("txt"));   // text elements first
    QCOMPARE(sent.items.at(1).type, QStringLiteral("tm"));
    QCOMPARE(sent.items.at(1).y, 150);

    ToastRecorder toasts(editor);
    click("pushButton_test");
    QVERIFY(queue->device.waitForJobs(before + 1));
    QCOMPARE(toasts.texts(), QStringList());   // a good print says nothing
    const QByteArray job = queue->device.job(before);
    QVERIFY2(job.startsWith("SIZE 40 mm,30 mm\nGAP 2 mm, 0 mm\nCLS\nBITMAP 0,0,40,240,0,"), job.left(80).constData());
    QVERIFY(job.endsWith("\nPRINT 1\n"));
    QCOMPARE(job.size(), qsizetype(QByteArray("SIZE 40 mm,30 mm\nGAP 2 mm, 0 mm\nCLS\nBITMAP 0,0,40,240,0,").size()
                                   + 40 * 240 + QByteArray("\nPRINT 1\n").size()));

    // The same elements printed straight through the library give the same bytes.
    LabelPrint expected;
    expected.id = -1;
    expected.width = 40;
    expected.height = 30;
    expected.barcode = editor->getSampleBarcode();
    expected.items = sent.items;
    QVERIFY(printer.printLabel(expected));
    QVERIFY(queue->device.waitForJobs(before + 2));
    QCOMPARE(queue->device.job(before + 1), job);
    // Something is drawn: the bitmap is not blank.
    QVERIFY(job.count(char(0xff)) < 40 * 240);
    hub.printer = nullptr;
}

void TstLabelEdit::testPrintWithoutPrinter_data()
{
    QTest::addColumn<bool>("printerObject");
    QTest::newRow("no printer at all") << false;
    QTest::newRow("none chosen in the settings") << true;
}

void TstLabelEdit::testPrintWithoutPrinter()
{
    QFETCH(bool, printerObject);
    // The hub keeps a printer object even when the settings chose none.
    TempStore store([this](SqLite *db) { hub.sqLite = db; });
    YaloLabelPrinter printer(QString(), 0, 0, 0, 0);
    hub.printer = printerObject ? &printer : nullptr;
    click("pushButton_text");
    ToastRecorder toasts(editor);
    click("pushButton_test");
    QCOMPARE(toasts.texts(), QStringList{QStringLiteral("标签打印失败：未选择打印机")});
    hub.printer = nullptr;
}

void TstLabelEdit::testPrintRefusedByQueue()
{
    LabelQueue *queue = labelQueue();
    if (!queue)
        QSKIP(qPrintable(queueError));
    const int before = queue->device.jobCount();
    QVERIFY2(queue->cups.setAcceptingJobs(QStringLiteral("label"), false), qPrintable(queue->cups.errorString()));
    const auto accept = qScopeGuard([queue] { queue->cups.setAcceptingJobs(QStringLiteral("label"), true); });
    TempStore store([this](SqLite *db) { hub.sqLite = db; });
    QVERIFY(store.get()->setKeyValue(QStringLiteral("k = 'print_set'"), QStringLiteral("printerName"),
                                     QStringLiteral("label")));
    YaloLabelPrinter printer(QStringLiteral("label"), 0, 0, 0, 0);
    hub.printer = &printer;
    click("pushButton_text");
    ToastRecorder toasts(editor);
    click("pushButton_test");
    QCOMPARE(toasts.texts(), QStringList{QStringLiteral("标签打印失败：打印机未连接或拒绝了打印任务")});
    QCOMPARE(queue->device.jobCount(), before);
    hub.printer = nullptr;
}

// One step on the form: "name" clicks that button; "name=text" types the
// text into that line edit or picks it in that box; "name=#n" picks row n.
void TstLabelEdit::apply(const QString &step) const
{
    const int equals = step.indexOf(QLatin1Char('='));
    const QString name = equals < 0 ? step : step.left(equals);
    const QString value = step.mid(equals + 1);
    QWidget *widget = editor->findChild<QWidget *>(name);
    QVERIFY2(widget, qPrintable(name));
    if (equals < 0) {
        auto *button = qobject_cast<QAbstractButton *>(widget);
        QVERIFY2(button, qPrintable(name));
        button->click();
    } else if (auto *line = qobject_cast<QLineEdit *>(widget)) {
        line->setText(value);
    } else if (auto *box = qobject_cast<QComboBox *>(widget)) {
        if (value.startsWith(QLatin1Char('#')))
            box->setCurrentIndex(value.mid(1).toInt());
        else
            box->setCurrentText(value);
        QVERIFY2(box->currentText() == value || value.startsWith(QLatin1Char('#')), qPrintable(step));
    } else {
        QFAIL(qPrintable(step));
    }
}

void TstLabelEdit::printedLabelIsTheCanvas_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("QR code and barcode")
        << QStringList{"pushButton_qrcode", "lineEdit_item_x=200", "lineEdit_item_y=100",
                       "pushButton_barcode", "lineEdit_item_x=8", "lineEdit_item_y=150"};
    QTest::newRow("QR code 15 mm wide, a step larger")
        << QStringList{"pushButton_qrcode", "lineEdit_item_width=15", "pushButton_scale_plus",
                       "lineEdit_item_x=40", "lineEdit_item_y=30"};
    QTest::newRow("Code 128 15 mm high, digits below")
        << QStringList{"pushButton_barcode", "lineEdit_item_height=15", "comboBox_hri=#2",
                       "lineEdit_item_x=10", "lineEdit_item_y=40"};
    QTest::newRow("EAN-13, digits above and below")
        << QStringList{"pushButton_barcode", "comboBox_barcode=#1", "comboBox_hri=#3",
                       "lineEdit_item_x=20", "lineEdit_item_y=30"};
    QTest::newRow("barcode turned, then placed")
        << QStringList{"pushButton_barcode", "comboBox_item_rotate=90", "lineEdit_item_x=100", "lineEdit_item_y=0"};
    QTest::newRow("barcode placed, then turned")
        << QStringList{"pushButton_barcode", "lineEdit_item_x=60", "lineEdit_item_y=20", "comboBox_item_rotate=90"};
    QTest::newRow("barcode with digits, a step smaller, turned 270")
        << QStringList{"pushButton_barcode", "comboBox_hri=#2", "pushButton_scale_reduce",
                       "lineEdit_item_x=200", "lineEdit_item_y=20", "comboBox_item_rotate=270"};
    QTest::newRow("text and price")
        << QStringList{"pushButton_text", "lineEdit_item_x=10", "lineEdit_item_y=10",
                       "pushButton_price", "lineEdit_item_x=100", "lineEdit_item_y=120"};
    QTest::newRow("weight without its unit")
        << QStringList{"pushButton_weight", "pushButton_show_unit", "lineEdit_item_x=60", "lineEdit_item_y=60"};
    QTest::newRow("name at 30 points, placed, then turned")
        << QStringList{"pushButton_name", "comboBox_fontSize=30", "lineEdit_item_x=20", "lineEdit_item_y=20",
                       "comboBox_item_rotate=90"};
    QTest::newRow("text wrapped at 10 mm")
        << QStringList{"pushButton_text", "lineEdit_value=红心火龙果 新鲜水果 特价", "lineEdit_item_width=10",
                       "lineEdit_item_x=150", "lineEdit_item_y=20"};
}

void TstLabelEdit::printedLabelIsTheCanvas()
{
    QFETCH(QStringList, steps);
    LabelQueue *queue = labelQueue();
    if (!queue)
        QSKIP(qPrintable(queueError));
    const int before = queue->device.jobCount();
    YaloLabelPrinter printer(QStringLiteral("label"), 0, 0, 0, 0);
    hub.printer = &printer;
    for (const QString &step : steps) {
        apply(step);
        if (QTest::currentTestFailed())
            return;
    }

    click("pushButton_test");
    QVERIFY(queue->device.waitForJobs(before + 1));
    hub.printer = nullptr;
    const QImage printed = tsplBitmap(queue->device.job(before));
    QCOMPARE(printed.size(), QSize(320, 240));
    editor->getScene()->clearSelection();
    const QImage canvas = editor->findChild<QGraphicsView *>()->grab().toImage();
    QCOMPARE(canvas.size(), QSize(320, 240));

    if (QLatin1String(QTest::currentDataTag()) == QLatin1String("QR code and barcode")) {
        // The canvas beside the printed label, for a reviewer.
        QImage both(2 * 320 + 8, 240, QImage::Format_RGB32);
        both.fill(Qt::gray);
        QPainter painter(&both);
        painter.drawImage(0, 0, canvas);
        painter.drawImage(320 + 8, 0, printed);
        painter.end();
        QVERIFY(QDir().mkpath(screenshotFolder()));
        QVERIFY(both.save(QDir(screenshotFolder()).filePath(QStringLiteral("labeledit_canvas_and_print.png"))));
    }
    const QList<CanvasElement> elements = canvasElements(editor->getScene());
    QCOMPARE(elements.size(), steps.filter(QRegularExpression(QStringLiteral("^pushButton_(qrcode|barcode|text|price|weight|name)$"))).size());
    const int near = 2;   // dots around a box: edge pixels of smoothed glyphs
    QImage elsewhere = printed;
    for (const CanvasElement &element : elements) {
        const QRect around = element.box.adjusted(-near, -near, near, near);
        const QRect ink = inkBox(printed, around);
        const QRect shown = inkBox(canvas, around);
        const QString where = QStringLiteral("box %1, printed %2, shown %3")
                                  .arg(boxText(element.box), boxText(ink), boxText(shown));
        QVERIFY2(!ink.isNull(), qPrintable(where));
        // Printed where and as large as the canvas shows it.
        QVERIFY2(sameBox(ink, shown, 1), qPrintable(where));
        // Bars and digits fill the picture but for a glyph's side bearing; a
        // QR code keeps whole dots per module, centred in its square.
        if (element.barcode)
            QVERIFY2(sameBox(ink, element.box, 3 + qMin(element.box.width(), element.box.height()) / 10),
                     qPrintable(where));
        else
            QVERIFY2(element.box.adjusted(-1, -1, 1, 1).contains(ink), qPrintable(where));
        for (int y = qMax(0, around.top()); y <= qMin(elsewhere.height() - 1, around.bottom()); ++y)
            for (int x = qMax(0, around.left()); x <= qMin(elsewhere.width() - 1, around.right()); ++x)
                elsewhere.setPixel(x, y, qRgb(255, 255, 255));
    }
    // Nothing prints outside the elements' boxes.
    QCOMPARE(boxText(inkBox(elsewhere, elsewhere.rect())), boxText(QRect()));
}

void TstLabelEdit::narrowBarcodePrintsNarrowestThatScans_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("format");
    // Widened to two dots per module first, then narrowed below one.
    QTest::newRow("Code 128 at 1 mm") << QStringList{"pushButton_barcode", "lineEdit_item_width=35", "lineEdit_item_width=1"}
                                      << int(BarcodeType::Code128);
    QTest::newRow("EAN-13 at 1 mm")
        << QStringList{"pushButton_barcode", "comboBox_barcode=#1", "lineEdit_item_width=35", "lineEdit_item_width=1"}
        << int(BarcodeType::EAN13);
    QTest::newRow("Code 128 at 14 mm, a step smaller")
        << QStringList{"pushButton_barcode", "lineEdit_item_width=35", "lineEdit_item_width=14", "pushButton_scale_reduce"}
        << int(BarcodeType::Code128);
}

// A barcode narrowed below one dot per module keeps the narrowest symbol, in
// the editor and on the label, and the printed label scans.
void TstLabelEdit::narrowBarcodePrintsNarrowestThatScans()
{
    QFETCH(QStringList, steps);
    QFETCH(int, format);
    LabelQueue *queue = labelQueue();
    if (!queue)
        QSKIP(qPrintable(queueError));
    const int before = queue->device.jobCount();
    YaloLabelPrinter printer(QStringLiteral("label"), 0, 0, 0, 0);
    hub.printer = &printer;
    for (const QString &step : steps) {
        apply(step);
        if (QTest::currentTestFailed())
            return;
    }
    const QString sample = editor->getSampleBarcode();
    const QImage narrowest = BarcodeImage::draw(sample, BarcodeType(format), 0, 68, 0, 15);
    QVERIFY(!narrowest.isNull());
    auto *bars = static_cast<LabelPixmapItem *>(editor->getScene()->items().first());
    // The canvas shows the barcode as it prints, not the picture before.
    QCOMPARE(bars->pixmap().width(), narrowest.width());
    QCOMPARE(scanned(bars->pixmap().toImage(), QRect(QPoint(0, 0), bars->pixmap().size())), sample);

    ToastRecorder toasts(editor);
    click("pushButton_test");
    QVERIFY(queue->device.waitForJobs(before + 1));
    hub.printer = nullptr;
    QCOMPARE(toasts.texts(), QStringList());
    const QImage printed = tsplBitmap(queue->device.job(before));
    QCOMPARE(printed.size(), QSize(320, 240));
    const QRect ink = inkBox(printed, printed.rect());
    QCOMPARE(ink.width(), narrowest.width());
    QCOMPARE(scanned(printed, printed.rect()), sample);
}

void TstLabelEdit::screenshot()
{
    // The editor fills the screen it opens on.
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    click("pushButton_text");
    child<QLineEdit>("lineEdit_item_x")->setText(QStringLiteral("16"));
    child<QLineEdit>("lineEdit_item_y")->setText(QStringLiteral("8"));
    click("pushButton_barcode");
    child<QComboBox>("comboBox_barcode")->setCurrentIndex(1);
    child<QLineEdit>("lineEdit_item_x")->setText(QStringLiteral("16"));
    child<QLineEdit>("lineEdit_item_y")->setText(QStringLiteral("60"));
    click("pushButton_qrcode");
    child<QLineEdit>("lineEdit_item_x")->setText(QStringLiteral("216"));
    child<QLineEdit>("lineEdit_item_y")->setText(QStringLiteral("140"));
    QCOMPARE(rows(), (QStringList{"条码-1", "二维码-2", "文本"}));
    saveScreenshot(editor, QStringLiteral("labeledit"));
}

QTEST_MAIN(TstLabelEdit)
#include "tst_labeledit.moc"

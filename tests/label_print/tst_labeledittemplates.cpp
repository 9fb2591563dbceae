// The label editor's bottom bar, driven the way a shop uses it: the editor
// opened from the add card or a template card of the settings window's label
// page (or of the template chooser opened there), its buttons clicked, its
// questions and file dialogs answered by clicking, on a temporary store.
// Save, change, delete, the name test, a refused save, export and import,
// and the upload to a cloud on loopback.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>
#include <memory>

#include "../setting/settingswindow.h"
#include "dialogprobe.h"
#include "filebytes.h"
#include "labeledit.h"
#include "labelink.h"
#include "labelpixmapitem.h"
#include "labelselection.h"
#include "labeltemplates.h"
#include "labeltemplete.h"
#include "loopbackhttpserver.h"
#include "mytablewidget.h"
#include "screenshot.h"
#include "sendinput.h"
#include "settingwidget.h"
#include "tempstore.h"
#include "utils.h"
#include "yalolabelprinter.h"

namespace {

// Looks the child up by object name through the whole widget tree below `window`, not just its
// direct children. A null window gives null, so callers can chain lookups without checking each
// one.
template<typename T = QWidget>
T *child(QWidget *window, const char *name)
{
    return window ? window->findChild<T *>(QLatin1String(name)) : nullptr;
}

// The editor that is open, or null.
LabelEdit *openEditor()
{
    // Only a visible editor counts: an editor that has been hidden but not yet deleted is skipped.
    // The first visible one found among the top-level widgets is returned.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *editor = qobject_cast<LabelEdit *>(top); editor && editor->isVisible())
            return editor;
    }
    return nullptr;
}

void clickButton(QWidget *window, const char *name)
{
    auto *button = child<QAbstractButton>(window, name);
    // QVERIFY2 inside a void helper returns only from the helper. The failure is recorded, but the
    // calling test function keeps running, so a missing or hidden button shows up as this failure
    // followed by later ones.
    QVERIFY2(button, name);
    QVERIFY2(button->isVisible(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Types into a line edit the way a Chinese input method does: the text
// committed at the cursor.
void typeText(QLineEdit *edit, const QString &text)
{
    // The commit is inserted at the cursor and replaces nothing unless text is selected, so
    // callers clear the edit first when they want only `text` in it.
    edit->setFocus();
    // The whole string arrives in one commit event rather than as separate key presses, the way a
    // finished input-method composition reaches the widget.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(edit, &commit);
}

// Shows the editor's element page (base or data) and clicks one of its buttons.
void addElement(LabelEdit *editor, const char *page, const char *button)
{
    clickButton(editor, page);
    clickButton(editor, button);
}

// What a file dialog showed when it was answered.
struct FileDialogSeen
{
    // Stays false when no visible file dialog was found before the caller reads it, which is how a
    // test tells that the button opened no dialog.
    bool shown = false;
    QString title;
    QString proposedName;
    QStringList filters;
};

// Answers the next file dialog: types `path` into its name field and clicks
// its accept button; an empty path clicks cancel.
std::shared_ptr<FileDialogSeen> answerFileDialog(const QString &path)
{
    // The record is shared between the timer's lambda and the caller, so the caller can read what
    // the dialog showed after the click has returned.
    auto seen = std::make_shared<FileDialogSeen>();
    // The file dialog runs its own modal event loop, so the answer has to come from a timer that
    // fires inside that loop. The timer polls every 20 ms and deletes itself once it has found a
    // dialog.
    auto *timer = new QTimer;
    timer->setInterval(20);
    // The last visible QFileDialog among the top-level widgets is the one answered.
    QObject::connect(timer, &QTimer::timeout, [timer, path, seen] {
        QFileDialog *dialog = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *open = qobject_cast<QFileDialog *>(w); open && open->isVisible())
                dialog = open;
        }
        // No dialog yet: keep polling on the next tick.
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        seen->shown = true;
        seen->title = dialog->windowTitle();
        seen->filters = dialog->nameFilters();
        // These children are looked up by their object names inside the dialog. The name field's
        // text, read before it is overwritten, is the name the editor proposed.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (name)
            seen->proposedName = name->text();
        auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        // A dialog without these children is rejected, so the modal loop still ends and the click
        // that opened it can return.
        if (!buttons || !name) {
            dialog->reject();
            return;
        }
        // An empty path means cancel. The dialog closes and the editor sees no file.
        if (path.isEmpty()) {
            buttons->button(QDialogButtonBox::Cancel)->click();
            return;
        }
        name->setText(path);
        // Which button accepts depends on the dialog's mode: Save for an export dialog, Open for
        // an import dialog.
        const QDialogButtonBox::StandardButton accept =
            dialog->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save : QDialogButtonBox::Open;
        buttons->button(accept)->click();
    });
    timer->start();
    return seen;
}

// The template rows by name: id, or -1.
int templateId(SqLite *db, const QString &name)
{
    // The id of the first row with this name. The editor refuses duplicate names on save, so the
    // tests expect at most one such row.
    const SqlRows rows = db->selectSqlValue(QStringLiteral("id"), QStringLiteral("name = ?"),
                                            QStringLiteral("labelTemplete"), {name});
    return rows.isEmpty() ? -1 : rows.first().value(0).toInt();
}

QString column(SqLite *db, int id, const QString &name)
{
    // Reads one column of the template row with this id, converted to a string (for example "0"
    // for `public`, or the format JSON).
    return db->selectSqlValue(name, QStringLiteral("id = ?"), QStringLiteral("labelTemplete"), {id})
        .value(0)
        .value(0)
        .toString();
}

int elementRows(SqLite *db, int id)
{
    // Counts the element rows linked to template `id` through label_id. A deleted template must
    // leave 0 here.
    return db->countSqlValue(QStringLiteral("labelTempleteItem"), QStringLiteral("*"), QStringLiteral("label_id = ?"),
                             {id});
}

int templateCount(SqLite *db)
{
    return db->countSqlValue(QStringLiteral("labelTemplete"), QStringLiteral("*"), QString());
}

// The template JSON without its name ("mc" outside and inside "bq"), as
// compact text.
QByteArray withoutName(const QString &json)
{
    // "bq" holds the inner template as a JSON string inside the outer JSON, so it is parsed
    // separately before its name can be removed.
    QJsonObject outer = QJsonDocument::fromJson(json.toUtf8()).object();
    QJsonObject inner = QJsonDocument::fromJson(outer.value(QLatin1String("bq")).toString().toUtf8()).object();
    outer.remove(QStringLiteral("mc"));
    inner.remove(QStringLiteral("mc"));
    // Both templates being compared pass through here the same way. Compact output and
    // QJsonObject's sorted keys make equal content give equal bytes.
    outer.insert(QStringLiteral("bq"), inner);
    return QJsonDocument(outer).toJson(QJsonDocument::Compact);
}

// The editor's (first) barcode element, or null.
LabelPixmapItem *barcodeOf(LabelEdit *editor)
{
    // QGraphicsScene::items() lists items from top to bottom of the stacking order, so "first"
    // means the topmost barcode.
    for (QGraphicsItem *item : editor->getScene()->items()) {
        if (auto *bars = dynamic_cast<LabelPixmapItem *>(item))
            return bars;
    }
    return nullptr;
}

// The box a barcode element shows in on the canvas, in dots, turned as it stands.
QRect canvasBox(LabelPixmapItem *bars)
{
    // The pixmap rectangle is mapped through the item's whole transform, so for a 90° turn the
    // 160×120 picture gives a box 120 wide and 160 high. toRect then rounds it to whole dots.
    return bars->mapRectToScene(QRectF(QPointF(0, 0), bars->pixmap().size())).toRect();
}

// Types into a line edit of the editor's property page, replacing its text.
void retype(LabelEdit *editor, const char *name, const QString &text)
{
    auto *edit = editor->findChild<QLineEdit *>(QLatin1String(name));
    QVERIFY2(edit, name);
    // Selecting first makes the key clicks replace the old value. The QCOMPARE after them checks
    // that the field's input rules accepted every character.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QCOMPARE(edit->text(), text);
}

// Both paths end in DEV-1, the device id that upload() stores before the editor builds its
// requests.
const QByteArray tokenPath = "/peloapi/index.php/api/token/get/DEV-1";
const QByteArray uploadPath = "/peloapi/index.php/api/lab/add/DEV-1";

} // namespace

class TstLabelEditTemplates : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void saveChangeAndDelete();
    void chooserFollowsEditor();
    void failedSaveChangesNothing_data();
    void failedSaveChangesNothing();
    void exportThenImport();
    void barcodeKeepsItsSize_data();
    void barcodeKeepsItsSize();
    void upload_data();
    void upload();

private:
    // The settings window on its label page, own tab showing.
    SettingWidget *openLabelPage();
    // The grid of the label page's own templates. Its cell 0 is the add card, which is why an
    // empty list counts 1.
    MyTableWidget *ownGrid() const { return child<MyTableWidget>(window, "widget_private_label"); }
    LabelTemplete *ownCard(int id) const { return cardIn(ownGrid(), id); }
    // Static so it can search any grid, including the chooser's. A null grid gives null.
    static LabelTemplete *cardIn(MyTableWidget *grid, int id);
    // Clicks the add card of `grid` (the label page's own list when null)
    // and returns the editor it opened.
    LabelEdit *editorFromAddCard(MyTableWidget *grid = nullptr);
    // A text and a barcode element and a name.
    void fillNewTemplate(LabelEdit *editor, const QString &name);
    void closeEditor(LabelEdit *editor);

    // A fresh temporary store for each test function, created in init() and dropped in cleanup().
    std::unique_ptr<TempStore> store;
    // Installed on the hub as its posLink, so applying a template on a card can be checked through
    // labelTemplateOfType.
    std::unique_ptr<YaloSendInput> posLink;
    // Becomes null by itself when the settings window is deleted, so cleanup() and openLabelPage()
    // never touch a dead window.
    QPointer<SettingWidget> window;
};

void TstLabelEditTemplates::initTestCase()
{
    // Substitutes an installed font for the UI font family, so text on the canvas, in previews and
    // in screenshots is drawn with a real font.
    QFont::insertSubstitution(QStringLiteral("微软雅黑"), QStringLiteral("WenQuanYi Micro Hei"));
    // The suffix contains this process's id, so two test processes running at the same time get
    // different values.
    qputenv("YALO_SENDINPUT_KEY_SUFFIX", "-labeledit-" + QByteArray::number(QCoreApplication::applicationPid()));
}

void TstLabelEditTemplates::init()
{
    // Each test function starts from an empty store with the style table loaded, so ids and counts
    // start from nothing.
    store = std::make_unique<TempStore>();
    store->hub()->loadStyleTable();
    posLink = std::make_unique<YaloSendInput>();
    // The link must be set on the hub before any window opens that applies templates.
    store->hub()->posLink = posLink.get();
}

void TstLabelEditTemplates::cleanup()
{
    // Answers "no" to every message box a failed test left open, one at a time, until none
    // remains.
    while (answerMessageBox(false)) {
    }
    // Editors and choosers a failed test left open.
    QList<QPointer<QWidget>> windows;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (qobject_cast<LabelEdit *>(top) || qobject_cast<LabelSelection *>(top))
            windows << top;
    }
    // Held in QPointers, so a window already deleted together with another (as its child, say) is
    // skipped and not deleted twice.
    for (const QPointer<QWidget> &open : windows)
        delete open.data();
    // Deleted before the link and the store it uses are dropped.
    delete window.data();
    posLink.reset();
    store.reset();
}

SettingWidget *TstLabelEditTemplates::openLabelPage()
{
    // Reuses or creates the settings window for this hub; `window` tracks it.
    SettingWidget *w = openSettingsWindow(store->hub(), window);
    if (!w)
        return nullptr;
    w->showSetting();
    if (!QTest::qWaitForWindowExposed(w))
        return nullptr;
    // The two clicks select the label-print page and then its own-templates tab. These buttons are
    // assumed to exist, so a missing one crashes here rather than failing a check.
    child<QAbstractButton>(w, "pushButton_label_print")->click();
    child<QAbstractButton>(w, "pushButton_private_label_temp")->click();
    // The lists are filled just after the window shows.
    if (!QTest::qWaitFor([this] { return ownGrid()->count() >= 1; }, 5000))
        return nullptr;
    return w;
}

LabelTemplete *TstLabelEditTemplates::cardIn(MyTableWidget *grid, int id)
{
    // Cards of any mode other than 0, such as the add card (mode 2), are skipped. A null grid
    // simply matches nothing.
    for (int i = 0; grid && i < grid->count(); ++i) {
        auto *card = qobject_cast<LabelTemplete *>(grid->widgetAt(i));
        if (card && card->cardMode() == 0 && card->getLabelPrint().id == id)
            return card;
    }
    return nullptr;
}

LabelEdit *TstLabelEditTemplates::editorFromAddCard(MyTableWidget *grid)
{
    // The add card must sit in cell 0 and be in mode 2. Otherwise no click is made and null is
    // returned.
    auto *add = qobject_cast<LabelTemplete *>((grid ? grid : ownGrid())->widgetAt(0));
    if (!add || add->cardMode() != 2)
        return nullptr;
    // Clicked at (10, 10), a point near the card's top-left corner.
    QTest::mouseClick(add, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    LabelEdit *editor = openEditor();
    // Returns null unless the click left a visible editor that was then exposed on screen.
    return editor && QTest::qWaitForWindowExposed(editor) ? editor : nullptr;
}

void TstLabelEditTemplates::fillNewTemplate(LabelEdit *editor, const QString &name)
{
    // Each element is added from the base page. After the barcode is added it is the current
    // element, so the property edits that follow change the barcode, not the text.
    addElement(editor, "toolButton_base", "pushButton_text");
    addElement(editor, "toolButton_base", "pushButton_barcode");
    // The barcode below the text.
    auto *y = child<QLineEdit>(editor, "lineEdit_item_y");
    y->selectAll();
    QTest::keyClicks(y, QStringLiteral("64"));
    // The name is typed last, so the elements are already on the canvas when the caller saves.
    auto *nameEdit = child<QLineEdit>(editor, "lineEdit_name");
    // Cleared first because the committed text is inserted at the cursor and does not replace what
    // is there.
    nameEdit->clear();
    typeText(nameEdit, name);
    QCOMPARE(nameEdit->text(), name);
}

void TstLabelEditTemplates::closeEditor(LabelEdit *editor)
{
    // The guard becomes null only when the editor object is deleted, so the wait that follows
    // checks that exit destroys the editor, not merely hides it.
    QPointer<LabelEdit> open(editor);
    clickButton(editor, "pushButton_exit");
    // Retries until the editor is gone, up to QTRY's default timeout.
    QTRY_VERIFY(!open);
}

void TstLabelEditTemplates::saveChangeAndDelete()
{
    SqLite *db = store->get();
    SettingWidget *w = openLabelPage();
    QVERIFY(w);
    // On a fresh store only the add card is present.
    QCOMPARE(ownGrid()->count(), 1);   // the add card alone

    // A new template: a text and a barcode, saved.
    LabelEdit *editor = editorFromAddCard();
    QVERIFY(editor);
    // A template that was never saved has no delete button.
    QVERIFY(child<QPushButton>(editor, "pushButton_delete")->isHidden());
    clickButton(editor, "pushButton_save");
    // An empty name is refused first, before any check of the elements. The second save, with a
    // name but no elements, gets the missing-elements toast, and neither save writes a row.
    QCOMPARE(lastToast(editor), QStringLiteral("标签名称不能为空"));
    auto *nameEdit = child<QLineEdit>(editor, "lineEdit_name");
    typeText(nameEdit, QStringLiteral("空模板"));
    clickButton(editor, "pushButton_save");
    QCOMPARE(lastToast(editor), QStringLiteral("请添加标签元素"));
    QCOMPARE(templateCount(db), 0);

    // Fixed size so the screenshot taken below always has the same layout.
    editor->setFixedSize(1280, 800);   // a common till screen, for the picture below
    fillNewTemplate(editor, QStringLiteral("我的标签"));
    // Clears the earlier toasts so that lastToast can only show the result of this save.
    clearToasts(editor);
    clickButton(editor, "pushButton_save");
    QCOMPARE(lastToast(editor), QStringLiteral("保存成功"));
    QVERIFY(child<QPushButton>(editor, "pushButton_delete")->isVisible());
    const int id = templateId(db, QStringLiteral("我的标签"));
    QVERIFY(id > 0);
    QCOMPARE(templateCount(db), 1);
    QCOMPARE(elementRows(db, id), 2);
    QCOMPARE(column(db, id, QStringLiteral("public")), QStringLiteral("0"));
    // A new template is 40 × 30, the size behind the 320 × 240 preview checked below: 8 dots per
    // unit on each side.
    QCOMPARE(column(db, id, QStringLiteral("size")), QStringLiteral("40 * 30"));
    const QString preview = QStringLiteral("img/label_private/label_%1.png").arg(id);
    QCOMPARE(column(db, id, QStringLiteral("image_path")), preview);
    QVERIFY(QFile::exists(QDir(store->path()).filePath(preview)));
    const QImage picture(preview);
    // 40 × 8 = 320 wide and 30 × 8 = 240 high.
    QCOMPARE(picture.size(), QSize(320, 240));
    // The base64 column must hold exactly the bytes of the PNG file on disk.
    QCOMPARE(QByteArray::fromBase64(column(db, id, QStringLiteral("image_base64")).toLatin1()), fileBytes(preview));
    // The format JSON carries the name in "mc" and the canvas, as a nested JSON string, in "bq",
    // whose "el" array has one entry per element.
    const QJsonObject format = QJsonDocument::fromJson(column(db, id, QStringLiteral("format")).toUtf8()).object();
    QCOMPARE(format.value(QLatin1String("mc")).toString(), QStringLiteral("我的标签"));
    QCOMPARE(QJsonDocument::fromJson(format.value(QLatin1String("bq")).toString().toUtf8())
                 .object()
                 .value(QLatin1String("el"))
                 .toArray()
                 .size(),
             2);

    // Its card shows on the label page at once.
    QTRY_VERIFY(ownCard(id));
    // The add card plus the new card, with no duplicate.
    QCOMPARE(ownGrid()->count(), 2);
    QVERIFY(!saveScreenshot(editor, QStringLiteral("labeledit_saved")).isEmpty());
    // Scrolls the outer scroll area so the own-template list sits 60 px below its top edge, which
    // keeps the new card inside the screenshot.
    if (auto *area = child<QScrollArea>(w, "scrollArea_private_label")) {
        for (QWidget *up = area->parentWidget(); up; up = up->parentWidget()) {
            if (auto *outer = qobject_cast<QScrollArea *>(up)) {
                // mapTo gives the inner area's offset inside the outer area's content widget. That
                // offset is where the scroll bar must point.
                outer->verticalScrollBar()->setValue(area->mapTo(outer->widget(), QPoint(0, 0)).y() - 60);
                break;
            }
        }
    }
    w->setFixedSize(1280, 800);
    QVERIFY(!saveScreenshot(w, QStringLiteral("settingwidget_label_own_card")).isEmpty());
    closeEditor(editor);

    // Reopened from its card, changed, saved: the same row, elements replaced.
    LabelTemplete *card = ownCard(id);
    // The card the editor reopens from. The pointer is kept to check later that the same card
    // follows the second save.
    QVERIFY(card);
    clickButton(card, "pushButton_edit");
    editor = openEditor();
    QVERIFY(editor);
    QCOMPARE(child<QLineEdit>(editor, "lineEdit_name")->text(), QStringLiteral("我的标签"));
    QCOMPARE(child<QListWidget>(editor, "listWidget_element")->count(), 2);
    QVERIFY(child<QPushButton>(editor, "pushButton_delete")->isVisible());
    // Adds a third element from the data page. The three element rows checked after the save show
    // that the old rows were replaced, not added to.
    addElement(editor, "toolButton_data", "pushButton_name");
    auto *width = child<QLineEdit>(editor, "lineEdit_width");
    width->selectAll();
    QTest::keyClicks(width, QStringLiteral("50"));
    clickButton(editor, "pushButton_save");
    QCOMPARE(lastToast(editor), QStringLiteral("保存成功"));
    QCOMPARE(templateCount(db), 1);
    QCOMPARE(templateId(db, QStringLiteral("我的标签")), id);
    QCOMPARE(elementRows(db, id), 3);
    QCOMPARE(column(db, id, QStringLiteral("width")), QStringLiteral("50"));
    // Width 50 gives 50 × 8 = 400 dots, while the height stays 30 × 8 = 240.
    QCOMPARE(QImage(preview).size(), QSize(400, 240));
    // The card kept from before is updated in place; it is not swapped for a new one.
    QCOMPARE(card->getLabelPrint().width, 50);   // the card follows the save
    closeEditor(editor);

    // A second template of the same name is refused and writes nothing.
    editor = editorFromAddCard();
    QVERIFY(editor);
    editor->setFixedSize(1280, 800);   // a common till screen, for the picture below
    // Same name as the stored template, so the save must be refused.
    fillNewTemplate(editor, QStringLiteral("我的标签"));
    clickButton(editor, "pushButton_save");
    QCOMPARE(lastToast(editor), QStringLiteral("标签名称已存在"));
    QCOMPARE(templateCount(db), 1);
    // Still 3 rows: the refused save wrote no elements under the existing id.
    QCOMPARE(elementRows(db, id), 3);
    QVERIFY(child<QPushButton>(editor, "pushButton_delete")->isHidden());
    closeEditor(editor);

    // Applied on its card, then deleted from its editor: the rows, the
    // preview, the print cache and the card go.
    card = ownCard(id);
    QVERIFY(card);
    // Applying the card makes it the type-0 template that the link reports.
    clickButton(card, "pushButton_apply");
    // posLink is the link that init() installed on the hub, so this reads what the apply just set.
    QCOMPARE(posLink->labelTemplateOfType(0).id, id);
    card = ownCard(id);
    clickButton(card, "pushButton_edit");
    editor = openEditor();
    QVERIFY(editor);
    // Guard used to check that the editor stays after the cancelled delete and goes after the
    // confirmed one.
    QPointer<LabelEdit> deleting(editor);
    clickButton(editor, "pushButton_delete");
    QVERIFY(messageBoxText().contains(QStringLiteral("确认删除此标签模板？")));
    // Answering "no" must keep the row and leave the editor open.
    QVERIFY(answerMessageBox(false));   // cancel keeps it
    QCOMPARE(templateCount(db), 1);
    QVERIFY(deleting);
    clickButton(editor, "pushButton_delete");
    QVERIFY(answerMessageBox(true));
    QTRY_VERIFY(!deleting);
    // Deleting removes the template row, its element rows and its preview file. It also clears the
    // type-0 template on the link, because this template was the one applied.
    QCOMPARE(templateCount(db), 0);
    QCOMPARE(elementRows(db, id), 0);
    QVERIFY(!QFile::exists(preview));
    // The template applied a few steps earlier no longer counts as the link's type-0 template.
    QVERIFY(!posLink->hasLabelTemplateType0());
    QTRY_COMPARE(ownGrid()->count(), 1);
    QVERIFY(!ownCard(id));
}

void TstLabelEditTemplates::chooserFollowsEditor()
{
    SqLite *db = store->get();
    SettingWidget *w = openLabelPage();
    QVERIFY(w);
    // The empty single-label slot opens the chooser for type 0.
    auto *slot = child<LabelTemplete>(w, "widget_single_label");
    // Clicked at (10, 10) on the empty single-label slot. The chooser that opens is found below as
    // the last visible LabelSelection.
    QTest::mouseClick(slot, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // QPointer, so the check at the end can see that close really deleted the chooser.
    QPointer<LabelSelection> chooser;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *open = qobject_cast<LabelSelection *>(top); open && open->isVisible())
            chooser = open;
    }
    QVERIFY(chooser);
    clickButton(chooser, "pushButton_private_label_temp");
    auto *grid = child<MyTableWidget>(chooser, "widget_private_label");
    // The chooser's own list starts with its add card only.
    QCOMPARE(grid->count(), 1);

    // A template made from the chooser's add card shows there once saved,
    // and its second save keeps it there.
    LabelEdit *editor = editorFromAddCard(grid);
    QVERIFY(editor);
    fillNewTemplate(editor, QStringLiteral("选来的"));
    clickButton(editor, "pushButton_save");
    QCOMPARE(lastToast(editor), QStringLiteral("保存成功"));
    const int id = templateId(db, QStringLiteral("选来的"));
    QTRY_VERIFY(cardIn(grid, id));
    // A second save of the same template must not add a second card to the chooser.
    clickButton(editor, "pushButton_save");
    // Read right after the save, with no waiting: the add card plus exactly one template card.
    QCOMPARE(grid->count(), 2);
    // Deleted in the same editor: the chooser's card goes.
    QPointer<LabelEdit> deleting(editor);
    clickButton(editor, "pushButton_delete");
    QVERIFY(answerMessageBox(true));
    QTRY_VERIFY(!deleting);
    QTRY_COMPARE(grid->count(), 1);
    QCOMPARE(templateCount(db), 0);

    // Made again, then deleted from the editor of the chooser's card.
    editor = editorFromAddCard(grid);
    // A new editor from the chooser's add card. This time the delete happens in an editor reopened
    // from the chooser's card rather than in the one that made the template.
    QVERIFY(editor);
    fillNewTemplate(editor, QStringLiteral("再来"));
    clickButton(editor, "pushButton_save");
    closeEditor(editor);
    const int again = templateId(db, QStringLiteral("再来"));
    QTRY_VERIFY(cardIn(grid, again));
    // Looked up again each time, since the grid's cards are found by id and not by a kept pointer.
    clickButton(cardIn(grid, again), "pushButton_edit");
    editor = openEditor();
    QVERIFY(editor);
    deleting = editor;
    clickButton(editor, "pushButton_delete");
    QVERIFY(answerMessageBox(true));
    QTRY_VERIFY(!deleting);
    QTRY_COMPARE(grid->count(), 1);
    QCOMPARE(templateCount(db), 0);
    // Closing the chooser must delete it, which the QPointer shows.
    clickButton(chooser, "pushButton_close");
    QTRY_VERIFY(!chooser);
}

void TstLabelEditTemplates::failedSaveChangesNothing_data()
{
    // `stored` picks whether the failing save overwrites a saved template or would create a new
    // one. `refuseRows` picks whether the database or the preview file makes it fail.
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("refuseRows");
    QTest::newRow("stored template, statement refused") << true << true;
    QTest::newRow("stored template, preview not writable") << true << false;
    QTest::newRow("new template, statement refused") << false << true;
    QTest::newRow("new template, preview not writable") << false << false;
}

void TstLabelEditTemplates::failedSaveChangesNothing()
{
    QFETCH(bool, stored);
    QFETCH(bool, refuseRows);
    SqLite *db = store->get();
    QVERIFY(openLabelPage());
    LabelEdit *editor = editorFromAddCard();
    QVERIFY(editor);
    fillNewTemplate(editor, QStringLiteral("原样"));
    // Without a first save the template has no id. The preview path below is built from id 1, the
    // id the failing save would give it.
    int id = 1;   // the id a first template takes
    QByteArray previewBefore;
    QString formatBefore;
    if (stored) {
        clickButton(editor, "pushButton_save");
        QCOMPARE(lastToast(editor), QStringLiteral("保存成功"));
        id = templateId(db, QStringLiteral("原样"));
        previewBefore = fileBytes(QStringLiteral("img/label_private/label_%1.png").arg(id));
        QVERIFY(!previewBefore.isEmpty());
        formatBefore = column(db, id, QStringLiteral("format"));
        // A change that shows in the picture and in the rows.
        addElement(editor, "toolButton_base", "pushButton_qrcode");
        // The name change comes with the QR code that was just added. After the failure the stored
        // name must still be the old one.
        auto *nameEdit = child<QLineEdit>(editor, "lineEdit_name");
        nameEdit->clear();
        typeText(nameEdit, QStringLiteral("改过"));
    }
    // The preview path built from the stored id, or from 1 for a template that was never saved.
    const QString preview = QStringLiteral("img/label_private/label_%1.png").arg(id);
    if (refuseRows) {
        // The trigger aborts every insert into the element table, so any save that writes element
        // rows fails in the database.
        QVERIFY(db->execSqlValues({{QStringLiteral("create trigger refuse before insert on labelTempleteItem "
                                                   "begin select raise(abort, 'refused'); end"),
                                    {}}}));
    } else {
        // A folder where the picture should go cannot be replaced by a file.
        QFile::remove(preview);
        // With a directory standing at the PNG's path, writing the preview fails while the
        // database accepts the rows.
        QVERIFY(QDir().mkpath(preview));
    }
    // Toasts cleared, so lastToast shows only this save's result.
    clearToasts(editor);
    clickButton(editor, "pushButton_save");
    // Both ways of failing must give the same failure toast.
    QCOMPARE(lastToast(editor), QStringLiteral("保存失败"));

    if (stored) {
        QCOMPARE(templateCount(db), 1);
        QCOMPARE(templateId(db, QStringLiteral("原样")), id);
        // The format, name and element count must be those of the first save. Nothing of the
        // failed save may remain in the rows.
        QCOMPARE(column(db, id, QStringLiteral("format")), formatBefore);
        // The first save's text and barcode, without the QR code added before the failing save.
        QCOMPARE(elementRows(db, id), 2);
        if (refuseRows)
            QCOMPARE(fileBytes(preview), previewBefore);   // the old picture is back
        QVERIFY(child<QPushButton>(editor, "pushButton_delete")->isVisible());
    } else {
        QCOMPARE(templateCount(db), 0);
        QCOMPARE(db->countSqlValue(QStringLiteral("labelTempleteItem"), QStringLiteral("*"), QString()), 0);
        if (refuseRows)
            QVERIFY(!QFile::exists(preview));
        // A new template stays unsaved: no delete button and no card on the label page.
        QVERIFY(child<QPushButton>(editor, "pushButton_delete")->isHidden());
        QCOMPARE(ownGrid()->count(), 1);
    }
}

void TstLabelEditTemplates::exportThenImport()
{
    SqLite *db = store->get();
    QTemporaryDir files;
    QVERIFY(openLabelPage());
    LabelEdit *editor = editorFromAddCard();
    QVERIFY(editor);
    fillNewTemplate(editor, QStringLiteral("带出"));
    // Three elements on the canvas: text, barcode and QR code. The import later checks for all
    // three.
    addElement(editor, "toolButton_base", "pushButton_qrcode");
    // A negative offset, checked after the import to make sure the sign survives the file.
    auto *offset = child<QLineEdit>(editor, "lineEdit_offset_Y");
    offset->selectAll();
    QTest::keyClicks(offset, QStringLiteral("-2"));

    // Export: the dialog's title, name and filter; the file holds the JSON.
    const QString path = files.filePath(QStringLiteral("carried.txt"));
    // Set up before the click, because the click blocks until the dialog is answered.
    std::shared_ptr<FileDialogSeen> seen = answerFileDialog(path);
    clickButton(editor, "pushButton_output");
    // The export opened a dialog, and its title, proposed name and single filter were recorded.
    QVERIFY(seen->shown);
    QCOMPARE(seen->title, QStringLiteral("导出标签模板"));
    QCOMPARE(seen->proposedName, QStringLiteral("带出.txt"));
    QCOMPARE(seen->filters, QStringList{QStringLiteral("Text files (*.txt)")});
    QCOMPARE(lastToast(editor), QStringLiteral("导出成功"));
    const QByteArray text = fileBytes(path);
    // The file starts straight with the JSON object, with no byte-order mark, and has no newline
    // after the JSON.
    QVERIFY(text.startsWith("{\"bh\":"));   // no byte-order mark
    QVERIFY(!text.endsWith('\n'));
    QCOMPARE(templateCount(db), 0);   // export stores nothing

    // A cancelled dialog does nothing.
    seen = answerFileDialog(QString());
    // An empty path makes the helper press cancel.
    clearToasts(editor);
    clickButton(editor, "pushButton_output");
    QVERIFY(seen->shown);
    // An empty toast after a cancelled export: no success and no failure message.
    QCOMPARE(lastToast(editor), QString());

    clickButton(editor, "pushButton_save");
    QCOMPARE(lastToast(editor), QStringLiteral("保存成功"));
    const int first = templateId(db, QStringLiteral("带出"));
    closeEditor(editor);

    // A file that is not a template is refused; the canvas stays as it was.
    editor = editorFromAddCard();
    // The new editor gets one text element first, to show that a refused import leaves the canvas
    // as it was.
    QVERIFY(editor);
    addElement(editor, "toolButton_base", "pushButton_text");
    const QString other = files.filePath(QStringLiteral("other.txt"));
    QFile otherFile(other);
    QVERIFY(otherFile.open(QIODevice::WriteOnly));
    // Valid JSON but an array, not a template object, so the import must be refused.
    otherFile.write("[1,2,3]");
    otherFile.close();
    seen = answerFileDialog(other);
    clickButton(editor, "pushButton_input");
    QVERIFY(seen->shown);
    QCOMPARE(seen->title, QStringLiteral("导入标签模板"));
    QCOMPARE(seen->filters, QStringList{QStringLiteral("Text files (*.txt)")});
    QCOMPARE(lastToast(editor), QStringLiteral("导入失败"));
    // Still the one text element.
    QCOMPARE(child<QListWidget>(editor, "listWidget_element")->count(), 1);

    // Import into the new editor, save under another name: a new row whose
    // template JSON agrees with the first but for the name.
    seen = answerFileDialog(path);
    // Importing the exported file replaces the canvas: the one text element becomes the file's
    // three elements.
    clickButton(editor, "pushButton_input");
    QVERIFY(seen->shown);
    QCOMPARE(lastToast(editor), QStringLiteral("导入成功"));
    // The three elements saved in the file: text, barcode and QR code.
    QCOMPARE(child<QListWidget>(editor, "listWidget_element")->count(), 3);
    QCOMPARE(child<QLineEdit>(editor, "lineEdit_name")->text(), QStringLiteral("带出"));
    QCOMPARE(child<QLineEdit>(editor, "lineEdit_offset_Y")->text(), QStringLiteral("-2"));
    // An imported template is still new until it is saved, so there is no delete button.
    QVERIFY(child<QPushButton>(editor, "pushButton_delete")->isHidden());
    clickButton(editor, "pushButton_save");
    // The imported name is the exported one, which is stored already, so this first save is
    // refused.
    QCOMPARE(lastToast(editor), QStringLiteral("标签名称已存在"));   // still the exported name
    auto *nameEdit = child<QLineEdit>(editor, "lineEdit_name");
    nameEdit->clear();
    typeText(nameEdit, QStringLiteral("带入"));
    clickButton(editor, "pushButton_save");
    QCOMPARE(lastToast(editor), QStringLiteral("保存成功"));
    const int second = templateId(db, QStringLiteral("带入"));
    QVERIFY(second > first);
    QCOMPARE(templateCount(db), 2);
    QCOMPARE(elementRows(db, second), 3);
    // Both format JSONs must be equal once the name is removed from each: the import kept every
    // element and setting.
    QCOMPARE(withoutName(column(db, second, QStringLiteral("format"))),
             withoutName(column(db, first, QStringLiteral("format"))));
    QTRY_VERIFY(ownCard(second));
}

void TstLabelEditTemplates::barcodeKeepsItsSize_data()
{
    QTest::addColumn<bool>("throughFile");   // exported and imported, else opened again with 编辑
    QTest::addColumn<int>("rotate");
    // Each row runs a round trip, either reopening from the card or going through the file, with
    // the barcode either upright or turned 90°.
    QTest::newRow("编辑, 保存") << false << 0;
    QTest::newRow("导出, 导入, 保存") << true << 0;
    QTest::newRow("turned: 编辑, 保存") << false << 90;
    QTest::newRow("turned: 导出, 导入, 保存") << true << 90;
}

void TstLabelEditTemplates::barcodeKeepsItsSize()
{
    QFETCH(bool, throughFile);
    QFETCH(int, rotate);
    SqLite *db = store->get();
    QTemporaryDir files;
    QVERIFY(openLabelPage());
    LabelEdit *editor = editorFromAddCard();
    QVERIFY(editor);
    fillNewTemplate(editor, QStringLiteral("高条码"));
    // The barcode (current after adding it) set 15 mm (120 dots) high and
    // 20 mm (160 dots) wide on its property page.
    retype(editor, "lineEdit_item_height", QStringLiteral("15"));
    // 15 and 20 become 120 and 160 dots, 8 dots each, as the stored element checked below shows.
    retype(editor, "lineEdit_item_width", QStringLiteral("20"));
    if (rotate != 0)
        child<QComboBox>(editor, "comboBox_item_rotate")->setCurrentText(QString::number(rotate));
    // Found on the canvas, not through the property page.
    LabelPixmapItem *bars = barcodeOf(editor);
    QVERIFY(bars);
    // The barcode height in the element and the picture drawn for it must both follow the 15
    // typed.
    QCOMPARE(bars->getItem().barcode_height, 120);
    QCOMPARE(bars->pixmap().height(), 120);
    // Kept to check that the reopened editor draws the same picture in the same place.
    const QSize picture = bars->pixmap().size();
    // For the turned row the box is the picture turned on the canvas, so its width and height are
    // swapped.
    const QRect shown = canvasBox(bars);
    clickButton(editor, "pushButton_save");
    QCOMPARE(lastToast(editor), QStringLiteral("保存成功"));
    int id = templateId(db, QStringLiteral("高条码"));

    // The file route exports, closes, imports into an editor opened from the add card and renames,
    // since the original name is stored already.
    if (throughFile) {
        const QString path = files.filePath(QStringLiteral("carried.txt"));
        // The returned record is not needed here: the toast shows whether the export or import
        // worked.
        answerFileDialog(path);
        clickButton(editor, "pushButton_output");
        QCOMPARE(lastToast(editor), QStringLiteral("导出成功"));
        closeEditor(editor);
        editor = editorFromAddCard();
        QVERIFY(editor);
        answerFileDialog(path);
        clickButton(editor, "pushButton_input");
        QCOMPARE(lastToast(editor), QStringLiteral("导入成功"));
        auto *nameEdit = child<QLineEdit>(editor, "lineEdit_name");
        nameEdit->clear();
        typeText(nameEdit, QStringLiteral("带入的高条码"));
    } else {
        closeEditor(editor);
        LabelTemplete *card = ownCard(id);
        QVERIFY(card);
        clickButton(card, "pushButton_edit");
        editor = openEditor();
        QVERIFY(editor);
    }
    // The editor opens the barcode as it was set: the same picture in the same place.
    bars = barcodeOf(editor);
    QVERIFY(bars);
    // The same picture size and the same canvas box as before the round trip.
    QCOMPARE(bars->pixmap().size(), picture);
    QCOMPARE(canvasBox(bars), shown);
    QCOMPARE(child<QLineEdit>(editor, "lineEdit_item_height")->text(), QStringLiteral("15"));
    QCOMPARE(child<QLineEdit>(editor, "lineEdit_item_width")->text(), QStringLiteral("20"));
    clickButton(editor, "pushButton_save");
    QCOMPARE(lastToast(editor), QStringLiteral("保存成功"));
    if (throughFile)
        id = templateId(db, QStringLiteral("带入的高条码"));

    // The stored element keeps the size, and the label printed from the
    // store (as a pick prints it) shows the barcode where the canvas does.
    const QList<LabelPrint> stored = readLabelTemplates(QStringLiteral("id = ?"), {id});
    // Reads the template from the store as a pick would, not from the editor.
    QCOMPARE(stored.size(), 1);
    LabelPrint label = stored.first();
    LabelPrintItem element;
    // The last element of type "tm" in the list is the one checked.
    for (const LabelPrintItem &item : qAsConst(label.items)) {
        if (item.type == QLatin1String("tm"))
            element = item;
    }
    // The stored element holds the 120 × 160 dots set on the property page and the rotation of
    // this row.
    QCOMPARE(element.h_wrap, 0);
    QCOMPARE(element.barcode_height, 120);
    QCOMPARE(element.height, 120);
    QCOMPARE(element.w_wrap, 0);
    QCOMPARE(element.width, 160);
    QCOMPARE(element.rotate, rotate);
    // The label is printed with the same sample barcode value the editor shows, so the bars match
    // the canvas.
    label.barcode = editor->getSampleBarcode();
    YaloLabelPrinter printer(QString(), 0, 0, 0, 0);
    // Draws the label from the stored template. getPixmapData then returns the raster as a buffer
    // of `length` bytes.
    printer.createLabelPixmap2(label);
    int length = 0;
    // The buffer is freed with delete[] once it has been turned into an image.
    char *rows = printer.getPixmapData(length);
    // Turns the printed rows back into an image `label.width` wide. The expected 320 × 240 matches
    // the 40 × 30 label.
    const QImage printed = tsplRows(rows, length, label.width);
    delete[] rows;
    QCOMPARE(printed.size(), QSize(320, 240));
    // A box turned about its centre may stand half a dot off the grid: one dot of play.
    const QRect ink = inkBox(printed, shown.adjusted(-4, -4, 4, 4));
    // The printed ink must lie inside the shown box grown by one dot and must cover the box shrunk
    // by one dot. For a 160-wide box, ink from 158 to 162 dots wide passes.
    const QRect grown = shown.adjusted(-1, -1, 1, 1);
    const QRect shrunk = shown.adjusted(1, 1, -1, -1);
    // On failure the message gives the printed box next to the box the canvas shows.
    QVERIFY2(grown.contains(ink) && ink.contains(shrunk),
             qPrintable(boxText(ink) + QStringLiteral(" printed, shown ") + boxText(shown)));
    closeEditor(editor);
}

void TstLabelEditTemplates::upload_data()
{
    QTest::addColumn<QString>("address");   // "loopback", "closed" or empty
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("tokenReply");
    QTest::addColumn<QByteArray>("uploadReply");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<int>("requests");
    // Each row gives the server's two replies, the toast expected and how many requests reach the
    // server. The token "tok en" contains a space, to check that the token is encoded in the
    // upload's query and decoded back.
    QTest::newRow("taken") << "loopback" << "上传的标签" << QByteArray(R"({"ok":true,"token":"tok en"})")
                           << QByteArray(R"({"ok":true})") << "上传成功" << 2;
    QTest::newRow("token refused") << "loopback" << "上传的标签" << QByteArray(R"({"ok":false})") << QByteArray()
                                   << "获取token失败" << 1;
    QTest::newRow("upload refused") << "loopback" << "上传的标签" << QByteArray(R"({"ok":true,"token":"t"})")
                                    << QByteArray(R"({"ok":false,"msg":"名称重复"})") << "上传模板失败: 名称重复" << 2;
    QTest::newRow("upload refused without a reason") << "loopback" << "上传的标签" << QByteArray(R"({"ok":true,"token":"t"})")
                                                     << QByteArray(R"({"ok":false})") << "上传模板失败" << 2;
    QTest::newRow("server unreachable") << "closed" << "上传的标签" << QByteArray() << QByteArray()
                                        << "网络错误，获取token失败" << 0;
    QTest::newRow("no cloud address") << "" << "上传的标签" << QByteArray() << QByteArray() << "未配置云端地址" << 0;
    QTest::newRow("no name") << "loopback" << "" << QByteArray() << QByteArray() << "标签名称不能为空" << 0;
}

void TstLabelEditTemplates::upload()
{
    QFETCH(QString, address);
    QFETCH(QString, name);
    QFETCH(QByteArray, tokenReply);
    QFETCH(QByteArray, uploadReply);
    QFETCH(QString, notice);
    QFETCH(int, requests);
    SqLite *db = store->get();
    LoopbackHttpServer server;
    // Both replies are set in every row. A row whose token is refused never asks for the upload
    // path.
    server.setReply(tokenPath, 200, tokenReply, "application/json");
    server.setReply(uploadPath, 200, uploadReply, "application/json");
    // The device id, which the token code and both request paths are built from.
    QVERIFY(db->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("deviceId"), QStringLiteral("DEV-1")));
    // "loopback" points the cloud at this server. "closed" points it at a port where nothing
    // listens. An empty address leaves no cloud address set at all.
    if (address == QLatin1String("loopback"))
        QVERIFY(db->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("cloudAddress"),
                                server.url("/").toString()));
    else if (address == QLatin1String("closed"))
        QVERIFY(db->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("cloudAddress"),
                                QStringLiteral("http://127.0.0.1:%1/").arg(LoopbackHttpServer::closedPort())));

    // The page is opened after the settings are written.
    QVERIFY(openLabelPage());
    LabelEdit *editor = editorFromAddCard();
    QVERIFY(editor);
    fillNewTemplate(editor, name);
    // Index 1 of this combo comes out as "2" in the upload's "lb" and as type 2 in "gs".
    auto *type = child<QComboBox>(editor, "comboBox_label_type");
    type->setCurrentIndex(1);   // a fixed-price label

    // The upload asks a question first, except when the name is empty. Then only the empty-name
    // toast appears.
    clickButton(editor, "pushButton_upload");
    // No question, no message box and no request when the name is empty.
    if (name.isEmpty()) {
        QCOMPARE(lastToast(editor), notice);
        QVERIFY(!openMessageBox());
        QCOMPARE(server.requests().size(), 0);
        return;
    }
    // Answering "yes" starts the network work. The toast is awaited for up to 15 s, which leaves
    // room for the unreachable server to fail.
    QVERIFY(messageBoxText().contains(QStringLiteral("是否上传模板？")));
    QVERIFY(answerMessageBox(true));
    // Waits until the expected toast appears.
    QTRY_COMPARE_WITH_TIMEOUT(lastToast(editor), notice, 15000);
    QCOMPARE(server.requests().size(), requests);
    QCOMPARE(templateCount(db), 0);   // an upload stores nothing
    if (requests == 0)
        return;

    const LoopbackHttpRequest token = server.requests().at(0);
    // First request: GET of the token path.
    QCOMPARE(token.method, QByteArray("GET"));
    QCOMPARE(token.path, tokenPath);
    // The code is the MD5 of the device id followed by today's date written as yyyyMMdd.
    QCOMPARE(QUrlQuery(QString::fromLatin1(token.query)).queryItemValue(QStringLiteral("code")),
             getMd5(QStringLiteral("DEV-1") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
    if (requests < 2)
        return;

    const LoopbackHttpRequest post = server.requests().at(1);
    QCOMPARE(post.method, QByteArray("POST"));
    QCOMPARE(post.path, uploadPath);
    const QUrlQuery query(QString::fromLatin1(post.query));
    // Compared fully decoded, so a token with a space must come back unchanged after its trip
    // through the query.
    QCOMPARE(query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded),
             QJsonDocument::fromJson(tokenReply).object().value(QLatin1String("token")).toString());
    // Only the start of the header is checked, so a charset parameter after the type still passes.
    QVERIFY(post.headers.value("content-type").startsWith("application/json"));
    QJsonParseError error;
    const QJsonObject body = QJsonDocument::fromJson(post.body, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // Exactly these seven keys, listed in QJsonObject's sorted order, each with a string value,
    // numbers included.
    QCOMPARE(body.keys(), (QStringList{"gs", "h", "img", "lang", "lb", "mc", "w"}));
    for (const QString &key : body.keys())
        QVERIFY2(body.value(key).isString(), qPrintable(key));
    QCOMPARE(body.value(QLatin1String("mc")).toString(), name);
    // The label type chosen above, the language, and the size of a new template: 40 × 30.
    QCOMPARE(body.value(QLatin1String("lb")).toString(), QStringLiteral("2"));
    QCOMPARE(body.value(QLatin1String("lang")).toString(), QStringLiteral("1"));
    QCOMPARE(body.value(QLatin1String("w")).toString(), QStringLiteral("40"));
    QCOMPARE(body.value(QLatin1String("h")).toString(), QStringLiteral("30"));
    QImage picture;
    // "img" is a base64 PNG of the 320 × 240 preview.
    QVERIFY(picture.loadFromData(QByteArray::fromBase64(body.value(QLatin1String("img")).toString().toLatin1()), "PNG"));
    QCOMPARE(picture.size(), QSize(320, 240));
    // "gs": the template JSON of what the canvas shows.
    const QJsonObject gs = QJsonDocument::fromJson(body.value(QLatin1String("gs")).toString().toUtf8()).object();
    QCOMPARE(gs.value(QLatin1String("mc")).toString(), name);
    // The template JSON inside "gs" is itself nested: its "bq" is another JSON string whose "el"
    // holds the two elements added by fillNewTemplate.
    QCOMPARE(gs.value(QLatin1String("type")).toInt(), 2);
    const QJsonObject bq = QJsonDocument::fromJson(gs.value(QLatin1String("bq")).toString().toUtf8()).object();
    QCOMPARE(bq.value(QLatin1String("el")).toArray().size(), 2);
}

// Creates the application object, runs each test function with its data rows, and calls init and
// cleanup around each one.
QTEST_MAIN(TstLabelEditTemplates)
#include "tst_labeledittemplates.moc"

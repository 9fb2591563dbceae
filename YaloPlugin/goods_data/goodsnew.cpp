/*
 * A product form that creates a product (no tile) or edits a tile's product, and hands the record
 * to whoever is connected to `enterEventSig` or `updateEventSig`. That receiver must answer
 * through `storeTook` or `storeFailed` while the signal is being emitted. A new picture is first
 * written to a temp file under img/temp and is renamed into place only after all checks pass; it
 * is undone when the store refuses the row. An edit sends only the columns the clerk changed,
 * merged onto the row as it is now, and asks first about values that others changed meanwhile. The
 * camera, the picture source and the upload are hooks set from outside.
 */
#include "goodsnew.h"
#include "ui_goodsnew.h"

#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QMetaMethod>
#include <functional>

#include "catalogue.h"
#include "dropshadow.h"
#include "goodslabel.h"
#include "hubinterface.h"
#include "pinyininitials.h"
#include "productpicture.h"
#include "productrows.h"
#include "reminderlabel.h"
#include "sqlite.h"
#include "unitbox.h"
#include "wholefile.h"
#include "yalomessagebox.h"
#include "windowtranslucency.h"

// Each hook may be empty; every caller checks it first and falls back to the file dialog, a toast
// or no upload.
std::function<void(GoodsNew *, bool)> GoodsNew::openPictureSource;
std::function<void(GoodsNew *, QWidget *)> GoodsNew::openCamera;
std::function<void(const QString &)> GoodsNew::uploadPicture;

namespace {

// %1 takes the picture's path. The default style adds padding so that the placeholder sits smaller
// in the frame.
const QString pictureStyle = QStringLiteral("border:1px groove gray;background-color:white;image: url(\"%1\");");
const QString defaultPictureStyle = QStringLiteral(
    "border:1px groove gray;background-color:white;image: url(:/image/setting/product_default.png); padding: 20px;");

// A file in the folder of kept product pictures: only such a file is ever
// removed or moved by the editor.
bool isKeptPicture(const QFileInfo &file)
{
    // Canonical paths resolve links and "..", so "CustomPic/../x" does not count as inside the
    // folder. When the folder is missing, its canonical path is empty and nothing matches.
    const QString folder = QDir(QStringLiteral("img/CustomPic")).canonicalPath();
    return file.isFile() && !folder.isEmpty() && file.canonicalPath() == folder;
}

void ensureFolder(const QString &path)
{
    if (QDir(path).exists())
        return;
    qDebug() << "dir not exists.";
    if (QDir().mkpath(path))
        qDebug() << "Folder created successfully.";
}

// Copies one field, named by its column, from `from` to `to`.
void copyProductField(GoodsLabelData &to, const GoodsLabelData &from, const QString &column)
{
    // Keys are the column names used in changed-column lists, and "zt" maps to isBaned. An unknown
    // column such as tm or cjrq copies nothing, so the target keeps its own value.
    static const QHash<QString, std::function<void(GoodsLabelData &, const GoodsLabelData &)>> copies{
        {QStringLiteral("bh"), [](GoodsLabelData &t, const GoodsLabelData &f) { t.bh = f.bh; }},
        {QStringLiteral("plu"), [](GoodsLabelData &t, const GoodsLabelData &f) { t.plu = f.plu; }},
        {QStringLiteral("mc"), [](GoodsLabelData &t, const GoodsLabelData &f) { t.mc = f.mc; }},
        {QStringLiteral("zjf"), [](GoodsLabelData &t, const GoodsLabelData &f) { t.zjf = f.zjf; }},
        {QStringLiteral("tp"), [](GoodsLabelData &t, const GoodsLabelData &f) { t.tp = f.tp; }},
        {QStringLiteral("bs"), [](GoodsLabelData &t, const GoodsLabelData &f) { t.bs = f.bs; }},
        {QStringLiteral("dw"), [](GoodsLabelData &t, const GoodsLabelData &f) { t.dw = f.dw; }},
        {QStringLiteral("bq"), [](GoodsLabelData &t, const GoodsLabelData &f) { t.bq = f.bq; }},
        {QStringLiteral("bzq"), [](GoodsLabelData &t, const GoodsLabelData &f) { t.bzq = f.bzq; }},
        {QStringLiteral("lsj"), [](GoodsLabelData &t, const GoodsLabelData &f) { t.lsj = f.lsj; }},
        {QStringLiteral("lbbh"), [](GoodsLabelData &t, const GoodsLabelData &f) { t.lbbh = f.lbbh; }},
        {QStringLiteral("bz"), [](GoodsLabelData &t, const GoodsLabelData &f) { t.bz = f.bz; }},
        {QStringLiteral("jzfs"), [](GoodsLabelData &t, const GoodsLabelData &f) { t.jzfs = f.jzfs; }},
        {QStringLiteral("px"), [](GoodsLabelData &t, const GoodsLabelData &f) { t.px = f.px; }},
        {QStringLiteral("zt"), [](GoodsLabelData &t, const GoodsLabelData &f) { t.isBaned = f.isBaned; }},
        {QStringLiteral("paragraphId"), [](GoodsLabelData &t, const GoodsLabelData &f) { t.paragraphId = f.paragraphId; }},
    };
    const auto copy = copies.constFind(column);
    if (copy != copies.constEnd())
        (*copy)(to, from);
}

} // namespace

// `standalone` (no parent) decides three things: application modality, whether `finish` also
// closes the editor, and whether a save writes the record back into the tile.
GoodsNew::GoodsNew(QWidget *parent, GoodsLabel *tile)
    : QWidget(parent), ui(new Ui::GoodsNew), standalone(parent == nullptr)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_NoMousePropagation);
    WindowTranslucency::apply(this);
    if (standalone)
        setWindowModality(Qt::ApplicationModal);

    if (parent) {
        move(parent->width() / 2 - width() / 2, parent->height() / 2 - height() / 2);
        // These bounds are taken once, so a parent resized later keeps the old ones. For example,
        // a parent 800 wide and a dialog 600 wide give maxX 200; x 190 with delta.x −30 moves to
        // 220, which is clamped to 200.
        maxX = parent->width() - width();
        maxY = parent->height() - height();
        connect(ui->widget, &MoveWidget::moveEventSig, this, [this](QPoint delta) {
            move(qMin(qMax(x() - delta.x(), 0), maxX), qMin(qMax(y() - delta.y(), 0), maxY));
        }, Qt::DirectConnection);
    }

    // Each entry keeps its category's code: two categories may share a name.
    ui->comboBox_category->setItemData(0, QString());
    // Without a store, only the form's entry 0, which carries an empty code, is listed, so a
    // product without a category selects it through `findData`.
    if (SqLite *store = hubStore()) {
        const SqlRows rows = store->selectSqlValue(QStringLiteral("bh, mc"), QString(), QStringLiteral("lb"));
        for (const QList<QVariant> &row : rows) {
            // One empty row stands for "no rows".
            if (row.value(0).toString().isEmpty())
                continue;
            // The entry shows the name and carries the code, which is what `findData` in
            // `selectCategory` and `fieldShownText` looks up.
            ui->comboBox_category->addItem(row.value(1).toString(), row.value(0).toString());
        }
    }
    showDefaultPicture();
    // Paragraphs are loaded before `fillFromTile`, so that `selectParagraph` finds its entry.
    loadParagraphs();
    // The form's unit entries carry their stored words too.
    on_comboBox_piece_currentIndexChanged(ui->comboBox_piece->currentIndex());

    // The lists are filled before this point because `fillFromTile` selects the category,
    // paragraph and unit by the values those lists now hold.
    if (tile) {
        label = tile;
        ui->label_title->setText(tr("商品编辑"));
        fillFromTile();
    } else {
        // A new product has no row to delete.
        ui->pushButton_del->hide();
    }

    addDropShadow(ui->widget_background, shadowGreen);
    show();
    raise();
}

GoodsNew::~GoodsNew()
{
    // A new picture that was not saved is discarded; a saved one was moved away.
    if (!tempPicture.isEmpty() && QFile::exists(QStringLiteral("img/") + tempPicture))
        QFile::remove(QStringLiteral("img/") + tempPicture);
    delete ui;
}

// `styled` records that the hub's style was applied. The message boxes opened later and the
// picture source get the same style only then.
void GoodsNew::initStyle()
{
    HubInterface *hub = HubInterface::instance();
    setStyleSheet(hub ? hub->styleSheet(QStringLiteral("GoodsNew")) : QString());
    QIcon icon;
    icon.addFile(QStringLiteral(":/image/softkey/button_off.png"), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QStringLiteral(":/image/softkey/button_on.svg"), QSize(), QIcon::Normal, QIcon::On);
    ui->pushButton_used->setIcon(icon);
    styled = true;
}

// Combo entry i (counting from 1) stands for paragraphList[i−1], so entries show positions, not
// ids: ids 4 and 9 read as entries 1 and 2. Entry 0 means no paragraph.
void GoodsNew::loadParagraphs()
{
    SqLite *store = hubStore();
    if (!store)
        return;
    const SqlRows rows = store->selectSqlValue(
        QStringLiteral("id, part1, part2, part3, part4, part5, part6, part7, part8"), QString(),
        QStringLiteral("paragraph"));
    for (const QList<QVariant> &row : rows) {
        Paragraph paragraph;
        paragraph.id = row.value(0).toInt();
        // Columns part1 to part8 go to part[0] to part[7]; a missing value becomes an empty text.
        for (int i = 0; i < 8; ++i)
            paragraph.part[i] = row.value(i + 1).toString();
        paragraphList << paragraph;
    }
    for (int i = 1; i <= paragraphList.size(); ++i)
        ui->comboBox_paragraph->addItem(QString::number(i));
}

void GoodsNew::fillFromTile()
{
    // A copy is taken: `loaded` must keep the record as it was opened, for the conflict check,
    // even after the tile is written back.
    const GoodsLabelData d = *label->data();
    loaded = d;
    ui->lineEdit_number->setText(d.bh);
    // The name is set before the mnemonic because setting the name fires `textChanged`, which
    // overwrites the mnemonic with pinyin initials.
    ui->lineEdit_name->setText(d.mc);
    selectCategory(d.lbbh);

    ui->lineEdit_mnemonic->setText(d.zjf);
    ui->lineEdit_plu->setText(d.plu);
    ui->lineEdit_note->setText(d.bz);
    // Only "计件" is sold by the piece (as at the scale); any other stored
    // mode is kept as it is until the clerk picks one.
    ui->comboBox_piece->setCurrentIndex(d.jzfs == g_pieceWord ? 0 : 1);
    // The stored word is kept so that `formRecord` writes it back unchanged while the clerk leaves
    // the combo where it was loaded.
    loadedPricingMode = d.jzfs;
    loadedPieceIndex = ui->comboBox_piece->currentIndex();
    ui->lineEdit_ddl->setText(d.bzq < 0 ? QString() : QString::number(d.bzq));
    ui->lineEdit_specific->setText(d.bq);
    ui->lineEdit_unitprice->setText(d.lsj);
    ui->spinBox_multiple->setValue(d.bs);
    ui->spinBox_sort->setValue(d.px);
    ui->pushButton_used->setChecked(!d.isBaned);

    // Called directly because `setCurrentIndex` emits nothing when the index does not change;
    // without this call the unit list would still belong to the wrong mode before `showUnit`.
    on_comboBox_piece_currentIndexChanged(ui->comboBox_piece->currentIndex());
    showUnit(d.dw);

    pictureName = d.tp;
    // A stored name with no file under img/ or as a path is dropped. The form then shows the
    // default picture, and `deleteGoodPic` never sees that name.
    if (!pictureName.isEmpty() && storedPicturePath().isEmpty())
        pictureName.clear();
    showStoredPicture();
    selectParagraph(d.paragraphId);
    // `shown` is read back from the form, so comparisons at save time go through the same
    // conversions as the form. For example, a stored shelf life of −1 shows as empty and reads
    // back as 0 in both records.
    shown = formRecord();
}

void GoodsNew::selectCategory(const QString &code)
{
    // A code without a category row stays the product's: shown as itself.
    int category = ui->comboBox_category->findData(code);
    // An unknown code adds at most one entry; the next call finds it.
    if (category < 0) {
        ui->comboBox_category->addItem(code, code);
        category = ui->comboBox_category->count() - 1;
    }
    ui->comboBox_category->setCurrentIndex(category);
}

void GoodsNew::showUnit(const QString &unit)
{
    // A unit not in the list stays the product's: shown as itself.
    showUnitKept(ui->comboBox_units, unit);
}

// A linear search. It returns the combo entry (position + 1), or 0 for an id that was not loaded,
// −1 included.
int GoodsNew::paragraphEntry(int id) const
{
    for (int i = 0; i < paragraphList.size(); ++i) {
        if (paragraphList.at(i).id == id)
            return i + 1;
    }
    return 0;
}

void GoodsNew::selectParagraph(int id)
{
    // With no paragraphs loaded, the combo keeps whatever entry the form set.
    if (!paragraphList.isEmpty())
        ui->comboBox_paragraph->setCurrentIndex(paragraphEntry(id));
}

// Reads the form as a record; tm and cjrq stay at their defaults.
GoodsLabelData GoodsNew::formRecord() const
{
    GoodsLabelData data;
    data.bh = ui->lineEdit_number->text();
    data.mc = ui->lineEdit_name->text();
    data.lbbh = ui->comboBox_category->currentData().toString();
    data.zjf = ui->lineEdit_mnemonic->text();
    data.plu = ui->lineEdit_plu->text();
    data.bz = ui->lineEdit_note->text();
    // A new product always gets one of the two words. An edited one keeps its stored word unless
    // the clerk moved the combo off its loaded index.
    data.jzfs = label && ui->comboBox_piece->currentIndex() == loadedPieceIndex
                    ? loadedPricingMode
                    : (ui->comboBox_piece->currentIndex() == 0 ? g_pieceWord : g_weighWord);
    // An empty or non-numeric text reads as 0; the OK handler refuses non-numbers before anything
    // is stored.
    data.bzq = ui->lineEdit_ddl->text().toInt();
    data.bq = ui->lineEdit_specific->text();
    data.lsj = ui->lineEdit_unitprice->text();
    data.bs = ui->spinBox_multiple->text().toInt();
    data.px = ui->spinBox_sort->text().toInt();
    data.dw = selectedUnit(ui->comboBox_units);
    data.isBaned = !ui->pushButton_used->isChecked();
    const int paragraph = ui->comboBox_paragraph->currentIndex();
    data.paragraphId = paragraph <= 0 ? -1 : paragraphList.value(paragraph - 1).id;
    // A deleted picture stores an empty name, while `pictureName` keeps the old one so that
    // `deleteGoodPic` can still find the file.
    data.tp = pictureDeleted ? QString() : pictureName;
    return data;
}

// Puts one column of `d` back into the form; a rejected conflict uses this to show the row's
// current value.
void GoodsNew::showField(const QString &column, const GoodsLabelData &d)
{
    if (column == QLatin1String("bh")) {
        ui->lineEdit_number->setText(d.bh);
    } else if (column == QLatin1String("plu")) {
        ui->lineEdit_plu->setText(d.plu);
    } else if (column == QLatin1String("mc")) {
        // The mnemonic is a field of its own here.
        const QString mnemonic = ui->lineEdit_mnemonic->text();
        // Setting the name fires `textChanged`, which would replace the mnemonic with pinyin
        // initials, so the mnemonic is saved before and restored after.
        ui->lineEdit_name->setText(d.mc);
        ui->lineEdit_mnemonic->setText(mnemonic);
    } else if (column == QLatin1String("zjf")) {
        ui->lineEdit_mnemonic->setText(d.zjf);
    } else if (column == QLatin1String("tp")) {
        // Clearing `customPicture` drops a pending new picture from the next save; its temp file
        // stays until the editor is deleted.
        pictureName = d.tp;
        customPicture.clear();
        pictureDeleted = false;
        showStoredPicture();
    } else if (column == QLatin1String("bs")) {
        ui->spinBox_multiple->setValue(d.bs);
    } else if (column == QLatin1String("px")) {
        ui->spinBox_sort->setValue(d.px);
    } else if (column == QLatin1String("bzq")) {
        ui->lineEdit_ddl->setText(d.bzq < 0 ? QString() : QString::number(d.bzq));
    } else if (column == QLatin1String("lsj")) {
        ui->lineEdit_unitprice->setText(d.lsj);
    } else if (column == QLatin1String("bq")) {
        ui->lineEdit_specific->setText(d.bq);
    } else if (column == QLatin1String("bz")) {
        ui->lineEdit_note->setText(d.bz);
    } else if (column == QLatin1String("lbbh")) {
        selectCategory(d.lbbh);
    } else if (column == QLatin1String("jzfs")) {
        // The unit is read before the mode change refills the list, and then put back; `showUnit`
        // keeps it even when the new list lacks it.
        const QString unit = selectedUnit(ui->comboBox_units);
        ui->comboBox_piece->setCurrentIndex(d.jzfs == g_pieceWord ? 0 : 1);
        loadedPricingMode = d.jzfs;
        loadedPieceIndex = ui->comboBox_piece->currentIndex();
        showUnit(unit);
    } else if (column == QLatin1String("dw")) {
        showUnit(d.dw);
    } else if (column == QLatin1String("zt")) {
        ui->pushButton_used->setChecked(!d.isBaned);
    } else if (column == QLatin1String("paragraphId")) {
        selectParagraph(d.paragraphId);
    }
}

QString GoodsNew::fieldName(const QString &column) const
{
    static const QHash<QString, const char *> names{
        {QStringLiteral("bh"), QT_TR_NOOP("编号")},       {QStringLiteral("plu"), "PLU"},
        {QStringLiteral("mc"), QT_TR_NOOP("名称")},       {QStringLiteral("zjf"), QT_TR_NOOP("助记符")},
        {QStringLiteral("tp"), QT_TR_NOOP("图片")},       {QStringLiteral("bs"), QT_TR_NOOP("倍数")},
        {QStringLiteral("dw"), QT_TR_NOOP("单位")},       {QStringLiteral("bq"), QT_TR_NOOP("特定标签")},
        {QStringLiteral("bzq"), QT_TR_NOOP("保质期")},    {QStringLiteral("lsj"), QT_TR_NOOP("单价")},
        {QStringLiteral("lbbh"), QT_TR_NOOP("类别")},     {QStringLiteral("bz"), QT_TR_NOOP("备注")},
        {QStringLiteral("jzfs"), QT_TR_NOOP("计价方式")}, {QStringLiteral("px"), QT_TR_NOOP("排序")},
        {QStringLiteral("zt"), QT_TR_NOOP("上架")},       {QStringLiteral("paragraphId"), QT_TR_NOOP("段落")}};
    // An unknown column gives an empty name.
    return tr(names.value(column, ""));
}

// Texts for the conflict question. They give the category's name rather than its code, a
// paragraph's position rather than its id, 是/否 for zt, and an empty shelf life for −1.
QString GoodsNew::fieldShownText(const QString &column, const GoodsLabelData &d) const
{
    if (column == QLatin1String("lbbh")) {
        const int at = ui->comboBox_category->findData(d.lbbh);
        return at >= 0 ? ui->comboBox_category->itemText(at) : d.lbbh;
    }
    if (column == QLatin1String("dw"))
        return displayUnitName(d.dw);
    if (column == QLatin1String("zt"))
        return d.isBaned ? tr("否") : tr("是");
    if (column == QLatin1String("bzq") && d.bzq < 0)
        return QString();
    if (column == QLatin1String("paragraphId")) {
        const int entry = paragraphEntry(d.paragraphId);
        return entry > 0 ? QString::number(entry) : tr("无");
    }
    return productFieldText(d, column);
}

void GoodsNew::showPicture(const QString &path)
{
    ui->label_add->setStyleSheet(pictureStyle.arg(path));
}

void GoodsNew::showDefaultPicture()
{
    ui->label_add->setStyleSheet(defaultPictureStyle);
}

// The stored name is tried under img/ first and then as a path of its own; the result is empty
// when neither file exists.
QString GoodsNew::storedPicturePath() const
{
    if (pictureName.isEmpty())
        return QString();
    if (QFile::exists(QStringLiteral("img/") + pictureName))
        return QStringLiteral("img/") + pictureName;
    return QFile::exists(pictureName) ? pictureName : QString();
}

void GoodsNew::showStoredPicture()
{
    const QString path = pictureDeleted ? QString() : storedPicturePath();
    if (path.isEmpty())
        showDefaultPicture();
    else
        showPicture(path);
}

// Writes the bytes to the temp file named by `saveCustomPic`, leaving `pictureName` untouched.
// Empty bytes count as a failure, so a picture that could not be read or encoded leaves the old
// picture shown.
bool GoodsNew::keepNewPicture(const QString &suffix, const QByteArray &bytes)
{
    const QString path = saveCustomPic(suffix);
    if (!bytes.isEmpty() && writeWholeFile(path, bytes)) {
        pictureDeleted = false;
        // The form shows the temp copy; the file reaches its final place only on save.
        showPicture(QStringLiteral("img/") + tempPicture);
        return true;
    }
    qDebug() << "Failed to keep the picture" << path;
    // The product keeps the picture it had.
    QFile::remove(path);
    tempPicture.clear();
    customPicture.clear();
    showStoredPicture();
    toast(tr("图片保存失败"));
    return false;
}

void GoodsNew::toast(const QString &text)
{
    new ReminderLabel(text, this, true, 1500, 0);
}

void GoodsNew::on_comboBox_piece_currentIndexChanged(int index)
{
    // Each change of mode refills the unit list, so the unit chosen before is lost unless the
    // caller puts it back, as `showField` does.
    ui->comboBox_units->clear();
    fillUnitBox(ui->comboBox_units, index == 0 ? pieceUnitWords() : weighedUnitWords());
}

void GoodsNew::on_lineEdit_number_textEdited(QString arg1)
{
    // For example, typing "012345" puts "2345" into PLU, while codes of up to 3 characters leave
    // PLU alone. Only typing fires this, so `fillFromTile`'s `setText` keeps the stored PLU.
    if (arg1.size() > 3)
        ui->lineEdit_plu->setText(arg1.right(4));
}

void GoodsNew::on_lineEdit_name_textChanged(QString arg1)
{
    // `textChanged` also fires on `setText`, which is why `showField` and `fillFromTile` set the
    // mnemonic after the name.
    ui->lineEdit_mnemonic->setText(getPinyinInitials(arg1));
}

void GoodsNew::on_pushButton_editimg_clicked()
{
    if (openPictureSource)
        openPictureSource(this, styled);
    else
        selectFile();
}

void GoodsNew::takePictureSlot()
{
    if (!openCamera) {
        toast(tr("摄像头不可用"));
        return;
    }
    // The camera window gets the editor's parent, or none for a standalone editor.
    openCamera(this, standalone ? nullptr : parentWidget());
}

void GoodsNew::savePictureSlot(QPixmap pixmap)
{
    // Encoded in memory first, so that a full disk shows as a failed write.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // A null pixmap, a buffer that will not open and a failed JPG encode all leave `bytes` empty,
    // which `keepNewPicture` reports as a failure.
    if (pixmap.isNull() || !buffer.open(QIODevice::WriteOnly) || !pixmap.save(&buffer, "JPG"))
        bytes.clear();
    keepNewPicture(QStringLiteral(".jpg"), bytes);
}

void GoodsNew::selectFile()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Select File"), QStringLiteral("img/"),
                                                      QStringLiteral(";Allfile(*.*)"));
    // A cancelled dialog returns an empty path, and nothing changes.
    if (path.isEmpty())
        return;
    useLocalFile(path);
}

void GoodsNew::useLocalFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return;
    const QString suffix = pictureSuffix(info.fileName());
    // The chosen file is only read; its permissions stay as they are.
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        qDebug() << "Picture file not readable:" << path << source.errorString();
        toast(tr("图片保存失败"));
        return;
    }
    const QByteArray bytes = source.readAll();
    // Only what decodes as a picture is a product's picture, whatever its name says.
    if (suffix.isEmpty() || QImage::fromData(bytes).isNull()) {
        qDebug() << "Not a picture file:" << info.fileName();
        toast(tr("请选择图片文件"));
        return;
    }
    keepNewPicture(suffix, bytes);
}

// The temp file takes the file name that `customPicturePath` gives for the typed code, under
// img/temp/; `customPicture` keeps the name relative to img/. Both folders are made first. A
// leftover file at the temp path is removed so the write starts fresh.
QString GoodsNew::saveCustomPic(const QString &suffix)
{
    ensureFolder(QStringLiteral("img/CustomPic"));
    ensureFolder(QStringLiteral("img/temp"));
    // A picture taken earlier in this dialog is replaced.
    if (!tempPicture.isEmpty() && QFile::exists(QStringLiteral("img/") + tempPicture))
        QFile::remove(QStringLiteral("img/") + tempPicture);
    customPicture = customPicturePath(ui->lineEdit_number->text(), suffix);
    tempPicture = QStringLiteral("temp/") + QFileInfo(customPicture).fileName();
    const QString path = QStringLiteral("img/") + tempPicture;
    if (QFile::exists(path))
        QFile::remove(path);
    return path;
}

void GoodsNew::on_pushButton_delimg_clicked()
{
    // Only a mark: files change only on save. A pending temp file stays until the editor is
    // deleted, and a new picture clears the mark again.
    pictureDeleted = true;
    customPicture.clear();
    showDefaultPicture();
}

// Runs after a save changed tp, so the product just stored no longer names the old file and is not
// counted among its users.
void GoodsNew::deleteGoodPic()
{
    const QFileInfo file(QStringLiteral("img/") + pictureName);
    // Only pictures this dialog saved are deleted, and only while no product
    // shows them: a picture of an older name may be shared by products of
    // one name.
    if (!pictureName.isEmpty() && isKeptPicture(file)) {
        bool read = false;
        const QStringList users = codesUsingPicture(pictureName, &read);
        if (!read) {
            qDebug() << "picture kept: the products that show it could not be read";
        } else if (users.isEmpty()) {
            qDebug() << "need remove";
            const bool removed = QFile::remove(file.filePath());
            qDebug() << "remove:" << (removed ? "true" : "false");
        } else {
            qDebug() << "picture kept, shown by" << users;
        }
    }
    // Cleared whether or not the file went, so a second call does nothing.
    pictureName.clear();
}

// Moves the temp picture to `target` in two renames so that each step can be undone. An existing
// file is set aside as temp + ".replaced", then temp becomes `target`; if that second rename
// fails, the set-aside file returns. The result is false, with a toast, when there is no temp file
// or a rename fails.
bool GoodsNew::placeNewPicture(const QString &target)
{
    const QString temp = QStringLiteral("img/") + tempPicture;
    replacedPicture.clear();
    bool placed = !tempPicture.isEmpty() && QFile::exists(temp);
    ensureFolder(QFileInfo(target).path());
    // A file already at the place (the product's own older picture) is set
    // aside, not deleted, until the row names the new one.
    if (placed && QFile::exists(target)) {
        const QString aside = temp + QStringLiteral(".replaced");
        // A set-aside file left from an earlier try is removed first, because QFile::rename does
        // not overwrite an existing file.
        QFile::remove(aside);
        placed = QFile::rename(target, aside);
        if (placed)
            replacedPicture = aside;
    }
    if (placed && !QFile::rename(temp, target)) {
        placed = false;
        if (!replacedPicture.isEmpty())
            QFile::rename(replacedPicture, target);
        replacedPicture.clear();
    }
    if (!placed) {
        qDebug() << "The new picture could not be put in its place:" << target;
        toast(tr("图片保存失败"));
    }
    return placed;
}

// Called after the receiver refused the row. The new file goes back to its temp name, so a later
// OK can place it again or the destructor discards it, and the set-aside file returns to `target`.
void GoodsNew::undoNewPicture(const QString &target)
{
    QFile::rename(target, QStringLiteral("img/") + tempPicture);
    if (!replacedPicture.isEmpty())
        QFile::rename(replacedPicture, target);
    replacedPicture.clear();
}

// The receiver calls `storeFailed` or `storeTook` while the save signal is being emitted; the OK
// handler reads both flags right after the emit, so an answer given later is not seen.
void GoodsNew::storeFailed()
{
    storeRefused = true;
}

void GoodsNew::storeTook()
{
    storeTaken = true;
}

// `isSignalConnected` tells whether any slot listens. The signal that matters is the delete signal
// for a delete, the update signal when editing a tile, and the enter signal when creating.
bool GoodsNew::isHeard(bool removing) const
{
    if (removing)
        return isSignalConnected(QMetaMethod::fromSignal(&GoodsNew::deleteEventSig));
    return label ? isSignalConnected(QMetaMethod::fromSignal(&GoodsNew::updateEventSig))
                 : isSignalConnected(QMetaMethod::fromSignal(&GoodsNew::enterEventSig));
}

void GoodsNew::on_pushButton_ok_clicked()
{
    const QString code = ui->lineEdit_number->text();
    const QString name = ui->lineEdit_name->text();
    if (code.isEmpty() || name.isEmpty()) {
        toast(tr("编号/名称不能为空!"));
        return;
    }
    if (ui->lineEdit_unitprice->text().isEmpty()) {
        toast(tr("单价不能为空！"));
        return;
    }
    // What the store cannot hold is refused here, while the clerk can still
    // correct it, rather than stored as something else or lost.
    if (!isStorablePrice(ui->lineEdit_unitprice->text())) {
        toast(tr("单价必须是数字！"));
        return;
    }
    // No sale has a price below zero.
    if (!isSellingPrice(ui->lineEdit_unitprice->text())) {
        toast(tr("单价不能为负数！"));
        return;
    }
    // An empty shelf life is allowed and reads as 0. Otherwise `toInt` with the ok flag refuses
    // texts such as "12d" or "1.5".
    bool shelfLifeIsNumber = true;
    if (!ui->lineEdit_ddl->text().isEmpty())
        ui->lineEdit_ddl->text().toInt(&shelfLifeIsNumber);
    if (!shelfLifeIsNumber) {
        toast(tr("保质期必须是整数！"));
        return;
    }
    // For example, "-3" passes the integer check and stops here.
    if (ui->lineEdit_ddl->text().toInt() < 0) {
        toast(tr("保质期不能为负数！"));
        return;
    }
    SqLite *store = hubStore();
    // Duplicates are checked only for a new product or a changed code. A negative count, from a
    // missing store or a failed count, is told as a save failure rather than as a duplicate.
    if (!(label && code == label->data()->bh)) {
        // Codes are compared as texts: "7" and "007" are different products.
        const int taken = store ? store->countSqlValue(QStringLiteral("pr"), QStringLiteral("*"),
                                                       QStringLiteral("bh = ?"), {code})
                                : -1;
        if (taken != 0) {
            toast(taken < 0 ? tr("保存失败") : tr("商品编号不能重复"));
            return;
        }
    }

    GoodsLabelData data = formRecord();
    GoodsLabelData current;
    QStringList changed;
    if (label) {
        // The row as it is now: a transfer, a sync or an import may have
        // stored it again while the form was open.
        if (!readCurrentRow(current))
            return;
        // A changed code takes the product's own kept picture along, so that
        // no file named after the old code is left for another product.
        if (code != shown.bh && customPicture.isEmpty() && !pictureDeleted)
            moveOwnPictureWithCode();
    }

    // Named after the code as saved, which may differ from what was typed
    // when the picture was taken. The file is in its place before the row
    // names it, and goes back when the row is not stored.
    const QString newPicture =
        customPicture.isEmpty() ? QString() : customPicturePath(code, pictureSuffix(customPicture));
    if (!newPicture.isEmpty())
        data.tp = newPicture;

    if (label) {
        // Each column except tm and cjrq is compared with `shown`, the form as it was first
        // filled, so only what the clerk touched counts as changed and differences from the form's
        // conversions do not.
        for (const QString &column : g_productColumns.split(QLatin1Char(','))) {
            if (column == QLatin1String("tm") || column == QLatin1String("cjrq"))
                continue;
            if (!sameProductField(column, productFieldText(data, column), productFieldText(shown, column)))
                changed << column;
        }
        // A new picture may get the same name as the old one (same code and suffix), so the two
        // names compare equal; it is still a new file, so tp is added by hand.
        if (!newPicture.isEmpty() && !changed.contains(QStringLiteral("tp")))
            changed << QStringLiteral("tp");
        // On a clash nothing is stored; the question box's "save" answer runs this handler again.
        const QStringList clash = conflicts(changed, data, current);
        if (!clash.isEmpty()) {
            askOverConflicts(clash, data, current);
            return;
        }
        // What the clerk changed, onto the row as it is now.
        GoodsLabelData merged = current;
        for (const QString &column : changed)
            copyProductField(merged, data, column);
        data = merged;
    } else {
        // Only a new product gets a creation time; an edit keeps the row's own value, because cjrq
        // is never in the changed list.
        data.cjrq = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }

    // Nobody left to store the record (the window that opened the editor
    // went): nothing is stored, no picture moves, and the clerk is told.
    if (!isHeard(false)) {
        qDebug() << "product editor: no receiver for the save of" << code;
        toast(tr("保存失败"));
        return;
    }
    const QString target = newPicture.isEmpty() ? QString() : QStringLiteral("img/") + newPicture;
    // `placeNewPicture` has already shown the failure, and the row is not sent.
    if (!target.isEmpty() && !placeNewPicture(target))
        return;
    storeRefused = false;
    // The changed columns are kept only while the signal is emitted; they are cleared right after
    // it returns.
    editedColumns = changed;
    storeTaken = false;
    if (label) {
        const QString before = label->data()->bh;
        // `before` is the code the tile had, so the receiver finds the row even when the clerk
        // changed the code.
        emit updateEventSig(before, data);
    } else {
        emit enterEventSig(data);
    }
    editedColumns.clear();
    // The receiver said why; the form, the pictures and the tile stay as they are.
    if (!storeTaken && !storeRefused)
        qDebug() << "product editor: the receiver did not say whether" << code << "was stored";
    if (storeRefused) {
        // The row was not stored, so the picture goes back to its temp name and the form stays
        // open as typed.
        if (!target.isEmpty())
            undoNewPicture(target);
        return;
    }

    // The file the row named before goes once no product shows it: removed,
    // or replaced by one of another name (a new suffix, a new code).
    if (!pictureName.isEmpty() && data.tp != pictureName)
        deleteGoodPic();
    if (!target.isEmpty()) {
        customPicture = newPicture;
        // The old file that was set aside is removed only now, because the stored row names the
        // new one.
        if (!replacedPicture.isEmpty())
            QFile::remove(replacedPicture);
        replacedPicture.clear();
        if (uploadPicture)
            uploadPicture(target);
    }
    // A standalone editor leaves the tile as it was.
    if (label && !standalone)
        label->setData(data);
    finish();
}

// Reads the row by the tile's code, not the typed one. Without a row, a count of 0 means the
// product is gone, and any other answer means the store could not be read; in both cases the save
// stops.
bool GoodsNew::readCurrentRow(GoodsLabelData &current)
{
    const QString code = label->data()->bh;
    QList<GoodsLabelData> rows;
    loadProducts(QStringLiteral("bh = ?"), rows, {code});
    if (!rows.isEmpty()) {
        current = rows.first();
        return true;
    }
    SqLite *store = hubStore();
    const int count = store ? store->countSqlValue(QStringLiteral("pr"), QStringLiteral("*"), QStringLiteral("bh = ?"),
                                                   {code})
                            : -1;
    // The form stays as typed; "X" leaves it.
    toast(count == 0 ? tr("该商品已不存在，未保存") : tr("保存失败"));
    return false;
}

// A changed column clashes only when the row now differs from what the clerk typed, from what was
// loaded, and from a value the clerk already saw. For example, loaded 10, typed 12, now 11 is a
// clash; now 10 or 12 is not.
QStringList GoodsNew::conflicts(const QStringList &changed, const GoodsLabelData &typed,
                                const GoodsLabelData &current) const
{
    QStringList clash;
    for (const QString &column : changed) {
        const QString now = productFieldText(current, column);
        if (sameProductField(column, now, productFieldText(typed, column))
            || sameProductField(column, now, productFieldText(loaded, column))
            || (seenUnderneath.contains(column) && sameProductField(column, now, seenUnderneath.value(column))))
            continue;
        clash << column;
    }
    return clash;
}

void GoodsNew::askOverConflicts(const QStringList &columns, const GoodsLabelData &typed, const GoodsLabelData &current)
{
    QStringList lines;
    QHash<QString, QString> now;
    for (const QString &column : columns) {
        lines << tr("%1：现为“%2”，您改为“%3”")
                     .arg(fieldName(column), fieldShownText(column, current), fieldShownText(column, typed));
        // The row's raw values are kept, not the shown texts, so that `seenUnderneath` compares
        // like with like.
        now.insert(column, productFieldText(current, column));
    }
    auto *box = new YaloMessageBox(tr("打开后该商品已被修改：\n%1\n是否保存您的修改？").arg(lines.join(QLatin1Char('\n'))),
                                   3, 0, tr("提示"));
    if (styled)
        box->initStyle();
    // Either way the clerk has seen these values: a later 保存 asks only
    // about what changes after this.
    connect(box, &YaloMessageBox::enterSig, this, [this, now] {
        for (auto it = now.begin(); it != now.end(); ++it)
            seenUnderneath.insert(it.key(), it.value());
        // The rerun passes the conflict check unless the row changed again since the question.
        on_pushButton_ok_clicked();
    });
    connect(box, &YaloMessageBox::cancelSig, this, [this, now, current] {
        for (auto it = now.begin(); it != now.end(); ++it) {
            seenUnderneath.insert(it.key(), it.value());
            // The form takes the row's value for each clashing column; the clerk's other changes
            // stay in the form.
            showField(it.key(), current);
        }
    });
}

// Copies the product's kept picture into a new temp file, so that the next save places it under
// the name for the new code and `deleteGoodPic` then removes the old file. Nothing happens when
// the file is outside the kept folder, when its users cannot be read, or when any other product
// shows it.
void GoodsNew::moveOwnPictureWithCode()
{
    const QFileInfo file(QStringLiteral("img/") + pictureName);
    if (pictureName.isEmpty() || !isKeptPicture(file))
        return;
    // A file other products show stays where it is.
    bool read = false;
    const QStringList users = codesUsingPicture(pictureName, &read);
    if (!read || users.size() > 1 || (users.size() == 1 && users.first() != label->data()->bh))
        return;
    QFile source(file.filePath());
    if (!source.open(QIODevice::ReadOnly))
        return;
    keepNewPicture(pictureSuffix(file.fileName()), source.readAll());
}

// `closeEventSig` is emitted every time; only a standalone editor closes itself.
void GoodsNew::finish()
{
    emit closeEventSig();
    if (standalone)
        close();
}

void GoodsNew::on_pushButton_del_clicked()
{
    if (!label)
        return;
    auto *box = new YaloMessageBox(tr("确定要删除吗？是否继续？"), 3, 0, tr("提示"));
    if (styled)
        box->initStyle();
    // The tile is taken now and sent with the delete once the clerk confirms; if the box is
    // cancelled, nothing happens.
    GoodsLabel *tile = label;
    connect(box, &YaloMessageBox::enterSig, this, [this, tile] {
        // Nobody left to remove the row: the editor says so and stays.
        if (!isHeard(true)) {
            toast(tr("删除失败"));
            return;
        }
        emit deleteEventSig(tile);
        finish();
    });
}

void GoodsNew::on_pushButton_clicked()
{
    // Leaves without saving; a temp picture is removed when the editor is deleted.
    finish();
}

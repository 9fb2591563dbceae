#pragma once

#include <QHash>
#include <QList>
#include <QStringList>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>

#include "goodslabeldata.h"

namespace Ui {
class GoodsNew;
}

class GoodsLabel;

// The product editor: adds a product (no tile) or edits a tile's product.
// It writes no row; the receiver of its signals stores the record. It does
// manage the product's picture files: a new picture waits in "img/temp"
// while the dialog is open and moves into "img/CustomPic" as the record is
// stored; a record the store refuses leaves the pictures as they were.
class GoodsNew : public QWidget
{
    Q_OBJECT
public:
    GoodsNew(QWidget *parent, GoodsLabel *label);
    ~GoodsNew() override;

    void initStyle();
    // Called by the receiver of enterEventSig or updateEventSig, while it
    // handles the signal, when it could not store the record: the editor
    // stays open with the form as typed, and no picture file and no tile
    // changes.
    void storeFailed();
    // While updateEventSig is handled: the columns (names of g_productColumns)
    // the clerk changed. The record handed on holds them with the rest of
    // the row as it is now; a receiver writes only these
    // (updateProductColumns), so that what arrived meanwhile stays.
    QStringList changedColumns() const { return editedColumns; }
    // Called by the receiver, while it handles the signal, once the store
    // took the record. A save that no receiver hears (the window that opened
    // the editor is gone) stores nothing: the editor says so and stays.
    void storeTook();
    // Names the new picture after the product's code (customPicturePath);
    // returns its temporary path.
    QString saveCustomPic(const QString &suffix);
    void deleteGoodPic();
    // Copies a picture file chosen by the clerk into the temporary folder.
    void useLocalFile(const QString &path);

    // Seams to the picture dialogs and the service link, which other parts of
    // the front end provide; set once at start. Without a picture source the
    // edit button goes straight to a local file; without a camera the camera
    // path reports that no camera is available.
    static std::function<void(GoodsNew *editor, bool styled)> openPictureSource;
    static std::function<void(GoodsNew *editor, QWidget *parent)> openCamera;
    // Sends a saved picture to the vendor cloud; the service link sets it and
    // sends only when a cloud address is configured.
    static std::function<void(const QString &path)> uploadPicture;

signals:
    void enterEventSig(GLDATA &data);
    void closeEventSig();
    void deleteEventSig(GoodsLabel *label);
    void updateEventSig(QString code, GLDATA &data);   // code before the edit

public slots:
    void selectFile();
    void takePictureSlot();
    void savePictureSlot(QPixmap pixmap);

private slots:
    void on_pushButton_clicked();
    void on_pushButton_del_clicked();
    void on_pushButton_ok_clicked();
    void on_pushButton_delimg_clicked();
    void on_pushButton_editimg_clicked();
    void on_lineEdit_number_textEdited(QString arg1);
    void on_lineEdit_name_textChanged(QString arg1);
    void on_comboBox_piece_currentIndexChanged(int index);

private:
    struct Paragraph
    {
        int id = -1;
        QString part[8];
    };

    void loadParagraphs();
    void fillFromTile();
    void showPicture(const QString &path);
    void showDefaultPicture();
    // The product's stored picture as a path to show; empty when it has none on disk.
    QString storedPicturePath() const;
    // The stored picture, or the default one when it was removed in the form.
    void showStoredPicture();
    // Writes a new picture to its temporary file; a failed write keeps the
    // picture the product had and says so.
    bool keepNewPicture(const QString &suffix, const QByteArray &bytes);
    // Puts the new picture in its place before the record is handed on;
    // false (told) when it could not be put there.
    bool placeNewPicture(const QString &target);
    // Puts back what placeNewPicture replaced.
    void undoNewPicture(const QString &target);
    void toast(const QString &text);
    void finish();
    // The record the form stands for now (no picture, no dates).
    GoodsLabelData formRecord() const;
    // Shows one field of `d` in its widget.
    void showField(const QString &column, const GoodsLabelData &d);
    // Edit mode: whether the row still exists as `current`; false (told) when it is gone.
    bool readCurrentRow(GoodsLabelData &current);
    // Edit mode: the columns the clerk changed that also changed underneath
    // to something else since the form was filled (or last asked about).
    QStringList conflicts(const QStringList &changed, const GoodsLabelData &typed, const GoodsLabelData &current) const;
    // Shows what changed underneath and asks whether the form's values win.
    void askOverConflicts(const QStringList &columns, const GoodsLabelData &typed, const GoodsLabelData &current);
    // An own kept picture follows a changed code: copied to the temporary
    // place, to be put in place under the new code's name as a new picture.
    void moveOwnPictureWithCode();
    QString fieldName(const QString &column) const;
    QString fieldShownText(const QString &column, const GoodsLabelData &d) const;
    void selectCategory(const QString &code);
    // The entry of comboBox_paragraph that stands for the paragraph `id` (0: none).
    int paragraphEntry(int id) const;
    void selectParagraph(int id);
    void showUnit(const QString &unit);
    // Someone is there to store (or remove) what this editor hands on.
    bool isHeard(bool removing) const;

    Ui::GoodsNew *ui;
    int maxX = 0;
    int maxY = 0;
    GoodsLabel *label = nullptr;     // edited tile, not owned; null when adding
    QString pictureName;             // the product's `tp` as loaded
    QString loadedPricingMode;       // the product's `jzfs` as loaded
    int loadedPieceIndex = -1;       // the pricing mode entry it was shown as
    bool pictureDeleted = false;
    QString customPicture;           // "CustomPic/<code>.<ext>", relative to "img/"
    QString tempPicture;             // "temp/<code>.<ext>", relative to "img/"
    QString replacedPicture;         // where a file at the new picture's place waits until the record is stored
    bool storeRefused = false;       // set by storeFailed() while a save is handed on
    bool storeTaken = false;         // set by storeTook() while a save is handed on
    bool standalone;
    QList<Paragraph> paragraphList;
    bool styled = false;
    GoodsLabelData loaded;           // edit mode: the tile's record as the form was filled from it
    GoodsLabelData shown;            // edit mode: the record the form stood for when filled
    QHash<QString, QString> seenUnderneath;   // column -> stored value the clerk was asked about
    QStringList editedColumns;       // set while updateEventSig is handled
};

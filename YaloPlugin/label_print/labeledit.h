#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "labelprint.h"
#include "labelprintitem.h"

class QButtonGroup;
class QGraphicsScene;
class QImage;
class QGraphicsView;
class QListWidgetItem;
class LabelPixmapItem;
class LabelTemplateUpload;
class LabelTextItem;

namespace Ui {
class LabelEdit;
}

// The label template editor: a full-screen window with the label's own
// settings on top, the element pages on the left and the canvas (8 dots to
// the millimetre) between two rulers. Every element is one item on the scene.
class LabelEdit : public QWidget
{
    Q_OBJECT
public:
    explicit LabelEdit(QWidget *parent = nullptr);
    ~LabelEdit() override;

    // Shows a template; isNew (an imported template) keeps the delete button hidden.
    void loadLabel(LabelPrint label, bool isNew);
    bool checkLabelInput();
    void addTextItem(LabelTextItem *item);
    void addPixmapItem(LabelPixmapItem *item);
    void showItemProperties(LabelPrintItem record);
    // What the record of the canvas is built for: save and export fill the
    // editor's own record (save keeps a shared template shared, export makes
    // it an own one), the test print a fresh one.
    enum class RecordKind { Save, Export, TestPrint };
    LabelPrint buildLabelRecord(RecordKind kind) const;
    QString getSampleBarcode() const { return sampleBarcode; }
    QGraphicsScene *getScene() const { return scene; }
    QGraphicsView *getView() const { return view; }

signals:
    void saveSig(LabelPrint &label);
    void removeSig();

private slots:
    void tool_pushButton_clicked(int index);
    void pushButton_part_clicked();
    void textItemClicked(int order);
    void pixmapItemClicked(int order);

    void on_lineEdit_name_textChanged(const QString &arg1);
    void on_lineEdit_width_textChanged(const QString &arg1);
    void on_lineEdit_height_textChanged(const QString &arg1);
    void on_lineEdit_offset_X_textChanged(const QString &arg1);
    void on_lineEdit_offset_Y_textChanged(const QString &arg1);
    void on_comboBox_label_type_currentIndexChanged(int index);

    void on_pushButton_text_clicked();
    void on_pushButton_barcode_clicked();
    void on_pushButton_qrcode_clicked();
    void on_pushButton_name_clicked();
    void on_pushButton_code_clicked();
    void on_pushButton_barcode_text_clicked();
    void on_pushButton_print_datetime_clicked();
    void on_pushButton_date_clicked();
    void on_pushButton_time_clicked();
    void on_pushButton_price_clicked();
    void on_pushButton_weight_clicked();
    void on_pushButton_peel_weight_clicked();
    void on_pushButton_amount_clicked();
    void on_pushButton_unit_clicked();
    void on_pushButton_shelf_life_clicked();
    void on_pushButton_period_clicked();
    void on_pushButton_store_name_clicked();
    void on_pushButton_plu_clicked();
    void on_pushButton_count_clicked();
    void on_pushButton_price_count_clicked();
    void on_pushButton_scale_no_clicked();
    void on_pushButton_original_price_clicked();
    void on_pushButton_original_amount_clicked();

    void on_listWidget_element_itemClicked(QListWidgetItem *item);
    void on_pushButton_item_remove_clicked();
    void on_comboBox_type_currentIndexChanged(int index);
    void on_comboBox_feild_currentIndexChanged(int index);

    void on_lineEdit_item_x_textChanged(const QString &arg1);
    void on_lineEdit_item_y_textChanged(const QString &arg1);
    void on_lineEdit_item_width_textChanged(const QString &arg1);
    void on_lineEdit_item_height_textChanged(const QString &arg1);
    void on_lineEdit_value_textChanged(const QString &arg1);
    void on_comboBox_fontSize_currentIndexChanged(const QString &arg1);
    void on_comboBox_item_rotate_currentIndexChanged(const QString &arg1);
    void on_comboBox_barcode_currentIndexChanged(int index);
    void on_comboBox_hri_currentIndexChanged(int index);
    void on_pushButton_x_reduce_clicked();
    void on_pushButton_x_plus_clicked();
    void on_pushButton_y_reduce_clicked();
    void on_pushButton_y_plus_clicked();
    void on_pushButton_check_bit_clicked();
    void on_pushButton_show_unit_clicked();
    void on_pushButton_scale_reduce_clicked();
    void on_pushButton_scale_plus_clicked();

    void on_pushButton_input_clicked();
    void on_pushButton_output_clicked();
    void on_pushButton_test_clicked();
    void on_pushButton_upload_clicked();
    void on_pushButton_save_clicked();
    void on_pushButton_delete_clicked();
    void on_pushButton_exit_clicked();

    void deleteConfirmed();
    void requestUploadToken();
    void uploadFinished(bool ok, const QString &message);

private:
    void addFieldText(int row);
    void removeCurrentText();
    void removeCurrentPixmap();
    void selectLastElement();
    void resizeCanvas(int widthDots, int heightDots);
    void notice(const QString &text);
    void stepLineEdit(QWidget *edit, int step);
    // The current element's stored corner in the X and Y boxes.
    void showCurrentCorner();
    static QString makeSampleBarcode();
    // The canvas as a picture, without the selection frame.
    QImage grabCanvas();

    Ui::LabelEdit *ui = nullptr;
    QGraphicsView *view = nullptr;
    QGraphicsScene *scene = nullptr;
    QButtonGroup *toolGroup = nullptr;
    bool ready = false;
    QList<LabelTextItem *> textItems;
    QList<LabelPixmapItem *> pixmapItems;
    int currentTextIndex = -1;
    int currentPixmapIndex = -1;
    LabelTextItem *currentTextItem = nullptr;
    LabelPixmapItem *currentPixmapItem = nullptr;
    bool positionGuard = false;
    bool currentIsText = false;
    QString sampleBarcode;
    LabelPrint label;
    bool isStored = false;
    int loadedType = 0;                      // the type the stored row has
    // Not a child: an upload under way when the editor closes still gets
    // the cloud's answer, told where the person is, and then goes.
    LabelTemplateUpload *upload = nullptr;
    bool uploading = false;                  // an upload awaits the cloud's answer
};

#pragma once

#include <QWidget>

namespace Ui {
class ShowPictures;
}

class GoodsNew;

// Asks where a product's picture comes from: the camera or a local file.
// It only reports the choice; the product editor acts on it.
class ShowPictures : public QWidget
{
    Q_OBJECT
public:
    explicit ShowPictures(QWidget *parent = nullptr);
    ~ShowPictures() override;

    void initStyle();

    // Gives the product editor this chooser and the camera dialog.
    static void attachToEditor();

signals:
    void takePicturesSig();
    void localUpdateSig();

private slots:
    void on_pushButton_take_clicked();
    void on_pushButton_local_clicked();
    void on_pushButton_close_clicked();

private:
    Ui::ShowPictures *ui;
};

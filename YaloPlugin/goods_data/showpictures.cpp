/*
 * A frameless chooser between the camera and a local file for the product editor. attachToEditor
 * installs two factories on GoodsNew: one opens this chooser with its two signals wired to the
 * editor's slots, the other opens the camera dialog, whose cropped picture goes to
 * savePictureSlot.
 */
#include "showpictures.h"
#include "ui_showpictures.h"


#include "dropshadow.h"
#include "goodsnew.h"
#include "hubinterface.h"
#include "takepictures.h"
#include "windowtranslucency.h"

ShowPictures::ShowPictures(QWidget *parent)
    : QWidget(parent), ui(new Ui::ShowPictures)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    WindowTranslucency::apply(this);
    if (parent)
        move((parent->width() - width()) / 2, (parent->height() - height()) / 2);

    addDropShadow(ui->widget_background, shadowGreen);
    show();
}

ShowPictures::~ShowPictures()
{
    delete ui;
}

void ShowPictures::initStyle()
{
    HubInterface *hub = HubInterface::instance();
    const QString sheet = hub ? hub->styleSheet(QStringLiteral("ShowPictures")) : QString();
    // With no hub or no sheet for this form, the designer's look stays.
    if (!sheet.isEmpty())
        setStyleSheet(sheet);
}

void ShowPictures::attachToEditor()
{
    GoodsNew::openPictureSource = [](GoodsNew *editor, bool styled) {
        auto *chooser = new ShowPictures(editor);
        if (styled)
            chooser->initStyle();
        connect(chooser, &ShowPictures::takePicturesSig, editor, &GoodsNew::takePictureSlot);
        connect(chooser, &ShowPictures::localUpdateSig, editor, &GoodsNew::selectFile);
    };
    GoodsNew::openCamera = [](GoodsNew *editor, QWidget *parent) {
        auto *camera = new TakePictures(parent);
        connect(camera, &TakePictures::enterSig, editor, &GoodsNew::savePictureSlot);
    };
}

void ShowPictures::on_pushButton_take_clicked()
{
    emit takePicturesSig();
    close();
}

void ShowPictures::on_pushButton_local_clicked()
{
    // The chooser closes first; deletion on close is deferred, so the signal is still sent.
    close();
    emit localUpdateSig();
}

void ShowPictures::on_pushButton_close_clicked()
{
    close();
}

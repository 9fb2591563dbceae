#pragma once

#include <QPixmap>
#include <QVector>
#include <QWidget>

#include "serviceanswer.h"

namespace Ui {
class FastLearning;
}

class QTimer;
class WindowCover;
class YaloHttpThread;

// Teaches the recognition service a product from photographs taken on the
// spot: pick the product, take photos (each a study recognition kept by the
// service under an id), drop bad ones, save; a photo goes only once the
// service has said it is learned. While the window exists the
// service learns in mode "fast"; "normal" goes back however it closes.
// At most one, created by the hub; deletes itself when closed.
class FastLearning : public QWidget
{
    Q_OBJECT
public:
    explicit FastLearning(QWidget *parent = nullptr);
    ~FastLearning() override;

    void initStyleSheet();
    QVector<int> photoIds() const { return recIds; }
    QString productCode() const { return skuId; }
    int photoCount() const;
    // Picks of the open product picker land here.
    void productPicked(const QString &name, const QString &imagePath, const QString &sku);

public slots:
    void on_pushButton_rec_clicked();
    void on_pushButton_save_clicked();
    void on_pushButton_clearrec_clicked();
    void on_pushButton_clearlearn_clicked();
    void on_pushButton_back_clicked();
    void on_toolButton_select_clicked();
    void on_pushButton_edit_clicked();
    void closeImg();

private:
    void showFrame(QPixmap picture);
    void studyReply(QString &reply);
    void requestFrame();
    void cameraFailed();
    void cameraBusy();
    void toast(const QString &text, bool wrap = false);
    bool productChosen() const;
    void clearPhotos();
    void dropLearnedPhotos(const QVector<int> &learned);
    void learnAnswered(const ServiceAnswer &answer, const QVector<int> &learned);
    void clearLearnAnswered(const ServiceAnswer &answer);
    // What the clerk is told of a learn of the photos `learned`; `taken`
    // gets the ids the service says it learned.
    static QString learnOutcome(const ServiceAnswer &answer, const QVector<int> &learned, QVector<int> *taken);
    static QString clearOutcome(const ServiceAnswer &answer);
    quint64 askFastMode(YaloHttpThread *service);
    void leaveFastMode();

    Ui::FastLearning *ui;
    QTimer *previewTimer = nullptr;   // child; 100 ms preview tick
    QVector<int> recIds;              // id i belongs to the tile at index i
    QString skuId;
    WindowCover *maskWidget = nullptr;   // over the window while the picker is open
    bool panelStyle = false;
    bool frameReceived = true;        // no picture request in flight: answered, empty or failed
    bool normalModeSent = false;
    bool fastModeSet = false;         // the service confirmed the learn mode "fast"
    bool studyPending = false;        // a photo asked for and not answered yet
};

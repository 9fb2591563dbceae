#pragma once

#include <QPixmap>
#include <QWidget>

#include "labelprint.h"

namespace Ui {
class LabelTemplete;
}

// A label template card. Mode 0 shows one template of a list, mode 1 is a
// slot card of the label page (the applied template of its label type, or an
// empty face inviting a choice), mode 2 the add card that starts a new
// template. Applying writes the store and the print cache of the POS link.
// The settings form builds its two slot cards with the parent alone, so the
// mode defaults to the slot card. GUI thread only.
class LabelTemplete : public QWidget
{
    Q_OBJECT
public:
    explicit LabelTemplete(QWidget *parent = nullptr, int mode = 1);
    ~LabelTemplete() override;

    void setLabelPrint(LabelPrint label, bool hideApply);
    LabelPrint getLabelPrint() const { return label; }
    // The card's look only; a press of 应用 writes the store first.
    void setApply(bool apply);
    bool isApply() const { return label.apply != 0; }
    void setEmptyPage();
    void setLabelType(int type) { labelType = type; }
    int getLabelType() const { return labelType; }
    int cardMode() const { return mode; }
    void retranslateUi();

    // The preview: the file `image_path` when it exists, else the Base64
    // picture; a null pixmap when neither gives one.
    static QPixmap preview(const LabelPrint &label);

signals:
    void selectTempSignal();
    void addTempSignal();
    void removeSignal(bool isApply, int type);
    void applySignal(LabelTemplete *label);
    void reloadSignal();
    void removeApplySignal(int type);

public slots:
    void on_pushButton_apply_clicked();
    void on_pushButton_edit_clicked();
    void on_pushButton_change_clicked();

protected:
    bool event(QEvent *e) override;

private:
    // This row gains the applied flag, the type's others lose it; false
    // when the store did not take it.
    bool storeApplied();
    void showScaledPreview();
    void cacheForPrinting(const LabelPrint &applied);
    void editorSaved(const LabelPrint &saved);

    Ui::LabelTemplete *ui;
    LabelPrint label;
    int mode = 1;
    int labelType = 0;     // slot cards: the type their chooser opens for
    bool shown = false;    // set at the first show event
};

#pragma once

#include <QPointer>
#include <QWidget>

#include "labelprint.h"

namespace Ui {
class LabelSelection;
}

class LabelEdit;
class LabelTemplateGrid;
class LabelTemplete;

// The full-screen template chooser for one label type: the shared templates
// and the device's own in two tabs, each filtered by size, language and a
// name search, shown as cards nine at a time while the user scrolls. The
// cards apply, edit and delete; the own tab's add card opens a new editor.
// Deletes itself when closed. GUI thread only.
class LabelSelection : public QWidget
{
    Q_OBJECT
public:
    explicit LabelSelection(int type, QWidget *parent = nullptr);
    ~LabelSelection() override;

    void reloadLabelTemplete();
    void initTempleteList(bool isPublic);
    void showTempletePage(bool isPublic);
    void searchPublicTemplete();
    void searchPrivateTemplete();
    void publicTempleteScrolled(int value);
    void privateTempleteScrolled(int value);
    void applyTempleteSlot(LabelTemplete *label);
    void newTempleteSaved(LabelPrint &label);

    LabelTemplateGrid *grid(bool isPublic) const { return isPublic ? publicGrid : privateGrid; }

signals:
    void applySignal();
    void removeApplySignal(int type);

public slots:
    void on_pushButton_public_label_temp_clicked();
    void on_pushButton_private_label_temp_clicked();
    void on_pushButton_close_clicked();

private:
    void search(bool isPublic);
    void reloadList(bool isPublic);
    void cardRemoved(bool isPublic, bool isApply, int type);
    void openNewEditor();

    Ui::LabelSelection *ui;
    int type = 0;
    LabelTemplateGrid *publicGrid = nullptr;
    LabelTemplateGrid *privateGrid = nullptr;
    QPointer<LabelEdit> newEditor;   // not owned: the editor deletes itself
    bool filling = false;
};

#pragma once

#include <QWidget>

// A label template card. Mode 0 shows a template, 1 the empty
// choose-a-template face, 2 the add card. The settings form builds its two
// slot cards with the parent alone, so the mode defaults to the empty face.
// For now the card holds its place in the settings form without a face.
class LabelTemplete : public QWidget
{
    Q_OBJECT
public:
    explicit LabelTemplete(QWidget *parent = nullptr, int mode = 1);

    int cardMode() const { return mode; }

private:
    int mode;
};

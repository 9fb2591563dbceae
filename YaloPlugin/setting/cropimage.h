#pragma once

#include <QWidget>

// The camera crop-area editor of the AI page and the setup guide. For now an
// empty face that holds its place in the settings form.
class CropImage : public QWidget
{
    Q_OBJECT
public:
    explicit CropImage(QWidget *parent = nullptr);
};

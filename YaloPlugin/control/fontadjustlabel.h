#pragma once

#include <QLabel>

// A plain label of the kit; its font is left as the form sets it.
class FontAdjustLabel : public QLabel
{
    Q_OBJECT
public:
    explicit FontAdjustLabel(QWidget *parent = nullptr);
};

#pragma once

#include <QLineEdit>

// A line edit whose point size follows its height, shrunk further when the
// text would not fit the width.
class SAFLineedit : public QLineEdit
{
    Q_OBJECT
public:
    explicit SAFLineedit(QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    float heightFactor = 0.9f;
    float widthFactor = 0.95f;
};

#pragma once

#include <QWidget>

namespace Ui {
class Waiting;
}

class QMovie;

// The busy overlay: an animated loading picture and one line of text on a
// white rounded panel. The caller shows it and closes it; the close deletes it.
class Waiting : public QWidget
{
    Q_OBJECT
public:
    explicit Waiting(QWidget *parent = nullptr);
    ~Waiting() override;

    void setText(const QString &text);

private:
    Ui::Waiting *ui;
    QMovie *movie;   // owned; runs from construction to destruction
};

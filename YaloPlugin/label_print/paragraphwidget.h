#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

namespace Ui {
class ParagraphWidget;
}

// Lists the paragraph records of table `paragraph` and opens the paragraph
// editor to add or change one. A child window of its parent, centred on it;
// deletes itself when closed.
class ParagraphWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ParagraphWidget(QWidget *parent = nullptr);
    ~ParagraphWidget() override;

signals:
    void closeSig();   // however it is closed

protected:
    void closeEvent(QCloseEvent *event) override;

public slots:
    void loadParagraphs();

private slots:
    void on_pushButton_exit_clicked();
    void on_pushButton_close_clicked();
    void on_pushButton_add_clicked();
    void on_tableWidget_cellPressed(int row, int column);

private:
    struct Paragraph
    {
        int id = 0;
        QStringList parts;   // part1 … part8
    };
    void openEditor(const Paragraph *paragraph);

    Ui::ParagraphWidget *ui;
    QList<Paragraph> paragraphs;   // in table-row order
};

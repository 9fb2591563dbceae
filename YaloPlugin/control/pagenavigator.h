#pragma once

#include <QList>
#include <QWidget>

namespace Ui {
class PageNavigator;
}

class QPushButton;

// The strip under a paged list: shows the record count and keeps the
// current page. The page controls exist but stay hidden.
class PageNavigator : public QWidget
{
    Q_OBJECT
public:
    explicit PageNavigator(QWidget *parent = nullptr);
    ~PageNavigator() override;

    void setTotalCount(int count);
    void setCurrentPage(int page, bool emitSignal);
    // Announces the current page again, even though it did not change.
    void reloadPage();

signals:
    void switchPage(int page);

private slots:
    void on_pushButton_prev_clicked();
    void on_pushButton_next_clicked();

private:
    Ui::PageNavigator *ui;
    QList<QPushButton *> pageButtons;
    int pageCount = 1;     // the largest page the next button moves to
    int currentPage = 1;
};

/*
 * Shows the record count and keeps the current page number, emitting switchPage when it changes;
 * page buttons, prev and next all go through setCurrentPage.
 */
#include "pagenavigator.h"
#include "ui_pagenavigator.h"

PageNavigator::PageNavigator(QWidget *parent)
    : QWidget(parent), ui(new Ui::PageNavigator)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    pageButtons.append(ui->pushButton_1);
    for (QPushButton *button : qAsConst(pageButtons)) {
        connect(button, &QPushButton::clicked, this, [this, button] {
            // The page number is read from the button's label.
            setCurrentPage(button->text().toInt(), true);
        });
    }
    ui->label_page->hide();
    ui->pushButton_1->hide();
    ui->pushButton_next->hide();
    ui->pushButton_prev->hide();
}

PageNavigator::~PageNavigator()
{
    delete ui;
}

void PageNavigator::setTotalCount(int count)
{
    ui->label_all->setText(tr("共%1条").arg(count));
}

void PageNavigator::setCurrentPage(int page, bool emitSignal)
{
    // Setting the current page again does nothing and emits nothing; reloadPage gets round this by
    // setting -1 first.
    if (page == currentPage)
        return;
    currentPage = page;
    ui->label_page->setText(tr("第%1页").arg(page));

    QPushButton *match = nullptr;
    // Any child push button whose label reads as the page number is checked; with none, the first
    // page button is checked instead.
    const QList<QPushButton *> buttons = findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        bool ok = false;
        if (button->text().toInt(&ok) == page && ok) {
            match = button;
            break;
        }
    }
    if (!match && !pageButtons.isEmpty())
        match = pageButtons.first();
    if (match)
        match->setChecked(true);

    if (emitSignal)
        emit switchPage(currentPage);
}

void PageNavigator::reloadPage()
{
    const int page = currentPage;
    currentPage = -1;
    setCurrentPage(page, true);
}

void PageNavigator::on_pushButton_prev_clicked()
{
    // Clamped to 1..pageCount; at either end the page stays the same, so no signal follows.
    setCurrentPage(qMax(currentPage - 1, 1), true);
}

void PageNavigator::on_pushButton_next_clicked()
{
    setCurrentPage(qMin(currentPage + 1, pageCount), true);
}

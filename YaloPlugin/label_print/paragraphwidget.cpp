#include "paragraphwidget.h"
#include "ui_paragraphwidget.h"

#include "addparagraph.h"
#include "hubinterface.h"
#include "sqlite.h"
#include "utils.h"

ParagraphWidget::ParagraphWidget(QWidget *parent)
    : QWidget(parent), ui(new Ui::ParagraphWidget)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    HubInterface *hub = HubInterface::instance();
    setStyleSheet(hub ? hub->styleSheet(QStringLiteral("ParagraphWidget")) : QString());
    ui->tableWidget->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    if (hub && !hub->isChinese()) {
        resize(width() + 320, height());
        ui->tableWidget->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { font-size: 14px; }"));
    }
    if (parent) {
        move(parent->pos() + centerOffset(QRect(QPoint(), parent->size()), QRect(QPoint(), size())));
    }
    ui->tableWidget->setHorizontalHeaderLabels({tr("编号"), tr("段落1"), tr("段落2"), tr("段落3"), tr("段落4"),
                                                tr("段落5"), tr("段落6"), tr("段落7"), tr("段落8")});
    loadParagraphs();
    show();
}

ParagraphWidget::~ParagraphWidget()
{
    delete ui;
}

void ParagraphWidget::loadParagraphs()
{
    HubInterface *hub = HubInterface::instance();
    SqLite *store = hub ? hub->store() : nullptr;
    const SqlRows rows = store ? store->selectSqlValue(QStringLiteral("id, part1, part2, part3, part4, part5, part6, "
                                                                      "part7, part8"),
                                                       QString(), QStringLiteral("paragraph"))
                               : SqlRows();
    paragraphs.clear();
    ui->tableWidget->setRowCount(0);
    for (const QList<QVariant> &row : rows) {
        if (row.size() < 9)
            continue;   // the one empty row of a select without rows
        Paragraph paragraph;
        paragraph.id = row.at(0).toInt();
        for (int i = 1; i <= 8; ++i)
            paragraph.parts << row.at(i).toString();
        const int r = ui->tableWidget->rowCount();
        ui->tableWidget->insertRow(r);
        ui->tableWidget->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
        for (int i = 0; i < 8; ++i)
            ui->tableWidget->setItem(r, i + 1, new QTableWidgetItem(paragraph.parts.at(i)));
        paragraphs << paragraph;
    }
    for (int r = 0; r < ui->tableWidget->rowCount(); ++r) {
        for (int c = 0; c < ui->tableWidget->columnCount(); ++c) {
            if (QTableWidgetItem *item = ui->tableWidget->item(r, c))
                item->setTextAlignment(Qt::AlignHCenter);
        }
    }
}

void ParagraphWidget::openEditor(const Paragraph *paragraph)
{
    auto *editor = new AddParagraph;
    if (paragraph)
        editor->setEditData(paragraph->id, paragraph->parts);
    hide();
    connect(editor, &AddParagraph::closeSig, this, &QWidget::show);
    connect(editor, &AddParagraph::reloadSig, this, [this]() {
        loadParagraphs();
        show();
    });
    // Back however the editor ends, also when closed from outside.
    connect(editor, &QObject::destroyed, this, &QWidget::show);
}

void ParagraphWidget::on_tableWidget_cellPressed(int row, int column)
{
    Q_UNUSED(column)
    if (row < 0 || row >= paragraphs.size())
        return;
    const Paragraph paragraph = paragraphs.at(row);
    openEditor(&paragraph);
}

void ParagraphWidget::on_pushButton_add_clicked()
{
    openEditor(nullptr);
}

void ParagraphWidget::on_pushButton_exit_clicked()
{
    close();
}

void ParagraphWidget::on_pushButton_close_clicked()
{
    close();
}

void ParagraphWidget::closeEvent(QCloseEvent *event)
{
    emit closeSig();
    QWidget::closeEvent(event);
}

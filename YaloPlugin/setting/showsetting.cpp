#include "showsetting.h"
#include "ui_showsetting.h"

#include <QGuiApplication>
#include <QScreen>

#include "dropshadow.h"
#include "hubinterface.h"
#include "reminderlabel.h"
#include "sqlite.h"
#include "windowplacement.h"

namespace {

const QString showSettingRow = QStringLiteral("k = 'show_setting'");

} // namespace

ShowSetting::ShowSetting(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::ShowSetting)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);

    SqLite *db = hubStore();
    const QStringList values =
        db ? db->selectKeyValues({QStringLiteral("col"), QStringLiteral("name"), QStringLiteral("price"),
                                  QStringLiteral("nu"), QStringLiteral("sort")},
                                 QStringLiteral("v"), showSettingRow, QStringLiteral("db"))
           : QStringList();
    ui->lineEdit_col->setText(values.value(0));
    ui->lineEdit_name->setText(values.value(1));
    ui->lineEdit_price->setText(values.value(2));
    ui->lineEdit_nu->setText(values.value(3));
    ui->comboBox_sort->setCurrentIndex(values.value(4).toInt());
    shown = QStringList{ui->lineEdit_col->text(), ui->lineEdit_name->text(), ui->lineEdit_price->text(),
             ui->lineEdit_nu->text(), QString::number(ui->comboBox_sort->currentIndex())};

    addDropShadow(ui->widget_background);
    if (!ui->label_col->text().startsWith(QStringLiteral("显示")))
        setFixedWidth(488);
    WindowPlacement::centre(this);
    show();
}

ShowSetting::~ShowSetting()
{
    delete ui;
}

void ShowSetting::on_pushButton_cancel_clicked()
{
    close();
}

void ShowSetting::on_pushButton_clicked()
{
    close();
}

void ShowSetting::on_pushButton_enter_clicked()
{
    const QString name = ui->lineEdit_name->text();
    if (!name.isEmpty() && name.toInt() < 18) {
        new ReminderLabel(tr("商品名字号不能小于18"), this, true, 1500, 0);
        return;
    }

    // An empty column count is the default, as for the three sizes.
    const QString col = ui->lineEdit_col->text().isEmpty() ? QStringLiteral("4") : ui->lineEdit_col->text();
    const int columns = col.toInt();
    HubInterface *hub = HubInterface::instance();
    if (hub && hub->pluginMode() == 1) {
        const QList<QScreen *> screens = QGuiApplication::screens();
        const QRect area = screens.isEmpty() ? QRect() : screens.first()->availableGeometry();
        const int most = (area.right() - area.left() + 1) / 130;
        if (columns < 1 || columns > most) {
            new ReminderLabel(tr("显示列数范围：1~%1").arg(most), this, false, 1500, 0);
            return;
        }
    } else if (columns < 1 || columns > 6) {
        new ReminderLabel(tr("显示列数范围：1~6"), this, false, 1500, 0);
        return;
    }

    auto orDefault = [](const QString &text, const char *fallback) {
        return text.isEmpty() ? QString::fromLatin1(fallback) : text;
    };
    // Only the keys the person changed here go onto the row as it is now, in
    // one locked read and write: what a device sync stored meanwhile stays.
    const QStringList keys{QStringLiteral("col"), QStringLiteral("name"), QStringLiteral("price"),
                           QStringLiteral("nu"), QStringLiteral("sort")};
    const QStringList typed{ui->lineEdit_col->text(), name, ui->lineEdit_price->text(), ui->lineEdit_nu->text(),
                            QString::number(ui->comboBox_sort->currentIndex())};
    const QStringList written{col, orDefault(name, "26"), orDefault(ui->lineEdit_price->text(), "24"),
                              orDefault(ui->lineEdit_nu->text(), "16"), typed.at(4)};
    SqLite *db = hubStore();
    const bool saved = db && db->editRowValue(showSettingRow, [&](QString &stored) {
        for (int i = 0; i < keys.size(); ++i) {
            if (typed.at(i) != shown.value(i))
                SqLite::setValue(stored, keys.at(i), written.at(i));
        }
    });
    if (!saved) {
        // The caller reports a save as success; a failed write keeps the dialog open.
        new ReminderLabel(tr("保存失败"), this, true, 1500, 0);
        return;
    }
    close();
    emit enterEventSig();
}

#include "ninekey.h"
#include "ui_ninekey.h"

#include <QDebug>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>

#include "dropshadow.h"
#include "hubinterface.h"
#include "windowplacement.h"
#include "windowtranslucency.h"

namespace {

void addShadow(QWidget *widget)
{
    addDropShadow(widget);
}

const Qt::WindowFlags popupFlags =
    Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint;

} // namespace

NineKey::NineKey(int x, int y, const QString &title, int xOffset, QWidget *parent, bool popup)
    : QWidget(parent), ui(new Ui::NineKey)
{
    ui->setupUi(this);
    setWindowFlags(popup ? popupFlags : popupFlags & ~Qt::WindowType_Mask);
    if (parent) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const QSize screenSize = screen ? screen->geometry().size() : QSize();
        move(keypadPosition(x, y, xOffset, size(), screenSize));
    } else {
        WindowPlacement::centre(this);   // its own window: not left at the top-left corner
    }
    ui->label_title->setText(title);
    build(Kind::Placed, popup);
}

NineKey::NineKey(QWidget *parent, bool popup)
    : QWidget(parent), ui(new Ui::NineKey)
{
    ui->setupUi(this);
    setWindowFlags(popup ? popupFlags : Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    build(Kind::Embedded, popup);
}

NineKey::NineKey(const QString &title, QWidget *parent)
    : QWidget(parent), ui(new Ui::NineKey)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
    setWindowModality(Qt::ApplicationModal);
    ui->label_title->setText(title);
    setPasswordMode(true);
    // Without a window manager an unplaced window stands at the top-left.
    WindowPlacement::centre(this);
    build(Kind::Modal, false);
}

NineKey::~NineKey()
{
    delete ui;
}

void NineKey::build(Kind kind, bool)
{
    WindowTranslucency::apply(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_NoMousePropagation);
    if (kind == Kind::Embedded)
        ui->widget_title->hide();

    const QList<QPushButton *> keys = findChildren<QPushButton *>();
    for (QPushButton *key : keys) {
        addShadow(key);
        connect(key, &QPushButton::clicked, this, [this, key] { keyClickedSlot(key); });
    }
    addShadow(ui->lineEdit);
    if (kind != Kind::Embedded)
        addShadow(ui->widget_background);
    show();
}

QPoint NineKey::keypadPosition(int x, int y, int xOffset, const QSize &size, const QSize &screen)
{
    const int w = size.width();
    const int h = size.height();
    int left = x + xOffset;
    int top = y - h / 5;
    if (x + xOffset + w > screen.width())
        left = x - w - 10;
    if (top + h + 50 > screen.height())
        top = screen.height() - h - 50;
    if (top < 0)
        top = 0;
    return QPoint(left, top);
}

void NineKey::setText(const QString &text)
{
    ui->lineEdit->setText(text);
    ui->lineEdit->setStyleSheet(QStringLiteral("QLineEdit{color:#000000;}"));
}

void NineKey::setPlaceholderText(const QString &text)
{
    placeholderText = text;
    ui->lineEdit->setPlaceholderText(text);
}

void NineKey::selectAll()
{
    const int length = ui->lineEdit->text().size();
    ui->lineEdit->setSelection(length, -length);
}

void NineKey::setDotEnabled(bool enabled)
{
    ui->pushButton_d->setEnabled(enabled);
}

void NineKey::setAutoClose(bool value)
{
    autoClose = value;
}

void NineKey::setPasswordMode(bool password)
{
    passwordMode = password;
    ui->lineEdit->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
}

void NineKey::initStyle()
{
    HubInterface *hub = HubInterface::instance();
    setStyleSheet(hub ? hub->styleSheet(QStringLiteral("NineKey")) : QString());
    ui->pushButton_x->setIcon(QIcon(QStringLiteral(":/image/softkey/back.svg")));
}

void NineKey::emitText(void (NineKey::*signal)(QString &))
{
    // Receivers get a copy: what they change does not reach the line.
    QString text = ui->lineEdit->text();
    emit(this->*signal)(text);
}

void NineKey::keyClickedSlot(QPushButton *key)
{
    if (key == ui->pushButton_x) {
        ui->lineEdit->backspace();
        emitText(&NineKey::enterEventSig);
        return;
    }
    if (key == ui->pushButton_y) {
        QString text = ui->lineEdit->text();
        QString copy = text;
        emit enterEventSig(text);
        emit keyEndEventSig(copy);
        if (autoClose)
            close();
        return;
    }
    if (key == ui->pushButton_close || key == ui->pushButton_exit) {
        emit closeEventSig();
        if (autoClose)
            close();
        return;
    }
    const QString k = key->text();
    if (!selectedText.isEmpty()) {
        QString text = ui->lineEdit->text();
        text.replace(selectedText, k);
        ui->lineEdit->setText(text);
        selectedText.clear();
        emitText(&NineKey::enterEventSig);
    } else {
        ui->lineEdit->insert(k);
        emitText(&NineKey::enterEventSig);
    }
}

void NineKey::on_lineEdit_selectionChanged()
{
    if (!ui->lineEdit->hasFocus())
        return;
    selectedText = ui->lineEdit->selectedText();
    if (!passwordMode)
        qDebug() << "select_text_:" << selectedText;
}

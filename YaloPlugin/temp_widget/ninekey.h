#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

namespace Ui {
class NineKey;
}

class QPushButton;

// The on-screen numeric keypad. It shows itself from its constructor and
// deletes itself when closed; it reports every change of its text and
// neither validates nor limits what is typed.
class NineKey : public QWidget
{
    Q_OBJECT
public:
    // Titled keypad placed beside a point (screen coordinates for a popup,
    // the parent's otherwise); with a null parent the point is ignored and
    // the keypad is centred on the screen.
    NineKey(int x, int y, const QString &title, int xOffset, QWidget *parent, bool popup);
    // Without title bar, to be embedded in another form.
    explicit NineKey(QWidget *parent, bool popup = false);
    // Titled and application-modal, centred over its parent's window (the
    // screen without one): the password prompt. Its input is masked and
    // never logged.
    NineKey(const QString &title, QWidget *parent);
    ~NineKey() override;

    // Where a keypad of size beside the point (x + xOffset, y) stands on a
    // screen of the given size (origin 0, 0).
    static QPoint keypadPosition(int x, int y, int xOffset, const QSize &size, const QSize &screen);

    void setText(const QString &text);
    void setPlaceholderText(const QString &text);
    void selectAll();
    void setDotEnabled(bool enabled);
    void setAutoClose(bool autoClose);
    void setPasswordMode(bool password);
    void initStyle();

signals:
    void enterEventSig(QString &text);
    void keyEndEventSig(QString &text);
    void closeEventSig();

private slots:
    void on_lineEdit_selectionChanged();

private:
    enum class Kind { Placed, Embedded, Modal };
    void build(Kind kind, bool popup);
    void keyClickedSlot(QPushButton *key);
    void emitText(void (NineKey::*signal)(QString &));

    Ui::NineKey *ui;
    QString placeholderText;
    QString selectedText;     // the clerk's last selection in the line; replaced by the next key
    bool autoClose = true;    // "确定", "退出" and "X" close the keypad
    bool passwordMode = false;
};

#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// The dimming cover a window lays over itself while one of its dialogs or a
// long operation holds the screen. Each holder is a window: the cover stays
// while any holder is open and goes with the last one, however that one
// ends (its own buttons, close() from outside, the window manager, deletion).
// A child of the covered window, always of its size. GUI thread only.
class WindowCover : public QWidget
{
    Q_OBJECT
public:
    // `style` is the cover's style sheet (its colour and transparency).
    explicit WindowCover(QWidget *covered,
                         const QString &style = QStringLiteral("background-color:rgba(0, 0, 0,80%);"));

    // Covers the window until `holder` closes or is deleted; a holder inside
    // the covered window is kept above the cover.
    void coverFor(QWidget *holder);
    // Ends `holder`'s hold at once (it stays open).
    void release(QWidget *holder);
    bool isHeldBy(QWidget *holder) const;
    int holderCount() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();

    QList<QPointer<QWidget>> holders;   // in the order they took the cover
    QList<QPointer<QWidget>> closing;   // holders whose close is being decided
};

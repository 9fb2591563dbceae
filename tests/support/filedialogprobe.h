#pragma once

// Answers the file dialogs a window opens with QFileDialog's static
// functions in offscreen tests. Header-only.

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>
#include <functional>
#include <memory>

// Whether the dialog's chosen name filter ("*.db", "Name (*.a *.b)") lets
// it list the file `path`.
inline bool fileDialogOffers(const QFileDialog *dialog, const QString &path)
{
    QString filter = dialog->selectedNameFilter();
    const QRegularExpressionMatch inParentheses = QRegularExpression(QStringLiteral("\\(([^)]*)\\)")).match(filter);
    if (inParentheses.hasMatch())
        filter = inParentheses.captured(1);
    return QDir::match(filter.split(QLatin1Char(' '), Qt::SkipEmptyParts), QFileInfo(path).fileName());
}

// Answers the next file dialog with `path` (or cancels it when empty); asks
// again at every tick until the dialog has gone, since a dialog still
// reading its folder may not take the first answer. `look` sees the dialog
// once, before it is answered.
inline void answerFileDialog(const QString &path, std::function<void(QFileDialog *)> look = {})
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    auto seen = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, [timer, path, seen, look] {
        QFileDialog *open = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QFileDialog *>(w); dialog && dialog->isVisible())
                open = dialog;
        }
        if (!open) {
            if (*seen) {
                timer->stop();
                timer->deleteLater();
            }
            return;
        }
        if (!*seen && look)
            look(open);
        *seen = true;
        if (path.isEmpty()) {
            open->reject();
        } else {
            open->selectFile(path);
            // selectFile leaves the name field alone while it has the focus.
            if (auto *name = open->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(path);
            // QDialog::accept is public; the dialog's own override runs.
            static_cast<QDialog *>(open)->accept();
        }
    });
    timer->start();
}

#pragma once

// Helpers for tests of the settings form: a translator that records what the
// form asks it, a snapshot of every text and state the form sets, and the
// action that fires the signal a slot bound by name listens to.

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPair>
#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTextEdit>
#include <QTranslator>
#include <QVector>
#include <QWidget>

// Records the context and source text of every request; answers with the
// source text behind a prefix (empty prefix: the source itself).
class RecordingTranslator : public QTranslator
{
public:
    QString prefix;
    QVector<QPair<QString, QString>> requests;   // context, source text

    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override
    {
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        const QString source = QString::fromUtf8(sourceText);
        const_cast<RecordingTranslator *>(this)->requests.append({QString::fromUtf8(context), source});
        return source.isEmpty() ? source : prefix + source;
    }
    QStringList sources() const
    {
        QStringList list;
        for (const auto &request : requests)
            list << request.second;
        return list;
    }
    QStringList contexts() const
    {
        QStringList list;
        for (const auto &request : requests)
            if (!list.contains(request.first))
                list << request.first;
        return list;
    }
};

// Every text, list and state of the named widgets under root, one line each.
inline QMap<QString, QString> formSnapshot(QWidget *root)
{
    QMap<QString, QString> shot;
    const auto widgets = root->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        QStringList parts{w->whatsThis(), w->toolTip(), w->isEnabled() ? "enabled" : "disabled"};
        if (auto *label = qobject_cast<QLabel *>(w))
            parts << label->text();
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            parts << button->text() << (button->isChecked() ? "checked" : "unchecked");
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            parts << edit->text() << edit->placeholderText();
        if (auto *text = qobject_cast<QTextEdit *>(w))
            parts << text->toPlainText();
        if (auto *combo = qobject_cast<QComboBox *>(w)) {
            parts << QString::number(combo->currentIndex());
            for (int i = 0; i < combo->count(); ++i)
                parts << combo->itemText(i);
        }
        if (auto *stack = qobject_cast<QStackedWidget *>(w))
            parts << QString::number(stack->currentIndex());
        shot.insert(name, parts.join(QLatin1Char('|')));
    }
    return shot;
}

// Object name and signal name of a slot bound by name: on_<object>_<signal>(...).
inline QPair<QString, QString> boundTarget(const QString &slotSignature)
{
    const QString name = slotSignature.left(slotSignature.indexOf(QLatin1Char('('))).mid(3);
    const int split = name.lastIndexOf(QLatin1Char('_'));
    return {name.left(split), name.mid(split + 1)};
}

// Fires the signal once through the widget's ordinary interface. Returns
// false when the widget cannot emit it.
inline bool fireSignal(QWidget *widget, const QString &signal)
{
    if (signal == QLatin1String("clicked")) {
        auto *button = qobject_cast<QAbstractButton *>(widget);
        if (!button || !button->isEnabled())
            return false;
        button->click();
        return true;
    }
    if (signal == QLatin1String("textChanged")) {
        auto *edit = qobject_cast<QLineEdit *>(widget);
        if (!edit)
            return false;
        edit->setText(edit->text() + QStringLiteral("7"));
        return true;
    }
    if (signal == QLatin1String("activated")) {
        // A person steps to the next entry with the arrow keys.
        auto *combo = qobject_cast<QComboBox *>(widget);
        if (!combo)
            return false;
        {
            const QSignalBlocker quiet(combo);   // the entries added are no pick
            while (combo->count() < 2)
                combo->addItem(QStringLiteral("probe"));
        }
        QTest::keyClick(combo, combo->currentIndex() + 1 < combo->count() ? Qt::Key_Down : Qt::Key_Up);
        return true;
    }
    if (signal == QLatin1String("currentIndexChanged")) {
        auto *combo = qobject_cast<QComboBox *>(widget);
        if (!combo)
            return false;
        if (combo->count() == 0) {
            combo->addItem(QStringLiteral("probe"));   // the first item becomes current
            return true;
        }
        if (combo->count() == 1)
            combo->addItem(QStringLiteral("probe"));
        combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
        return true;
    }
    return false;
}

#include "typedfields.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTextEdit>

namespace {

QString shownValue(QObject *field)
{
    if (auto *line = qobject_cast<QLineEdit *>(field))
        return line->text();
    if (auto *text = qobject_cast<QTextEdit *>(field))
        return text->toPlainText();
    if (auto *combo = qobject_cast<QComboBox *>(field))
        return QString::number(combo->currentIndex());
    if (auto *button = qobject_cast<QAbstractButton *>(field))
        return button->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    return QString();
}

} // namespace

bool TypedFields::isTyped(QObject *field) const
{
    const auto it = shown.constFind(field);
    return it != shown.constEnd() && shownValue(field) != it.value();
}

bool TypedFields::fill(QLineEdit *field, const QString &stored, Fill how)
{
    if (how == KeepTyped && isTyped(field))
        return false;
    field->setText(stored);
    shown.insert(field, shownValue(field));
    return true;
}

bool TypedFields::fill(QTextEdit *field, const QString &stored, Fill how)
{
    if (how == KeepTyped && isTyped(field))
        return false;
    field->setPlainText(stored);
    shown.insert(field, shownValue(field));
    return true;
}

bool TypedFields::fill(QComboBox *field, int storedIndex, Fill how)
{
    if (how == KeepTyped && isTyped(field))
        return false;
    field->setCurrentIndex(storedIndex);
    shown.insert(field, shownValue(field));
    return true;
}

bool TypedFields::fill(QAbstractButton *field, bool storedChecked, Fill how)
{
    if (how == KeepTyped && isTyped(field))
        return false;
    field->setChecked(storedChecked);
    shown.insert(field, shownValue(field));
    return true;
}

void TypedFields::markStored()
{
    for (auto it = shown.begin(); it != shown.end(); ++it)
        it.value() = shownValue(it.key());
}

#pragma once

#include <QHash>
#include <QString>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QObject;
class QTextEdit;

// What a settings page last showed from the store in each of its fields.
// A refill (the rebuild after a device sync or a language change fills the
// pages again) shows the stored value only where the person has changed
// nothing since: a field typed and not yet saved keeps what was typed.
class TypedFields
{
public:
    enum Fill {
        KeepTyped,    // a refill: typed, unsaved values stay
        ShowStored    // the store's values whatever was typed (a refused save)
    };

    // Each shows `stored` in the field and returns true, unless `how` is
    // KeepTyped and the field was changed since it was last filled (false:
    // the typed value stays).
    bool fill(QLineEdit *field, const QString &stored, Fill how);
    bool fill(QTextEdit *field, const QString &stored, Fill how);
    bool fill(QComboBox *field, int storedIndex, Fill how);
    bool fill(QAbstractButton *field, bool storedChecked, Fill how);
    // Whether the field shows something else than it was last filled with.
    bool isTyped(QObject *field) const;
    // What the fields show now is what the store holds (after a save).
    void markStored();

private:
    QHash<QObject *, QString> shown;   // field -> its value when last filled, as text
};

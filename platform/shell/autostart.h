#pragma once

#include <QString>

// Starting the program when the user logs in, through an XDG autostart entry
// "<name>.desktop" in $XDG_CONFIG_HOME/autostart (~/.config/autostart when the
// variable is unset). Only the entry of that name is ever read, written or
// removed: entries of other programs are left alone.
namespace Autostart {

QString folder();
// The path of the entry for `name`.
QString entryPath(const QString &name);
// True when our entry exists and is not marked hidden.
bool isEnabled(const QString &name);
// Writes the entry; Exec runs `programPath` (quoted as desktop entries
// require). False when it cannot be written.
bool enable(const QString &name, const QString &programPath);
// Removes our entry; true when none is left.
bool disable(const QString &name);

}

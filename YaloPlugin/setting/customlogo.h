#pragma once

#include <QImage>
#include <QString>

// The shop's own logo and name: a reduced copy of the chosen picture in
// "./plugins/logo" and the rows `logo_path` and `custom_title` of table db.
// Shared by the system page's frame and the stand-alone dialog.
namespace CustomLogo {

QString builtInLogo();

// The picture reduced to fit 128 × 128, aspect ratio kept; null when it
// cannot be read.
QImage scaled(const QString &path);

QString storedPath();
QString storedTitle();
// The stored copy, when its file still exists; empty otherwise.
QString existingStoredPath();
bool writeTitle(const QString &title);

enum class SaveResult { Saved, NoFolder, Failed };

// Stores `chosen` (reduced) with `title`, or the built-in logo when
// `useDefault` (the title row is then kept), and removes the previous copy.
// `newPath` receives the stored copy's path (empty for the built-in logo).
SaveResult save(const QString &chosen, bool useDefault, const QString &title, QString *newPath);

} // namespace CustomLogo

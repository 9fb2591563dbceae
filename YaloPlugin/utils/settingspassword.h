#pragma once

#include <QString>

class SqLite;

// The password that guards the settings window. It is a setting (`system_set`
// key `settingPassword`) kept only as a salted PBKDF2-SHA256 hash; until one
// is stored, the factory password's hash is written on first use. The
// password itself is never stored, shown or logged.
namespace SettingsPassword {

// A new salted hash of `password`: "pbkdf2-sha256$<iterations>$<salt>$<hash>"
// with the salt and hash in hex.
QString hash(const QString &password);

// Iteration counts a stored hash may name. A count beyond the upper bound
// would hold the window for seconds per check; one below the lower bound
// is no real work for someone trying every four-digit code.
constexpr int minIterations = 10000;
constexpr int maxIterations = 100000;

// Whether `entered` is the password whose hash is `stored`; false for an
// empty or malformed `stored`, and for one whose iteration count is outside
// [minIterations, maxIterations] (refused before any work is done).
bool matches(const QString &stored, const QString &entered);

// Whether `entered` is the stored settings password (the factory password
// while none is stored). False without a store.
bool check(SqLite *store, const QString &entered);

} // namespace SettingsPassword

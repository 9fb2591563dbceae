#pragma once

#include <QString>

// The inside of a JSON string for `text` (quotes, backslashes and control
// characters escaped), for messages whose layout is written by hand.
QString jsonStringContent(const QString &text);

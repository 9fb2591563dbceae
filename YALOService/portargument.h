#pragma once

// The service's TCP port: the first argument after the program path, else
// the value of YALO_SERVICE_PORT, else 47000. A number is read as far as it
// goes ("47001x" is 47001); text without a leading number, or a value outside
// 1..65535, is refused and false returned.
bool servicePort(int argc, const char *const argv[], const char *portOverride, int *port);

// One port text under the same rules.
bool parsePort(const char *text, int *port);

constexpr int defaultServicePort = 47000;

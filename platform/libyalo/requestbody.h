#pragma once

#include <cstddef>
#include <rapidjson/document.h>
#include <string>
#include <vector>

// The JSON bodies of the routes that take one (ai/gallery/filterskus,
// ai/gallery/prelearn, sys/thmbymultiname). A body is parsed without
// recursion, so that no nesting can exhaust a worker's stack, and refused
// when it is larger or nested deeper than a local client ever sends.
constexpr std::size_t maxJsonBodyBytes = 8 * 1024 * 1024;
constexpr unsigned maxJsonDepth = 32;

// False when the body is too large, too deep or not JSON.
bool parseJsonBody(const std::string &body, rapidjson::Document &document);

// {"keep_skus": ["code", ...]}: the codes (items that are not text are left
// out); false when the member is missing.
bool readKeepSkus(const std::string &body, std::vector<std::string> *codes);
// {"productlist": [...]}: the number of products; false when missing.
bool readProductList(const std::string &body, std::size_t *count);
// {"name": ["a|b", ...]}: every name, each text split at "|", empty parts
// left out; false when the member is missing.
bool readThumbnailNames(const std::string &body, std::vector<std::string> *names);

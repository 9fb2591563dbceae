#pragma once

#include <rapidjson/document.h>

namespace httplib {
struct Response;
}

// Writes a JSON document as the reply body, UTF-8, content type JSON.
void replyJson(httplib::Response &response, const rapidjson::Document &document);

// A reply with only "code" and "msg".
void replyCode(httplib::Response &response, int code, const char *message);

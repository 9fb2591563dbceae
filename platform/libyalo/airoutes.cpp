// Routes of the "ai/" group: recognition of the camera picture, and the
// learned gallery ("ai/gallery/").

#include "coreroutes.h"

#include "cameraset.h"
#include "corecontext.h"
#include "gallery.h"
#include "jsonreply.h"
#include "requestbody.h"
#include "routeparams.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <httplib.h>
#include <thread>

namespace {

constexpr size_t defaultTop = 5;

void recognition(const httplib::Request &request, httplib::Response &response)
{
    const auto started = std::chrono::steady_clock::now();
    // Without "top" (the learning dialog's form) the picture is kept for
    // learning and only its id comes back.
    const bool study = !request.has_param("top");
    const int top = intParam(request, "top", int(defaultTop));

    CameraSet &cameras = CameraSet::instance();
    CameraSet::Picture picture = cameras.picture(true);
    cv::Mat frame = picture.image;
    // The camera's own JPEG is kept when it shows just what is recognised;
    // a cut-out is encoded when it is written.
    std::string jpeg;
    if (!frame.empty()) {
        const cv::Rect area = cameras.cropArea(frame.size());
        if (area == cv::Rect(cv::Point(), frame.size()) && isJpeg(picture.encoded))
            jpeg = std::move(picture.encoded);
        frame = frame(area);
    }

    Gallery::Recognition result;
    std::string error;
    if (!Gallery::instance().recognise(frame, std::move(jpeg), top > 0 ? size_t(top) : defaultTop, result, error)) {
        rapidjson::Document document(rapidjson::kObjectType);
        auto &allocator = document.GetAllocator();
        document.AddMember("code", 0, allocator);
        document.AddMember("msg", rapidjson::Value(error.c_str(), allocator), allocator);
        if (!study)
            document.AddMember("sku_ids", rapidjson::Value(rapidjson::kArrayType), allocator);
        replyJson(response, document);
        return;
    }

    rapidjson::Document document(rapidjson::kObjectType);
    auto &allocator = document.GetAllocator();
    document.AddMember("code", 1, allocator);
    document.AddMember("msg", "success", allocator);
    if (study) {
        document.AddMember("id", int64_t(result.id), allocator);
        replyJson(response, document);
        return;
    }
    rapidjson::Value codes(rapidjson::kArrayType);
    rapidjson::Value scores(rapidjson::kArrayType);
    for (size_t i = 0; i < result.codes.size(); ++i) {
        codes.PushBack(rapidjson::Value(result.codes[i].c_str(), allocator), allocator);
        scores.PushBack(double(result.scores[i]), allocator);
    }
    rapidjson::Value ai(rapidjson::kArrayType);
    rapidjson::Value first(rapidjson::kObjectType);
    first.AddMember("index", 0, allocator);
    first.AddMember("result", rapidjson::Value(codes, allocator), allocator);
    ai.PushBack(first, allocator);
    const auto used = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    document.AddMember("sku_ids", codes, allocator);
    document.AddMember("time_used", unsigned(used.count()), allocator);
    document.AddMember("filename", rapidjson::Value(result.fileName.c_str(), allocator), allocator);
    document.AddMember("ai", ai, allocator);
    document.AddMember("id", int64_t(result.id), allocator);
    document.AddMember("scores", scores, allocator);
    // What a learn of this recognition goes into, so that its undo never
    // touches a gallery that replaced it.
    document.AddMember("gallery", rapidjson::Value(result.gallery.c_str(), allocator), allocator);
    replyJson(response, document);
}

// "[3,7]" -> 3, 7; anything that is not a number is skipped.
std::vector<std::int64_t> idList(const std::string &text)
{
    std::vector<std::int64_t> ids;
    const char *p = text.c_str();
    while (*p) {
        char *end = nullptr;
        const long long value = std::strtoll(p, &end, 10);
        if (end != p) {
            ids.push_back(value);
            p = end;
        } else {
            ++p;
        }
    }
    return ids;
}

// Tests of a learn made but answered too late: YALO_TEST_LEARN_ANSWER_DELAY_MS
// (read once) holds each learn's answer that long after the learn was made.
std::chrono::milliseconds learnAnswerDelay()
{
    static const long delay = [] {
        const char *text = std::getenv("YALO_TEST_LEARN_ANSWER_DELAY_MS");
        const long value = text ? std::strtol(text, nullptr, 10) : 0;
        return value > 0 ? value : 0;
    }();
    return std::chrono::milliseconds(delay);
}

void learn(const httplib::Request &request, httplib::Response &response)
{
    const std::string code = textParam(request, "sku_id");
    if (code.empty()) {
        replyCode(response, 0, "sku_id missing");
        return;
    }
    // is_learn=0: the pick is not to be learned.
    if (request.has_param("is_learn") && intParam(request, "is_learn", 1) == 0) {
        replyCode(response, 1, "success");
        return;
    }
    std::vector<std::int64_t> ids;
    if (request.has_param("rec_ids")) {
        ids = idList(textParam(request, "rec_ids"));
        if (ids.empty()) {
            replyCode(response, 0, "no recognition to learn");
            return;
        }
    }
    std::vector<std::int64_t> learned;
    std::vector<std::int64_t> sampleIds;
    std::string gallery;
    const int added =
        Gallery::instance().learn(code, textParam(request, "productname"), ids, &learned, &sampleIds, &gallery);
    // Success only when every recognition asked for was learned; otherwise
    // the answer names the ones that were, so that the others can be kept.
    std::vector<std::int64_t> asked = ids;
    std::sort(asked.begin(), asked.end());
    asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
    const bool all = added > 0 && learned.size() >= asked.size();
    rapidjson::Document document(rapidjson::kObjectType);
    auto &allocator = document.GetAllocator();
    document.AddMember("code", all ? 1 : 0, allocator);
    const char *message = all     ? "success"
        : added == -2             ? "learned data could not be changed"
        : learned.empty()         ? "no recognition to learn"
                                  : "some recognitions are no longer kept: take those pictures again";
    document.AddMember("msg", rapidjson::StringRef(message), allocator);
    if (!ids.empty()) {
        rapidjson::Value list(rapidjson::kArrayType);
        for (std::int64_t id : learned)
            list.PushBack(id, allocator);
        document.AddMember("learned", list, allocator);
    }
    // The samples made, so that an undo can forget exactly these.
    if (added > 0) {
        rapidjson::Value made(rapidjson::kArrayType);
        for (const std::int64_t id : sampleIds)
            made.PushBack(int64_t(id), allocator);
        document.AddMember("sample_ids", made, allocator);
        // The gallery they are in: an undo names it, and forgets nothing of
        // a gallery that replaced it (an import, a download).
        document.AddMember("gallery", rapidjson::Value(gallery.c_str(), allocator), allocator);
    }
    if (learnAnswerDelay().count() > 0)
        std::this_thread::sleep_for(learnAnswerDelay());
    replyJson(response, document);
}

// How many samples went; a gallery that could not be changed is a failure.
void replyRemoved(httplib::Response &response, int removed)
{
    if (removed < 0) {
        replyCode(response, 0, "learned data could not be changed");
        return;
    }
    rapidjson::Document document(rapidjson::kObjectType);
    auto &allocator = document.GetAllocator();
    document.AddMember("code", 1, allocator);
    document.AddMember("msg", "success", allocator);
    document.AddMember("result", removed, allocator);
    replyJson(response, document);
}

void deleteSku(const httplib::Request &request, httplib::Response &response)
{
    const std::string code = textParam(request, "sku_id");
    if (code.empty()) {
        replyCode(response, 0, "sku_id missing");
        return;
    }
    // "gallery": the gallery the ids came from; a gallery that replaced it
    // keeps every sample.
    const std::string fromGallery = textParam(request, "gallery");
    // "sample_ids": only these samples of the code (what one learn made).
    if (request.has_param("sample_ids")) {
        const std::vector<std::int64_t> ids = idList(textParam(request, "sample_ids"));
        if (ids.empty()) {
            replyCode(response, 0, "sample_ids empty");
            return;
        }
        replyRemoved(response, Gallery::instance().deleteSamples(code, ids, fromGallery));
        return;
    }
    // "rec_ids": the samples of the code learned from these recognitions
    // (what one pick taught; none when its learn never happened).
    if (request.has_param("rec_ids")) {
        const std::vector<std::int64_t> ids = idList(textParam(request, "rec_ids"));
        if (ids.empty()) {
            replyCode(response, 0, "rec_ids empty");
            return;
        }
        replyRemoved(response, Gallery::instance().deleteLearnedFrom(code, ids, fromGallery));
        return;
    }
    // "*" with count 0 is every code's learning (the settings page's clear).
    const int count = intParam(request, "count", 0) == 1 ? 1 : 0;
    const int removed = code == "*" && count == 0 ? Gallery::instance().clear()
                                                  : Gallery::instance().deleteSku(code, count, fromGallery);
    replyRemoved(response, removed);
}

void filterSkus(const httplib::Request &request, httplib::Response &response)
{
    std::vector<std::string> keep;
    if (!readKeepSkus(request.body, &keep)) {
        replyCode(response, 0, "keep_skus missing");
        return;
    }
    replyRemoved(response, Gallery::instance().keepOnly(keep));
}

void preLearn(const httplib::Request &request, httplib::Response &response)
{
    std::size_t count = 0;
    if (!readProductList(request.body, &count)) {
        replyCode(response, 0, "productlist missing");
        return;
    }
    // An empty list is the service's "no parameters" (-1).
    if (count == 0) {
        replyCode(response, 1, "-1");
        return;
    }
    // Pre-learning needs the vendor's picture library, which is not here:
    // nothing is learned, so nothing is said to be.
    replyCode(response, 0, "pre-learning not available");
}

void batchLearn(const httplib::Request &request, httplib::Response &response)
{
    // No batch learning ever runs here, so there is no progress to report.
    if (request.has_param("return_progress")) {
        replyCode(response, 0, "no batch learning running");
        return;
    }
    std::error_code error;
    const std::string path = textParam(request, "path");
    const bool folder = !path.empty() && std::filesystem::is_directory(path, error);
    // Learning from a folder of labelled pictures is not offered here.
    replyCode(response, 0, folder ? "batch learning not available" : "folder not found");
}

void exportGallery(const httplib::Request &request, httplib::Response &response)
{
    // "packpath" is the folder; the gallery names the file.
    const bool done = !Gallery::instance().exportTo(textParam(request, "packpath")).empty();
    replyCode(response, done ? 1 : 0, done ? "success" : "export failed");
}

void restoreGallery(const httplib::Request &request, httplib::Response &response)
{
    // The number of samples taken over, or why nothing was (the learned
    // data stays as it was then).
    const int result = Gallery::instance().restoreFrom(textParam(request, "unpackpath"));
    const char *message = result >= 0 ? "success"
        : result == -2                ? "file not found"
        : result == -4                ? "not an export of learned data"
                                      : "the file could not be taken over whole";
    rapidjson::Document document(rapidjson::kObjectType);
    auto &allocator = document.GetAllocator();
    document.AddMember("code", result >= 0 ? 1 : 0, allocator);
    document.AddMember("msg", rapidjson::StringRef(message), allocator);
    document.AddMember("result", result, allocator);
    replyJson(response, document);
}

void notConfigured(const httplib::Request &, httplib::Response &response)
{
    rapidjson::Document document(rapidjson::kObjectType);
    auto &allocator = document.GetAllocator();
    document.AddMember("code", 0, allocator);
    document.AddMember("msg", "cloud exchange not configured", allocator);
    document.AddMember("result", -1, allocator);
    replyJson(response, document);
}

// Learned samples are never passed on to other devices here: turning that
// on is refused, turning it off is what already holds.
void syncOnLearn(const httplib::Request &request, httplib::Response &response)
{
    if (intParam(request, "enable", 0) != 0)
        replyCode(response, 0, "passing learned data to another device is not available");
    else
        replyCode(response, 1, "success");
}

void plainSuccess(const httplib::Request &, httplib::Response &response)
{
    replyCode(response, 1, "success");
}

} // namespace

void registerAiRoutes(httplib::Server &server, CoreContext &)
{
    server.Get("/yalo/ai/recognition", recognition);
    server.Get("/yalo/ai/gallery/learn", learn);
    server.Get("/yalo/ai/gallery/deletesku", deleteSku);
    server.Get("/yalo/ai/gallery/setlearnmode", plainSuccess);
    server.Get("/yalo/ai/gallery/batchlearn", batchLearn);
    server.Get("/yalo/ai/gallery/export", exportGallery);
    server.Get("/yalo/ai/gallery/restore", restoreGallery);
    server.Get("/yalo/ai/gallery/synconlearn", syncOnLearn);
    server.Get("/yalo/ai/gallery/syncall", [](const httplib::Request &, httplib::Response &response) {
        // The stand-in keeps its learned data to itself: a device asked to
        // take it over must not be told that it did.
        replyCode(response, 0, "passing learned data to another device is not available");
    });
    server.Get("/yalo/ai/gallery/upload", notConfigured);
    server.Get("/yalo/ai/gallery/download", notConfigured);
    server.Get("/yalo/ai/gallery/clear", [](const httplib::Request &, httplib::Response &response) {
        replyRemoved(response, Gallery::instance().clear());
    });
    server.Post("/yalo/ai/gallery/prelearn", preLearn);
    server.Post("/yalo/ai/gallery/filterskus", filterSkus);
}

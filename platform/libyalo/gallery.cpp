#include "gallery.h"

#include "featurecore.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <sqlite3.h>

namespace fs = std::filesystem;

namespace {

constexpr size_t keptRecognitions = 200;
// Recognition ids reserved in the database at a time.
constexpr std::int64_t idBlock = 1000;
const char *importFile = "yalo.db.import";

std::string now(const char *format = "%Y-%m-%d %H:%M:%S")
{
    const std::time_t t = std::time(nullptr);
    char text[32] = {};
    std::tm local{};
    localtime_r(&t, &local);
    std::strftime(text, sizeof text, format, &local);
    return text;
}

} // namespace

Gallery &Gallery::instance()
{
    static Gallery gallery;
    return gallery;
}

bool Gallery::modelReady()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!modelTried) {
        modelTried = true;
        const char *path = std::getenv("YALO_MODEL_PATH");
        modelFile = path && *path ? path : "";
        yalo_log_level = 3;
        modelLoaded = yalo_init(0, 0, 0, modelFile.c_str(), false, false) == 1;
        if (modelFile.empty())
            modelFile = "retrieval_v11.onnx";
    }
    return modelLoaded;
}

std::string Gallery::modelName()
{
    if (!modelReady())
        return {};
    return fs::path(modelFile).filename().string();
}

bool Gallery::openDatabase()
{
    if (db)
        return true;
    if (sqlite3_open(databaseFile(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        db = nullptr;
        return false;
    }
    // A reader of the file for a moment (a backup, a copy) delays a learn
    // instead of refusing it.
    sqlite3_busy_timeout(db, 2000);
    if (!exec("create table if not exists sample (id integer primary key autoincrement, sku text not null, "
              "name text, feature blob not null, image text, created text, rec_id integer)")) {
        closeDatabase();
        return false;
    }
    sqlite3_stmt *probe = nullptr;
    recognitionColumn = sqlite3_prepare_v2(db, "select rec_id from sample limit 0", -1, &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    if (!recognitionColumn)
        recognitionColumn = exec("alter table sample add column rec_id integer");
    exec("create table if not exists recognition_ids (next integer not null)");
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "select max(next) from recognition_ids", -1, &statement, nullptr) == SQLITE_OK) {
        if (sqlite3_step(statement) == SQLITE_ROW)
            nextId = std::max(nextId, std::int64_t(sqlite3_column_int64(statement, 0)));
        sqlite3_finalize(statement);
    }
    // The next id given out reserves a block in this database.
    reservedTo = nextId;
    loadIdentity(false);
    loadSamples();
    return true;
}

void Gallery::loadIdentity(bool fresh)
{
    exec("create table if not exists gallery_identity (id text not null)");
    if (!fresh) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, "select id from gallery_identity limit 1", -1, &statement, nullptr) == SQLITE_OK) {
            if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
                galleryId = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
            else
                fresh = true;
            sqlite3_finalize(statement);
        }
        if (!fresh && !galleryId.empty())
            return;
    }
    std::random_device random;
    char text[40] = {};
    std::snprintf(text, sizeof text, "%08x%08x%08x%08x", random(), random(), random(), unsigned(std::time(nullptr)));
    galleryId = text;
    // Kept in memory even when the file cannot take it: this run still
    // tells the galleries apart.
    sqlite3_stmt *statement = nullptr;
    if (exec("begin") && exec("delete from gallery_identity")
        && sqlite3_prepare_v2(db, "insert into gallery_identity (id) values (?)", -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(statement, 1, galleryId.c_str(), -1, SQLITE_TRANSIENT);
        const bool stored = sqlite3_step(statement) == SQLITE_DONE;
        sqlite3_finalize(statement);
        endTransaction(stored);
        return;
    }
    sqlite3_finalize(statement);
    endTransaction(false);
}

void Gallery::reserveIds()
{
    if (nextId < reservedTo || !db)
        return;
    const std::int64_t until = nextId + idBlock;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "insert or replace into recognition_ids (rowid, next) values (1, ?)", -1, &statement,
                           nullptr) != SQLITE_OK)
        return;
    sqlite3_bind_int64(statement, 1, until);
    if (sqlite3_step(statement) == SQLITE_DONE)
        reservedTo = until;
    sqlite3_finalize(statement);
}

void Gallery::closeDatabase()
{
    if (db)
        sqlite3_close(db);
    db = nullptr;
    samples.clear();
}

bool Gallery::exec(const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool Gallery::endTransaction(bool written)
{
    if (written && exec("commit"))
        return true;
    // A refused commit leaves the transaction open: rolled back here, or the
    // next "begin" would fail and every later write join it.
    exec("rollback");
    return false;
}

bool Gallery::loadSamples()
{
    // Read aside: a database that is busy or damaged must not leave
    // recognition with fewer samples than the file holds.
    FeatureMatrix loaded{featureLength};
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "select id, sku, feature from sample order by id", -1, &statement, nullptr) != SQLITE_OK)
        return false;
    std::vector<float> feature;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        const unsigned char *code = sqlite3_column_text(statement, 1);
        const int bytes = sqlite3_column_bytes(statement, 2);
        const void *blob = sqlite3_column_blob(statement, 2);
        // The blob need not be aligned for floats.
        feature.assign(size_t(std::max(bytes, 0)) / sizeof(float), 0.0f);
        if (blob && !feature.empty())
            std::memcpy(feature.data(), blob, feature.size() * sizeof(float));
        loaded.append(sqlite3_column_int64(statement, 0), code ? reinterpret_cast<const char *>(code) : "",
                      feature.data(), feature.size());
    }
    sqlite3_finalize(statement);
    if (step != SQLITE_DONE)
        return false;
    samples = std::move(loaded);
    return true;
}

bool Gallery::recognise(const cv::Mat &picture, std::string jpeg, size_t top, Recognition &result, std::string &error)
{
    if (picture.empty()) {
        error = "camera has no picture";
        return false;
    }
    if (!modelReady()) {
        error = "recognition model not loaded";
        return false;
    }
    std::vector<float> feature(featureLength);
    float score = 0;
    // The pixels are read in place, a cut-out included.
    if (yalo_get_feature(picture.data, picture.cols, picture.rows, picture.channels(), int(picture.step),
                         feature.data(), featureLength, &score) != 0) {
        error = "no feature";
        return false;
    }

    std::lock_guard<std::mutex> lock(mutex);
    openDatabase();
    const std::vector<std::pair<std::string, float>> ranked = samples.rank(feature.data(), feature.size(), top);

    reserveIds();
    result.id = nextId++;
    result.gallery = galleryId;
    result.feature = std::move(feature);
    result.codes.clear();
    result.scores.clear();
    for (const auto &entry : ranked) {
        result.codes.push_back(entry.first);
        result.scores.push_back(entry.second);
    }
    result.fileName = "rec_" + std::to_string(result.id) + ".jpg";
    pictures.write(result.fileName, std::move(jpeg), picture);

    recent.push_back(result);
    while (recent.size() > keptRecognitions) {
        pictures.remove(recent.front().fileName);
        recent.pop_front();
    }
    return true;
}

int Gallery::learn(const std::string &code, const std::string &name, const std::vector<std::int64_t> &ids,
                   std::vector<std::int64_t> *learnedIds, std::vector<std::int64_t> *sampleIds, std::string *gallery)
{
    if (learnedIds)
        learnedIds->clear();
    if (sampleIds)
        sampleIds->clear();
    std::lock_guard<std::mutex> lock(mutex);
    if (code.empty())
        return -1;
    if (!openDatabase())
        return -2;
    std::vector<const Recognition *> chosen;
    if (ids.empty()) {
        if (!recent.empty())
            chosen.push_back(&recent.back());
    } else {
        for (const Recognition &recognition : recent) {
            if (std::find(ids.begin(), ids.end(), recognition.id) != ids.end())
                chosen.push_back(&recognition);
        }
    }
    if (chosen.empty())
        return -1;
    // A sample names its picture only once the picture is on disk.
    std::vector<std::string> images;
    for (const Recognition *recognition : chosen)
        images.push_back(pictures.waitFor(recognition->fileName) ? recognition->fileName : std::string());

    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db,
                           recognitionColumn
                               ? "insert into sample (sku, name, feature, image, created, rec_id) values (?, ?, ?, ?, ?, ?)"
                               : "insert into sample (sku, name, feature, image, created) values (?, ?, ?, ?, ?)",
                           -1, &statement, nullptr) != SQLITE_OK)
        return -2;
    // All of them or none: what the answer says was learned is what is kept.
    if (!exec("begin")) {
        sqlite3_finalize(statement);
        return -2;
    }
    bool failed = false;
    std::vector<std::int64_t> rows;
    const std::string created = now();
    for (size_t i = 0; i < chosen.size() && !failed; ++i) {
        const Recognition *recognition = chosen[i];
        sqlite3_reset(statement);
        sqlite3_bind_text(statement, 1, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_blob(statement, 3, recognition->feature.data(),
                          int(recognition->feature.size() * sizeof(float)), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 4, images[i].c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 5, created.c_str(), -1, SQLITE_TRANSIENT);
        if (recognitionColumn)
            sqlite3_bind_int64(statement, 6, recognition->id);
        failed = sqlite3_step(statement) != SQLITE_DONE;
        rows.push_back(sqlite3_last_insert_rowid(db));
    }
    sqlite3_finalize(statement);
    if (!endTransaction(!failed))
        return -2;
    if (gallery)
        *gallery = galleryId;
    for (size_t i = 0; i < chosen.size(); ++i) {
        samples.append(rows[i], code, chosen[i]->feature.data(), chosen[i]->feature.size());
        if (learnedIds)
            learnedIds->push_back(chosen[i]->id);
        if (sampleIds)
            sampleIds->push_back(rows[i]);
    }
    return int(chosen.size());
}

int Gallery::deleteSku(const std::string &code, int count, const std::string &fromGallery)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!openDatabase())
        return -1;
    if (otherGallery(fromGallery))
        return 0;
    const char *sql = count == 1
        ? "delete from sample where id = (select max(id) from sample where sku = ?)"
        : "delete from sample where sku = ?";
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return -1;
    sqlite3_bind_text(statement, 1, code.c_str(), -1, SQLITE_TRANSIENT);
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    // A failed delete changed nothing: the samples in memory stay.
    if (!done)
        return -1;
    const int removed = sqlite3_changes(db);
    loadSamples();
    return removed;
}

int Gallery::deleteLearnedFrom(const std::string &code, const std::vector<std::int64_t> &recognitionIds,
                               const std::string &fromGallery)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!openDatabase())
        return -1;
    if (otherGallery(fromGallery))
        return 0;
    // A file without the column holds no sample of a known recognition.
    if (!recognitionColumn)
        return 0;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "delete from sample where sku = ? and rec_id = ?", -1, &statement, nullptr) != SQLITE_OK)
        return -1;
    int removed = 0;
    bool failed = !exec("begin");
    for (const std::int64_t id : recognitionIds) {
        if (failed)
            break;
        sqlite3_reset(statement);
        sqlite3_bind_text(statement, 1, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(statement, 2, id);
        failed = sqlite3_step(statement) != SQLITE_DONE;
        if (!failed)
            removed += sqlite3_changes(db);
    }
    sqlite3_finalize(statement);
    // Nothing went unless it was committed: the samples in memory stay as they were.
    if (!endTransaction(!failed))
        return -1;
    if (removed > 0)
        loadSamples();
    return removed;
}

int Gallery::deleteSamples(const std::string &code, const std::vector<std::int64_t> &ids,
                           const std::string &fromGallery)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!openDatabase())
        return -1;
    if (otherGallery(fromGallery))
        return 0;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "delete from sample where id = ? and sku = ?", -1, &statement, nullptr) != SQLITE_OK)
        return -1;
    int removed = 0;
    bool failed = !exec("begin");
    for (const std::int64_t id : ids) {
        if (failed)
            break;
        sqlite3_reset(statement);
        sqlite3_bind_int64(statement, 1, id);
        sqlite3_bind_text(statement, 2, code.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(statement) != SQLITE_DONE) {
            failed = true;
            break;
        }
        removed += sqlite3_changes(db);
    }
    sqlite3_finalize(statement);
    // Nothing went unless it was committed: the samples in memory stay as they were.
    if (!endTransaction(!failed))
        return -1;
    loadSamples();
    return removed;
}

int Gallery::keepOnly(const std::vector<std::string> &codes)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!openDatabase())
        return -1;
    const std::set<std::string> keep(codes.begin(), codes.end());
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "delete from sample where id = ?", -1, &statement, nullptr) != SQLITE_OK)
        return -1;
    int removed = 0;
    bool failed = !exec("begin");
    for (size_t row = 0; row < samples.size() && !failed; ++row) {
        if (keep.count(samples.code(row)))
            continue;
        sqlite3_reset(statement);
        sqlite3_bind_int64(statement, 1, samples.rowId(row));
        failed = sqlite3_step(statement) != SQLITE_DONE;
        ++removed;
    }
    sqlite3_finalize(statement);
    // Nothing went unless the whole change was committed; the samples in
    // memory are as they were.
    if (!endTransaction(!failed))
        return -1;
    loadSamples();
    return removed;
}

int Gallery::clear()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!openDatabase() || !exec("delete from sample"))
        return -1;
    const int removed = sqlite3_changes(db);
    samples.clear();
    return removed;
}

int Gallery::sampleCount()
{
    std::lock_guard<std::mutex> lock(mutex);
    openDatabase();
    return int(samples.size());
}

void Gallery::flushPictures()
{
    pictures.flush();
}

std::string Gallery::exportTo(const std::string &folder)
{
    std::lock_guard<std::mutex> lock(mutex);
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error) || !openDatabase())
        return {};
    const std::string stem = "yalo_gallery_" + now("%Y%m%d_%H%M%S");
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const std::string name = attempt == 1 ? stem + ".db" : stem + "_" + std::to_string(attempt) + ".db";
        const std::string path = (fs::path(folder) / name).string();
        // Taking the name first makes sure that nothing already there is
        // written over; the copy then goes into the empty file.
        const int reserved = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (reserved < 0) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        ::close(reserved);
        sqlite3_stmt *statement = nullptr;
        bool copied = sqlite3_prepare_v2(db, "vacuum into ?", -1, &statement, nullptr) == SQLITE_OK;
        if (copied) {
            sqlite3_bind_text(statement, 1, path.c_str(), -1, SQLITE_TRANSIENT);
            copied = sqlite3_step(statement) == SQLITE_DONE;
        }
        sqlite3_finalize(statement);
        if (!copied) {
            fs::remove(path, error);
            return {};
        }
        return path;
    }
    return {};
}

int Gallery::restoreFrom(const std::string &path)
{
    std::lock_guard<std::mutex> lock(mutex);
    std::error_code error;
    if (path.empty() || !fs::is_regular_file(path, error))
        return -2;
    // The copy goes beside the gallery; the gallery is untouched until the
    // copy is known to be whole.
    fs::remove(importFile, error);
    const auto discard = [] {
        std::error_code ignored;
        fs::remove(importFile, ignored);
        fs::remove(std::string(importFile) + "-journal", ignored);
    };
    if (!fs::copy_file(path, importFile, fs::copy_options::overwrite_existing, error)) {
        discard();
        return -5;
    }
    // On disk before it takes the gallery's name.
    const int written = ::open(importFile, O_RDONLY | O_CLOEXEC);
    const bool synced = written >= 0 && ::fsync(written) == 0;
    if (written >= 0)
        ::close(written);
    if (!synced) {
        discard();
        return -5;
    }
    int result = -5;
    sqlite3 *probe = nullptr;
    if (sqlite3_open_v2(importFile, &probe, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        bool whole = false;
        if (sqlite3_prepare_v2(probe, "pragma integrity_check", -1, &statement, nullptr) == SQLITE_OK) {
            whole = sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0)
                && std::strcmp(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)), "ok") == 0
                && sqlite3_step(statement) == SQLITE_DONE;
        }
        sqlite3_finalize(statement);
        statement = nullptr;
        // Only a whole database with our table is taken over.
        if (whole) {
            result = -4;
            if (sqlite3_prepare_v2(probe, "select count(*) from sample where sku is not null and feature is not null", -1, &statement,
                                   nullptr) == SQLITE_OK
                && sqlite3_step(statement) == SQLITE_ROW)
                result = int(sqlite3_column_int64(statement, 0));
            sqlite3_finalize(statement);
        }
    }
    sqlite3_close(probe);
    if (result < 0) {
        discard();
        return result;
    }
    closeDatabase();
    // A journal left by the old gallery must not be played into the new one.
    fs::remove(std::string(databaseFile()) + "-journal", error);
    fs::rename(importFile, databaseFile(), error);
    const bool swapped = !error;
    if (!swapped)
        discard();
    if (!openDatabase())
        return -5;
    // Another gallery now, whatever identity the copy carried.
    if (swapped)
        loadIdentity(true);
    return swapped ? int(samples.size()) : -5;
}

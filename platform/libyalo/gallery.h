#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

struct sqlite3;

// The learned samples in "yalo.db" and the recent recognitions they are
// learned from. Features come from featurecore; codes are ranked by the best
// cosine similarity of their samples. Safe to call from the server's threads.
class Gallery
{
public:
    struct Recognition
    {
        std::int64_t id = 0;
        std::vector<float> feature;
        std::string fileName;                 // picture in "YALOTemp/"
        std::vector<std::string> codes;       // best first
        std::vector<float> scores;
    };

    static Gallery &instance();

    // Loads the model once (YALO_MODEL_PATH, else featurecore's default);
    // false when there is none.
    bool modelReady();
    std::string modelName();

    // Feature of the picture, then the codes ranked; the picture is written
    // to "YALOTemp/". False (with a reason) when no feature could be made.
    bool recognise(const cv::Mat &picture, size_t top, Recognition &result, std::string &error);

    // Learns `code` from the given recognitions (the latest one when `ids`
    // is empty). Returns the number of samples added, -1 when none matched.
    int learn(const std::string &code, const std::string &name, const std::vector<std::int64_t> &ids);
    // count 1: the newest sample of the code; 0: all of them. Returns how many went.
    int deleteSku(const std::string &code, int count);
    int keepOnly(const std::vector<std::string> &codes);
    int clear();
    int sampleCount();

    // The database file copied out and back.
    bool exportTo(const std::string &path);
    bool restoreFrom(const std::string &path);

private:
    Gallery() = default;
    bool openDatabase();
    void closeDatabase();
    void loadSamples();
    bool exec(const char *sql);

    struct Sample
    {
        std::int64_t rowId = 0;
        std::string code;
        std::vector<float> feature;
    };

    std::mutex mutex;
    sqlite3 *db = nullptr;
    bool modelTried = false;
    bool modelLoaded = false;
    std::string modelFile;
    std::vector<Sample> samples;
    std::deque<Recognition> recent;   // newest last
    std::int64_t nextId = 1;
};

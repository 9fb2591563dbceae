#pragma once

#include <cstdint>
#include <deque>
#include "featurematrix.h"
#include "picturewriter.h"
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
        std::string gallery;                  // identity of the gallery ranked against
    };

    static constexpr int featureLength = 1024;

    static Gallery &instance();

    // Loads the model once (YALO_MODEL_PATH, else featurecore's default);
    // false when there is none.
    bool modelReady();
    std::string modelName();

    // Feature of the picture, then the codes ranked. The picture is kept in
    // "YALOTemp/" after the call returns: `jpeg` as given when it holds the
    // picture's JPEG file, else the picture encoded (whose pixels must not
    // change afterwards). False (with a reason) when no feature could be made.
    bool recognise(const cv::Mat &picture, std::string jpeg, size_t top, Recognition &result, std::string &error);

    // Learns `code` from the given recognitions (the latest one when `ids`
    // is empty), all in one commit. Returns the number of samples added, -1
    // when none matched, -2 when the gallery could not be changed;
    // `learnedIds` gets the ids of the recognitions learned, `sampleIds` the
    // ids of the samples made, `gallery` the identity of the gallery they
    // went into.
    int learn(const std::string &code, const std::string &name, const std::vector<std::int64_t> &ids,
              std::vector<std::int64_t> *learnedIds = nullptr, std::vector<std::int64_t> *sampleIds = nullptr,
              std::string *gallery = nullptr);
    // The deletes below take the identity of the gallery the caller's ids
    // came from (empty: any); when the gallery has been replaced since,
    // nothing of the new one is the caller's and nothing goes (0).
    // count 1: the newest sample of the code; 0: all of them. Returns how
    // many went, -1 when the gallery could not be changed.
    int deleteSku(const std::string &code, int count, const std::string &fromGallery = {});
    // The samples of `code` learned from the recognitions `recognitionIds`
    // (what one pick taught, whether or not its learn was answered); none
    // when they were never learned. How many went, -1 on failure.
    int deleteLearnedFrom(const std::string &code, const std::vector<std::int64_t> &recognitionIds,
                          const std::string &fromGallery = {});
    // The samples of `code` among `ids` (what a learn answered); others stay.
    // Returns how many went, -1 when the gallery could not be changed.
    int deleteSamples(const std::string &code, const std::vector<std::int64_t> &ids,
                      const std::string &fromGallery = {});
    // Only the samples of these codes stay; how many went, -1 on failure.
    int keepOnly(const std::vector<std::string> &codes);
    // Every sample; how many went, -1 when the gallery could not be changed.
    int clear();
    int sampleCount();
    // Waits until every kept picture is on disk.
    void flushPictures();

    // A copy of the database written into `folder` under a new name of the
    // gallery's choosing; an existing file is never replaced. Returns the
    // file's path, empty on failure.
    std::string exportTo(const std::string &folder);
    // The database taken over from a copy (an export). The copy is made
    // beside the gallery and swapped in only when it is whole and opens, so
    // that a failure leaves the gallery as it was. Returns the number of
    // samples taken over, or: -2 no such file, -4 not a gallery, -5 the copy
    // failed or is damaged.
    int restoreFrom(const std::string &path);

    // The core's database, in the working folder.
    static const char *databaseFile() { return "yalo.db"; }

private:
    Gallery() = default;
    bool openDatabase();
    void closeDatabase();
    // Reads every sample into memory; false (the samples in memory as they
    // were) when the database could not be read whole.
    bool loadSamples();
    bool exec(const char *sql);
    // Commits the open transaction when `written`, else rolls it back; a
    // refused commit is rolled back too. True when it is stored.
    bool endTransaction(bool written);
    // Reads the file's identity, or stores a new one when it has none or
    // `fresh` asks for it (a replaced gallery).
    void loadIdentity(bool fresh);
    bool otherGallery(const std::string &fromGallery) const
    {
        return !fromGallery.empty() && fromGallery != galleryId;
    }

    std::mutex mutex;
    sqlite3 *db = nullptr;
    bool modelTried = false;
    bool modelLoaded = false;
    std::string modelFile;
    FeatureMatrix samples{featureLength};
    std::deque<Recognition> recent;   // newest last
    PictureWriter pictures{"YALOTemp"};
    // Recognition ids go on across restarts, so that an id kept by a client
    // never names a later recognition's picture: blocks of ids are reserved
    // in the database before they are given out.
    std::int64_t nextId = 1;
    // Samples name the recognition they were learned from (older files
    // get the column when opened; without it they name none).
    bool recognitionColumn = false;
    std::int64_t reservedTo = 0;   // ids below this are reserved
    // The gallery's identity: made when a gallery file is first opened and
    // made anew whenever the gallery is replaced (restoreFrom), so that the
    // ids a client was given by one gallery never name what another gallery
    // holds under the same ids.
    std::string galleryId;
    void reserveIds();
};

#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <opencv2/core.hpp>
#include <set>
#include <string>
#include <thread>

// Writes the recognitions' pictures into one folder on a thread of its own,
// so that a recognition replies before its picture is on disk. A file
// appears whole (written under another name, then renamed). Jobs run in the
// order they are given, so a removal never overtakes the write of its file.
// Safe to call from any thread; the destructor finishes every job first.
class PictureWriter
{
public:
    explicit PictureWriter(std::string folder);
    ~PictureWriter();

    // Queues `fileName`: the JPEG bytes as they are when given, else the
    // picture encoded as JPEG.
    void write(const std::string &fileName, std::string jpeg, const cv::Mat &picture);
    // Queues the removal of `fileName`.
    void remove(const std::string &fileName);
    // Waits until no job for `fileName` is left; true when the file was
    // written (or was never queued here and is on disk).
    bool waitFor(const std::string &fileName);
    // Waits until every job given so far is done.
    void flush();

    std::string path(const std::string &fileName) const;

private:
    struct Job
    {
        std::string fileName;
        bool removal = false;
        std::string jpeg;
        cv::Mat picture;
    };

    void run();
    bool store(const Job &job);
    void startLocked();

    const std::string folder;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> jobs;
    std::multiset<std::string> pending;   // names with a job queued or running
    std::set<std::string> failed;         // names whose last write failed
    bool stopping = false;
    bool busy = false;                    // the thread holds a job
    std::thread worker;                   // started with the first job
};

#include "picturewriter.h"

#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <vector>

namespace fs = std::filesystem;

PictureWriter::PictureWriter(std::string folder)
    : folder(std::move(folder))
{
}

PictureWriter::~PictureWriter()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    if (worker.joinable())
        worker.join();
}

std::string PictureWriter::path(const std::string &fileName) const
{
    return (fs::path(folder) / fileName).string();
}

void PictureWriter::startLocked()
{
    if (!worker.joinable())
        worker = std::thread(&PictureWriter::run, this);
}

void PictureWriter::write(const std::string &fileName, std::string jpeg, const cv::Mat &picture)
{
    Job job;
    job.fileName = fileName;
    job.jpeg = std::move(jpeg);
    if (job.jpeg.empty())
        job.picture = picture;   // shares the pixels; the caller does not change them
    {
        std::lock_guard<std::mutex> lock(mutex);
        startLocked();
        pending.insert(fileName);
        jobs.push_back(std::move(job));
    }
    changed.notify_all();
}

void PictureWriter::remove(const std::string &fileName)
{
    Job job;
    job.fileName = fileName;
    job.removal = true;
    {
        std::lock_guard<std::mutex> lock(mutex);
        startLocked();
        pending.insert(fileName);
        jobs.push_back(std::move(job));
    }
    changed.notify_all();
}

bool PictureWriter::waitFor(const std::string &fileName)
{
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return pending.count(fileName) == 0; });
    if (failed.count(fileName))
        return false;
    std::error_code error;
    return fs::is_regular_file(path(fileName), error);
}

void PictureWriter::flush()
{
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return jobs.empty() && !busy; });
}

void PictureWriter::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait(lock, [&] { return stopping || !jobs.empty(); });
        if (jobs.empty())
            return;   // stopping, and every job is done
        Job job = std::move(jobs.front());
        jobs.pop_front();
        busy = true;
        lock.unlock();
        bool written = false;
        if (job.removal) {
            std::error_code ignored;
            fs::remove(path(job.fileName), ignored);
        } else {
            written = store(job);
        }
        job.picture.release();
        lock.lock();
        if (written || job.removal)
            failed.erase(job.fileName);
        else
            failed.insert(job.fileName);
        pending.erase(pending.find(job.fileName));
        busy = false;
        changed.notify_all();
    }
}

bool PictureWriter::store(const Job &job)
{
    std::vector<uchar> encoded;
    const char *bytes = job.jpeg.data();
    size_t size = job.jpeg.size();
    if (job.jpeg.empty()) {
        if (job.picture.empty() || !cv::imencode(".jpg", job.picture, encoded))
            return false;
        bytes = reinterpret_cast<const char *>(encoded.data());
        size = encoded.size();
    }
    std::error_code error;
    fs::create_directories(folder, error);
    // Readers outside the service see no half-written picture.
    const std::string target = path(job.fileName);
    const std::string part = target + ".part";
    {
        std::ofstream file(part, std::ios::binary | std::ios::trunc);
        if (!file.write(bytes, std::streamsize(size)) || !file.flush()) {
            file.close();
            fs::remove(part, error);
            return false;
        }
    }
    fs::rename(part, target, error);
    if (error) {
        fs::remove(part, error);
        return false;
    }
    return true;
}

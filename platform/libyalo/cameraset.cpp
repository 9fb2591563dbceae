/*
 * Finds cameras, opens one and takes pictures from it. scan runs once and builds the list in one
 * of two ways. Folders named in YALO_CAMERA_FOLDERS can be listed, and the picture whose name
 * sorts last stands for the current frame. Otherwise the list comes from /dev/video0 to
 * /dev/video15. Public methods lock mutex before touching the list, the open device or the decode
 * cache, and grab relies on its caller holding that lock. encodeCapture turns a Picture into JPEG
 * bytes padded to at least smallestCapture.
 */
#include "cameraset.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

namespace fs = std::filesystem;

namespace {

constexpr size_t smallestCapture = 8000;

bool isPicture(const fs::path &path)
{
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".jpg" || ext == ".jpeg" || ext == ".png" || ext == ".bmp";
}

// The picture file of a folder whose name sorts last; empty when none.
std::string lastPicture(const std::string &folder)
{
    std::error_code error;
    std::string last;
    // Whole path strings are compared, which within one folder orders by file name. A folder that
    // cannot be read yields no entries and so an empty result.
    for (const auto &entry : fs::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error) && isPicture(entry.path()) && entry.path().string() > last)
            last = entry.path().string();
    }
    return last;
}

std::string readFile(const std::string &path)
{
    if (path.empty())
        return {};
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

cv::VideoCapture *capture(void *device)
{
    return static_cast<cv::VideoCapture *>(device);
}

} // namespace

CameraSet &CameraSet::instance()
{
    static CameraSet cameras;
    return cameras;
}

void CameraSet::scan()
{
    if (scanned)
        return;
    scanned = true;
    const char *list = std::getenv("YALO_CAMERA_FOLDERS");
    if (list && *list) {
        folders = true;
        std::string text(list);
        size_t from = 0;
        // The text is split on ';' and empty pieces are skipped: "a;;b;" gives cameras a and b
        // with ids 0 and 1, each id being the list position.
        while (from <= text.size()) {
            const size_t end = std::min(text.find(';', from), text.size());
            const std::string folder = text.substr(from, end - from);
            if (!folder.empty()) {
                Camera camera;
                camera.id = int(cameras.size());
                camera.name = fs::path(folder).filename().string();
                camera.symbolicLink = folder;
                cameras.push_back(camera);
            }
            from = end + 1;
        }
        return;
    }
    std::error_code error;
    for (int index = 0; index < 16; ++index) {
        const std::string path = "/dev/video" + std::to_string(index);
        if (!fs::exists(path, error))
            continue;
        Camera camera;
        camera.id = index;
        camera.name = "video" + std::to_string(index);
        camera.symbolicLink = path;
        cameras.push_back(camera);
    }
}

std::vector<CameraSet::Camera> CameraSet::list()
{
    std::lock_guard<std::mutex> lock(mutex);
    scan();
    return cameras;
}

int CameraSet::selectedId()
{
    std::lock_guard<std::mutex> lock(mutex);
    scan();
    if (cameras.empty())
        return 0;
    const bool known = std::any_of(cameras.begin(), cameras.end(), [this](const Camera &c) { return c.id == selected; });
    // A selection that is no longer listed falls back to the first camera.
    return known ? selected : cameras.front().id;
}

bool CameraSet::open(int id)
{
    std::lock_guard<std::mutex> lock(mutex);
    scan();
    auto camera = std::find_if(cameras.begin(), cameras.end(), [id](const Camera &c) { return c.id == id; });
    if (camera == cameras.end())
        return false;
    if (openId == id)
        return true;
    // The camera in use stays open until the new one has opened.
    if (folders) {
        // A folder camera opens only when it holds a picture. No device is created, and any
        // earlier one is left as it is.
        if (lastPicture(camera->symbolicLink).empty())
            return false;
    } else {
        auto *video = new cv::VideoCapture(id);
        if (!video->isOpened()) {
            delete video;
            return false;
        }
        delete capture(device);
        device = video;
    }
    openId = id;
    selected = id;
    return true;
}

bool CameraSet::isOpen()
{
    std::lock_guard<std::mutex> lock(mutex);
    return openId >= 0;
}

CameraSet::Picture CameraSet::grab()
{
    Picture picture;
    if (openId < 0)
        return picture;
    if (folders) {
        auto camera = std::find_if(cameras.begin(), cameras.end(), [this](const Camera &c) { return c.id == openId; });
        const std::string file = camera == cameras.end() ? std::string() : lastPicture(camera->symbolicLink);
        // Read once: the bytes are kept as they are and decoded from memory.
        picture.encoded = readFile(file);
        if (picture.encoded.empty())
            return picture;
        // Decoding is skipped when the file's bytes equal the last decoded ones. A failed decode
        // empties the cache, so the next grab tries again. It also clears encoded, so undecodable
        // bytes never leave with the picture.
        if (picture.encoded != decodedBytes) {
            decodedImage = cv::imdecode(cv::_InputArray(picture.encoded.data(), int(picture.encoded.size())),
                                        cv::IMREAD_COLOR);
            decodedBytes = decodedImage.empty() ? std::string() : picture.encoded;
        }
        picture.image = decodedImage;
        if (picture.image.empty())
            picture.encoded.clear();
        return picture;
    }
    // Device pictures carry no encoded bytes, so encodeCapture re-encodes them.
    if (device)
        capture(device)->read(picture.image);
    return picture;
}

CameraSet::Picture CameraSet::picture(bool openSelected)
{
    // The open comes before the lock because isOpen, selectedId and open each lock mutex
    // themselves. If the open fails, openId stays negative and grab returns an empty picture.
    if (openSelected && !isOpen())
        open(selectedId());
    std::lock_guard<std::mutex> lock(mutex);
    return grab();
}

void CameraSet::setCropArea(const cv::Rect &area)
{
    std::lock_guard<std::mutex> lock(mutex);
    crop = area;
}

cv::Rect CameraSet::cropArea(const cv::Size &frameSize)
{
    std::lock_guard<std::mutex> lock(mutex);
    const cv::Rect whole(0, 0, frameSize.width, frameSize.height);
    const cv::Rect inside = crop & whole;
    // Example: crop (100,50,2000,2000) on a 1280x720 frame gives (100,50,1180,670). A crop wholly
    // outside the frame, or an empty one, gives the whole frame.
    return inside.area() > 0 ? inside : whole;
}

bool isJpeg(const std::string &bytes)
{
    return bytes.size() > 3 && bytes[0] == char(0xFF) && bytes[1] == char(0xD8) && bytes[2] == char(0xFF);
}

std::string encodeCapture(const CameraSet::Picture &picture)
{
    if (picture.image.empty())
        return {};
    std::string bytes;
    if (isJpeg(picture.encoded)) {
        bytes = picture.encoded;
    } else {
        std::vector<uchar> jpeg;
        // With fewer than two bytes there would be no start marker to insert the segment after.
        if (!cv::imencode(".jpg", picture.image, jpeg) || jpeg.size() < 2)
            return {};
        bytes.assign(jpeg.begin(), jpeg.end());
    }
    // Example: a 5000-byte JPEG gets a 3000-byte segment whose length field is 2998, ending at
    // exactly 8000. A 7998-byte one would need 2, so the 4-byte minimum makes it 8002.
    if (bytes.size() < smallestCapture) {
        // A comment segment right after the start marker: decoders skip it.
        const size_t length = smallestCapture - bytes.size();   // marker (2) + length field counted
        const size_t segment = std::max<size_t>(length, 4);
        std::string comment(segment, ' ');
        comment[0] = char(0xFF);
        comment[1] = char(0xFE);
        comment[2] = char(((segment - 2) >> 8) & 0xFF);
        comment[3] = char((segment - 2) & 0xFF);
        bytes.insert(2, comment);
    }
    return bytes;
}

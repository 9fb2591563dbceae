#pragma once

#include <mutex>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

// The cameras of the stand-in core: the folders named in YALO_CAMERA_FOLDERS
// (separated by ";"), each one camera that sees the picture file of its folder
// whose name sorts last; without that variable the video devices /dev/video*.
class CameraSet
{
public:
    // A camera picture, and the file it was read from when there is one.
    struct Picture
    {
        cv::Mat image;          // BGR
        std::string encoded;    // the file's bytes as the camera gave them; empty for a video device
    };

    struct Camera
    {
        int id = 0;
        std::string name;
        std::string symbolicLink;   // the folder or the device path
    };

    static CameraSet &instance();

    std::vector<Camera> list();
    int selectedId();
    // Opens the camera with this id; false when it has no picture to show,
    // and then the camera open before stays open.
    bool open(int id);
    bool isOpen();
    // The current picture of the open camera (BGR); empty when none. Opens
    // the selected camera first when none is open.
    cv::Mat frame(bool openSelected) { return picture(openSelected).image; }
    Picture picture(bool openSelected);

    // Crop area in frame pixels; an empty area means the whole frame.
    void setCropArea(const cv::Rect &area);
    cv::Rect cropArea(const cv::Size &frameSize);

private:
    CameraSet() = default;
    void scan();
    Picture grab();

    std::mutex mutex;
    bool scanned = false;
    bool folders = false;
    std::vector<Camera> cameras;
    int openId = -1;
    int selected = 0;
    cv::Rect crop;
    void *device = nullptr;   // cv::VideoCapture of an open video device
    // The folder camera's last picture: its bytes and what they decode to.
    // Unchanged bytes are not decoded again (a video device's frames need no
    // decoding at all). The picture is only ever read.
    std::string decodedBytes;
    cv::Mat decodedImage;
};

// True when the bytes are a JPEG file.
bool isJpeg(const std::string &bytes);

// A picture as JPEG bytes, never under 8000 bytes: the front end reads a
// shorter capture as "no picture". The camera's own JPEG file is taken as it
// is; other pictures are encoded. Empty when there is no picture.
std::string encodeCapture(const CameraSet::Picture &picture);

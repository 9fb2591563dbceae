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
    struct Camera
    {
        int id = 0;
        std::string name;
        std::string symbolicLink;   // the folder or the device path
    };

    static CameraSet &instance();

    std::vector<Camera> list();
    int selectedId();
    // Opens the camera with this id; false when it has no picture to show.
    bool open(int id);
    bool isOpen();
    // The current picture of the open camera (BGR); empty when none. Opens
    // the selected camera first when none is open.
    cv::Mat frame(bool openSelected);

    // Crop area in frame pixels; an empty area means the whole frame.
    void setCropArea(const cv::Rect &area);
    cv::Rect cropArea(const cv::Size &frameSize);

private:
    CameraSet() = default;
    void scan();
    cv::Mat grab();

    std::mutex mutex;
    bool scanned = false;
    bool folders = false;
    std::vector<Camera> cameras;
    int openId = -1;
    int selected = 0;
    cv::Rect crop;
    void *device = nullptr;   // cv::VideoCapture of an open video device
};

// A picture as JPEG bytes, never under 8000 bytes: the front end reads a
// shorter capture as "no picture". Empty when the frame is empty.
std::string encodeCapture(const cv::Mat &frame);

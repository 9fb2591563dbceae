// Routes of the "cam/" group: camera list and opening, crop area, capture.

#include "coreroutes.h"

#include "cameraset.h"
#include "corecontext.h"
#include "jsonreply.h"
#include "routeparams.h"

#include <httplib.h>

namespace {

rapidjson::Value cameraObject(const CameraSet::Camera &camera, rapidjson::Document::AllocatorType &allocator)
{
    rapidjson::Value object(rapidjson::kObjectType);
    object.AddMember("id", camera.id, allocator);
    object.AddMember("name", rapidjson::Value(camera.name.c_str(), allocator), allocator);
    object.AddMember("symboliclink", rapidjson::Value(camera.symbolicLink.c_str(), allocator), allocator);
    return object;
}

void listCameras(const httplib::Request &, httplib::Response &response)
{
    CameraSet &cameras = CameraSet::instance();
    const std::vector<CameraSet::Camera> all = cameras.list();
    rapidjson::Document document(rapidjson::kObjectType);
    auto &allocator = document.GetAllocator();
    document.AddMember("code", 1, allocator);
    document.AddMember("msg", "success", allocator);
    const int selected = cameras.selectedId();
    for (const auto &camera : all) {
        if (camera.id == selected) {
            document.AddMember("selected", cameraObject(camera, allocator), allocator);
            break;
        }
    }
    rapidjson::Value array(rapidjson::kArrayType);
    for (const auto &camera : all)
        array.PushBack(cameraObject(camera, allocator), allocator);
    document.AddMember("cameralist", array, allocator);
    replyJson(response, document);
}

void openCamera(const httplib::Request &request, httplib::Response &response)
{
    if (!request.has_param("id")) {
        replyCode(response, 0, "id missing");
        return;
    }
    const bool opened = CameraSet::instance().open(intParam(request, "id", -1));
    replyCode(response, opened ? 1 : 0, opened ? "success" : "camera cannot be opened");
}

void cropArea(const httplib::Request &, httplib::Response &response)
{
    CameraSet &cameras = CameraSet::instance();
    const cv::Mat frame = cameras.frame(false);
    // Without a picture the area is given for the usual camera size.
    const cv::Size size = frame.empty() ? cv::Size(640, 480) : frame.size();
    const cv::Rect area = cameras.cropArea(size);
    rapidjson::Document document(rapidjson::kObjectType);
    auto &allocator = document.GetAllocator();
    document.AddMember("code", 1, allocator);
    document.AddMember("msg", "success", allocator);
    document.AddMember("x", area.x, allocator);
    document.AddMember("y", area.y, allocator);
    document.AddMember("w", area.width, allocator);
    document.AddMember("h", area.height, allocator);
    document.AddMember("area_w", size.width, allocator);
    document.AddMember("area_h", size.height, allocator);
    replyJson(response, document);
}

void setCropArea(const httplib::Request &request, httplib::Response &response)
{
    const cv::Rect area(intParam(request, "x"), intParam(request, "y"), intParam(request, "w"), intParam(request, "h"));
    if (area.width <= 0 || area.height <= 0 || area.x < 0 || area.y < 0) {
        replyCode(response, 0, "invalid area");
        return;
    }
    CameraSet::instance().setCropArea(area);
    replyCode(response, 1, "success");
}

void capture(const httplib::Request &, httplib::Response &response)
{
    // An empty body tells the front end that the camera gave no picture.
    response.set_content(encodeCapture(CameraSet::instance().picture(false)), "image/jpeg");
}

} // namespace

void registerCamRoutes(httplib::Server &server, CoreContext &)
{
    server.Get("/yalo/cam/list", listCameras);
    server.Get("/yalo/cam/open", openCamera);
    server.Get("/yalo/cam/croparea", cropArea);
    server.Get("/yalo/cam/setcroparea", setCropArea);
    server.Get("/yalo/cam/capture", capture);
}

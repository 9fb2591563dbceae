#include "fakeyaloservice.h"

#include <chrono>

void FakeYaloService::setReply(const std::string &method, const google::protobuf::Message &reply)
{
    std::lock_guard<std::mutex> lock(mutex);
    replies[method] = reply.SerializeAsString();
}

void FakeYaloService::setReplyBytes(const std::string &method, const std::string &serialised)
{
    std::lock_guard<std::mutex> lock(mutex);
    replies[method] = serialised;
}

void FakeYaloService::clear()
{
    std::lock_guard<std::mutex> lock(mutex);
    replies.clear();
    requests.clear();
    calls = 0;
}

std::string FakeYaloService::lastRequest(const std::string &method) const
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto it = requests.find(method);
    return it == requests.end() ? std::string("<no call>") : it->second;
}

int FakeYaloService::callCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return calls;
}

void FakeYaloService::holdBack(const std::string &method)
{
    std::lock_guard<std::mutex> lock(mutex);
    heldMethod = method;
    released = false;
}

void FakeYaloService::release()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        heldMethod.clear();
    }
    releasedChanged.notify_all();
}

int FakeYaloService::waitingCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return waiting;
}

grpc::Status FakeYaloService::handle(const std::string &method, grpc::ServerContext *context,
                                     const google::protobuf::Message &request,
                                     google::protobuf::Message *reply)
{
    std::unique_lock<std::mutex> lock(mutex);
    ++calls;
    requests[method] = request.ShortDebugString();
    if (method == heldMethod) {
        ++waiting;
        // Wakes now and then to notice a caller that gave up.
        while (!released && !context->IsCancelled())
            releasedChanged.wait_for(lock, std::chrono::milliseconds(20));
        --waiting;
    }
    const auto it = replies.find(method);
    if (it != replies.end())
        reply->ParseFromString(it->second);
    return grpc::Status::OK;
}

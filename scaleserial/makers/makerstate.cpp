#include "makerstate.h"

#include <mutex>

namespace makerstate {

namespace {
std::mutex dahuaMutex;
std::string last_dahua_weight = "0";   // guarded by dahuaMutex
} // namespace

std::atomic_bool longfly_tare_active{false};

std::string lastDahuaWeight()
{
    std::lock_guard<std::mutex> lock(dahuaMutex);
    return last_dahua_weight;
}

void setLastDahuaWeight(const std::string &weight)
{
    std::lock_guard<std::mutex> lock(dahuaMutex);
    last_dahua_weight = weight;
}

} // namespace makerstate

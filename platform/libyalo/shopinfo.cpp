#include "shopinfo.h"

#include <mutex>

namespace {

std::mutex g_mutex;
ShopInfo g_shop;

} // namespace

ShopInfo ShopInfo::get()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_shop;
}

void ShopInfo::set(const ShopInfo &info)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_shop = info;
}

#pragma once

#include <string>

// The shop details that sys/setshopinfo stores for sys/details to report.
// Kept in memory for the life of the service; safe from any thread.
struct ShopInfo
{
    std::string name;
    std::string contact;
    std::string mobile;

    static ShopInfo get();
    static void set(const ShopInfo &info);
};

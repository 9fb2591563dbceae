#pragma once

#include <string>

// The shop details that sys/setshopinfo stores for sys/details to report,
// kept in the core's database so that they outlive a restart. Safe from any
// thread.
struct ShopInfo
{
    std::string name;
    std::string contact;
    std::string mobile;

    // Empty details when none were set or the database cannot be read.
    static ShopInfo get();
    // False when the database cannot be written.
    static bool set(const ShopInfo &info);
};

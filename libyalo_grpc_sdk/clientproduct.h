#pragma once

#include <string>

// One product handed to the service for pre-learning; bytes as the caller has them.
struct ClientProduct
{
    std::string sku;
    std::string name;
};

#pragma once

#include <string>

// One scale reading as the serial scale library returns it.
struct SerialData
{
    bool is_real = false;   // the scale reports the weight as stable
    std::string weight;     // as the scale sent it, or as the maker's parser formatted it
    std::string unit;       // "kg", "lb", "斤", "磅", "盎司" or the scale's own text; may be empty
    std::string extra;      // a second value of the frame (tare or total); may be empty
    int status = 0;         // 0 plain, 1 tare done, 2 zero done, 3 weight frame, 4 no frame in time
};

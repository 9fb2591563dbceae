#pragma once

#include <atomic>
#include <string>

// Values the maker code shares between calls and between SerialPort objects
// for the whole process. Different objects may parse on different threads
// (the scale thread and the automatic port search), so both are guarded.
namespace makerstate {

// The weight text of the last accepted DaHua frame; "0" at start.
std::string lastDahuaWeight();
void setLastDahuaWeight(const std::string &weight);

// The last LongFly frame carried a tare; the tare command then gets its
// eighth byte. Written by the reading thread, read by the tare button.
extern std::atomic_bool longfly_tare_active;

} // namespace makerstate

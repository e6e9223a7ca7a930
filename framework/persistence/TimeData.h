#pragma once

#include <string>

namespace Orvane::PersistenceStorage {

// A duration handed to SavedTimerProperty::Start, in whole hours, minutes and seconds. The three
// fields may exceed their usual ranges (90 seconds, 30 hours); they are simply added up.
class TimeData {
public:
    // All zero.
    TimeData() = default;
    TimeData(int h, int m, int s) : hours(h), minutes(m), seconds(s) {}

    // "TimeData: " and the three numbers in decimal joined by ":", as in "TimeData: 0:0:60".
    std::string ToString() const;

    int hours = 0;
    int minutes = 0;
    int seconds = 0;
};

} // namespace Orvane::PersistenceStorage

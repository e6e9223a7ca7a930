// A table of 600 personal names with a random pick.
#pragma once

#include <array>
#include <string>

namespace Orvane {

class NameGenerator {
public:
    // 300 pairs: a first name at each even index, its family name at the following odd one.
    static const std::array<std::string, 600>& NAMES();
    // NAMES()[k], k drawn uniformly from 0 to 599: one first name or one family name.
    static std::string GetName();
};

} // namespace Orvane

#include "framework/utils/MathUtils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <locale>
#include <stdexcept>

#include "platform/nav/NavMesh.h"

namespace Orvane {

namespace {

std::array<std::string, 1000> MakeNumbers() {
    std::array<std::string, 1000> texts;
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i] = std::to_string(i);
    return texts;
}

// num in the format "#,0": its digits grouped by the current culture (the global C++ locale).
// The classic locale defines no grouping; like the invariant culture it then groups by three
// with ",".
std::string Grouped(std::int64_t num) {
    const auto& punct = std::use_facet<std::numpunct<char>>(std::locale());
    std::string grouping = punct.grouping();
    char separator = punct.thousands_sep();
    if (grouping.empty()) {
        grouping.assign(1, static_cast<char>(3));
        separator = ',';
    }
    // Magnitude as unsigned, so the most negative value has one too.
    const std::uint64_t magnitude =
        num < 0 ? 0 - static_cast<std::uint64_t>(num) : static_cast<std::uint64_t>(num);
    const std::string digits = std::to_string(magnitude);
    // Built from the right, then reversed. Group sizes count from the right; the last size
    // repeats; a size of 0 or CHAR_MAX ends grouping.
    std::string out;
    size_t group = 0, inGroup = 0;
    for (size_t i = digits.size(); i-- > 0;) {
        const int size = static_cast<unsigned char>(grouping[std::min(group, grouping.size() - 1)]);
        out.push_back(digits[i]);
        ++inGroup;
        if (i > 0 && size > 0 && size != CHAR_MAX && inGroup == static_cast<size_t>(size)) {
            out.push_back(separator);
            inGroup = 0;
            ++group;
        }
    }
    if (num < 0) out.push_back('-');
    std::reverse(out.begin(), out.end());
    return out;
}

} // namespace

const std::array<std::string, 1000>& MathUtils::STRING_NUMBERS() {
    static const std::array<std::string, 1000> texts = MakeNumbers();
    return texts;
}

std::string MathUtils::FormatNumber(std::int64_t num) {
    // Integer divisions: the "0.#" forms never show a decimal digit.
    if (num >= 100000000) return Grouped(num / 1000000) + "M";
    if (num >= 10000000) return std::to_string(num / 1000000) + "M";
    if (num >= 100000) return Grouped(num / 1000) + "K";
    if (num >= 10000) return std::to_string(num / 1000) + "K";
    return Grouped(num);
}

std::string MathUtils::GetStringNumber(int i) {
    if (i >= 0 && i <= 999) return STRING_NUMBERS()[static_cast<size_t>(i)];
    return std::to_string(i);
}

std::string MathUtils::ToRoman(int number) {
    if (number < 0 || number > 3999) throw std::out_of_range("insert value betwheen 1 and 3999");
    static constexpr struct {
        int value;
        const char* text;
    } kSteps[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
                  {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
    std::string out;
    for (const auto& step : kSteps)
        while (number >= step.value) {
            out += step.text;
            number -= step.value;
        }
    return out;
}

engine::Vector2 MathUtils::PosAtCircle(engine::Vector2 center, float radius, float angle) {
    const float a = angle * 0.017453292f;
    return {center.x + std::cos(a) * radius, center.y + std::sin(a) * radius};
}

float MathUtils::Map(float x, float in_min, float in_max, float out_min, float out_max) {
    return (x - in_min) * (out_max - out_min) / (in_max - in_min) + out_min;
}

float MathUtils::ClampAngle(float angle, float min, float max) {
    const auto outside = [&](float a) { return a < min || a > max; };
    bool shifted = false;
    if (min < 0 && max > 0 && outside(angle)) {
        angle -= 360;
        shifted = true;
    } else if (min > 0 && outside(angle)) {
        angle += 360;
        shifted = true;
    }
    if (shifted && outside(angle)) {
        // The limit nearer by the shortest turn; max on a tie.
        const float toMin = std::fabs(engine::Mathf::DeltaAngle(angle, min));
        const float toMax = std::fabs(engine::Mathf::DeltaAngle(angle, max));
        return toMin < toMax ? min : max;
    }
    return engine::Mathf::Clamp(angle, min, max);
}

int MathUtils::Mod(int x, int m) {
    if (m == 0) return x;
    // In 64 bits, so neither x % -1 at the lowest int nor the "+ m" can overflow.
    const std::int64_t mm = m;
    return static_cast<int>(((static_cast<std::int64_t>(x) % mm) + mm) % mm);
}

engine::Vector3 MathUtils::InsideUnitSphere() {
    // Rejection sampling in the enclosing cube keeps the distribution uniform in the ball.
    for (;;) {
        // Drawn one by one, last axis first, so the point does not depend on the order in which
        // the compiler works out a call's arguments.
        const float z = engine::Random::Range(-1.0f, 1.0f);
        const float y = engine::Random::Range(-1.0f, 1.0f);
        const float x = engine::Random::Range(-1.0f, 1.0f);
        const engine::Vector3 p(x, y, z);
        if (engine::SqrMagnitude(p) <= 1.0f) return p;
    }
}

engine::Vector3 MathUtils::RandomNavSphere(engine::Vector3 origin, float dist, int layermask) {
    const engine::Vector3 point = origin + InsideUnitSphere() * dist;
    nav::NavMeshHit hit;
    nav::NavMesh::SamplePosition(point, hit, dist, layermask);
    return hit.position;
}

engine::Vector3 MathUtils::RandomWanderPoint(engine::Vector3 pos, float radius) {
    const engine::Vector3 u = InsideUnitSphere();
    return pos + engine::Vector3(u.x * radius, 0.0f, u.z * radius);
}

double MathUtils::DateTimeToUnixTimestamp(const PersistenceStorage::DateTime& dateTime) {
    const std::int64_t ticks = dateTime.Ticks() - PersistenceStorage::DateTime::UnixEpochTicks;
    return static_cast<double>(ticks) / static_cast<double>(PersistenceStorage::DateTime::TicksPerSecond);
}

} // namespace Orvane

// Number texts, Roman numerals, angle and range functions, random points, shuffling and Unix
// time: static helpers of the framework.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/persistence/DateTime.h"
#include "platform/engine/Math.h"
#include "platform/engine/Time.h"

namespace Orvane {

class MathUtils {
public:
    // The texts "0" to "999" (entry i holds the text of i), so small counts need no new text.
    static const std::array<std::string, 1000>& STRING_NUMBERS();

    // Short display text of a count: thousands as K and millions as M, whole numbers only,
    // grouped by the current culture (see MathUtils.cpp for the ranges).
    static std::string FormatNumber(std::int64_t num);
    static std::string FormatNumber(int num) { return FormatNumber(static_cast<std::int64_t>(num)); }
    // The cached text of i for 0 <= i <= 999, any other value formatted anew as a plain decimal.
    static std::string GetStringNumber(int i);
    // The Roman numeral of 0 to 3999 (0 gives ""); throws std::out_of_range outside that range.
    static std::string ToRoman(int number);
    // The point at `angle` degrees on the circle of `radius` around `center`.
    static engine::Vector2 PosAtCircle(engine::Vector2 center, float radius, float angle);
    // x mapped linearly from [in_min, in_max] to [out_min, out_max], unclamped.
    static float Map(float x, float in_min, float in_max, float out_min, float out_max);
    // The angle (degrees) limited to [min, max], allowing one wrap by 360.
    static float ClampAngle(float angle, float min, float max);
    // ((x rem m) + m) rem m: 0 to m - 1 for m > 0; m = 0 gives x, m = -1 gives 0.
    static int Mod(int x, int m);
    // Shuffles in place: element i swaps with an element drawn uniformly from i to count - 1.
    template <typename T>
    static void Shuffle(std::vector<T>& list) {
        const int count = static_cast<int>(list.size());
        for (int i = 0; i < count; ++i) {
            const int j = engine::Random::Range(i, count);
            std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
        }
    }
    // The navigation-mesh point nearest to origin + (a random point in the unit ball) × dist,
    // searched within dist over the areas of layermask; the query's position is returned even
    // when it found nothing (then every component is +infinity).
    static engine::Vector3 RandomNavSphere(engine::Vector3 origin, float dist, int layermask);
    // pos + (u.x × radius, 0, u.z × radius), u a random point in the unit ball.
    static engine::Vector3 RandomWanderPoint(engine::Vector3 pos, float radius);
    // Seconds from 1970-01-01 00:00:00 to the date's own reading, with no time-zone conversion.
    static double DateTimeToUnixTimestamp(const PersistenceStorage::DateTime& dateTime);
    // A uniformly random point inside the unit ball (by rejection from the enclosing cube).
    static engine::Vector3 InsideUnitSphere();
};

} // namespace Orvane

/*
 * Checks that the text form of a TimeData is its three numbers as given: 60 or 65 is not carried
 * into the next field, nothing is padded to two digits, and signs are kept.
 */
#include "framework/persistence/TimeData.h"

#include <gtest/gtest.h>

namespace Orvane::PersistenceStorage {
namespace {

TEST(TimeDataTest, ToStringJoinsThePlainNumbersWithColons) {
    struct Case {
        TimeData data;
        const char* text;
    };
    const Case cases[] = {
        {TimeData(), "TimeData: 0:0:0"},
        {TimeData(0, 0, 60), "TimeData: 0:0:60"},
        {TimeData(1, 2, 65), "TimeData: 1:2:65"},
        {TimeData(-1, -30, 55), "TimeData: -1:-30:55"},
        {TimeData(123, 4, 5), "TimeData: 123:4:5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.data.ToString(), c.text);
}

} // namespace
} // namespace Orvane::PersistenceStorage

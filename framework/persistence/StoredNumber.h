#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

namespace Orvane::PersistenceStorage {

// The number a whole text spells in decimal (an optional leading minus, then digits), or nothing
// when the text is empty, holds anything else or is out of T's range.
template <typename T = std::int64_t>
std::optional<T> ParseDecimal(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, value, 10);
    if (text.empty() || error != std::errc() || last != end) return std::nullopt;
    return value;
}

// a + b wrapping around T's range (two's complement) rather than overflowing.
template <typename T>
T WrappingAdd(T a, T b) {
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(a) + static_cast<U>(b));
}

} // namespace Orvane::PersistenceStorage

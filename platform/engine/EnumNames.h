// Enums authored by member name: WC_ENUM_NAMES(Enum, Enum::A, Enum::B) beside the enum lets data
// name its members ("A") and EnumToString print them. Light on purpose: headers that declare an
// enum field include this, not the type registry.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace engine {

template <typename E>
struct EnumNames; // static const std::vector<std::pair<std::string, int>>& Members();

#define WC_ENUM_NAMES(Enum, ...)                                                                             \
    template <>                                                                                              \
    struct engine::EnumNames<Enum> {                                                                         \
        static const std::vector<std::pair<std::string, int>>& Members() {                                   \
            static const std::vector<std::pair<std::string, int>> m =                                        \
                ::engine::detail::ParseEnumMembers(#__VA_ARGS__, {__VA_ARGS__});                             \
            return m;                                                                                        \
        }                                                                                                    \
    };

namespace detail {
template <typename E>
std::vector<std::pair<std::string, int>> ParseEnumMembers(const char* names,
                                                          std::initializer_list<E> values) {
    std::vector<std::pair<std::string, int>> out;
    std::string s(names);
    size_t pos = 0;
    for (E v : values) {
        size_t comma = s.find(',', pos);
        std::string tok = s.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        pos = comma == std::string::npos ? s.size() : comma + 1;
        size_t a = tok.find_first_not_of(" \t\n"), b = tok.find_last_not_of(" \t\n");
        tok = a == std::string::npos ? "" : tok.substr(a, b - a + 1);
        if (auto c = tok.rfind("::"); c != std::string::npos) tok = tok.substr(c + 2);
        out.emplace_back(tok, static_cast<int>(v));
    }
    return out;
}
} // namespace detail

template <typename E>
std::string EnumToString(E value) {
    for (auto& [n, v] : EnumNames<E>::Members())
        if (v == static_cast<int>(value)) return n;
    return std::to_string(static_cast<int>(value));
}

} // namespace engine

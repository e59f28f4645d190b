/*
 * Converts IconStyle and IconCount values to the names used on the command line and in settings,
 * and back, by scanning a small table for each type.
 */
#include "core/TrayLook.h"

namespace kevrola {

namespace {

template <typename T> struct Named {
    T value;
    std::string_view name;
};

// Each value appears once, so a name taken from IconStyleName parses back to the same value.
constexpr Named<IconStyle> StyleNames[] = {
    {IconStyle::Auto, "auto"},
    {IconStyle::Color, "color"},
    {IconStyle::Light, "light"},
    {IconStyle::Dark, "dark"},
};

constexpr Named<IconCount> CountNames[] = {
    {IconCount::None, "none"},
    {IconCount::Users, "users"},
    {IconCount::Games, "games"},
    {IconCount::Watched, "watched"},
};

// Returns an empty view for a value that is not in the table.
template <typename T, std::size_t N> std::string_view NameOf(const Named<T> (&names)[N], T value) {
    for (const Named<T>& n : names)
        if (n.value == value)
            return n.name;
    return {};
}

// Matches names exactly and is case-sensitive, so "Dark" gives nullopt.
template <typename T, std::size_t N>
std::optional<T> ValueOf(const Named<T> (&names)[N], std::string_view name) {
    for (const Named<T>& n : names)
        if (n.name == name)
            return n.value;
    return std::nullopt;
}

} // namespace

std::string_view IconStyleName(IconStyle style) {
    return NameOf(StyleNames, style);
}

std::optional<IconStyle> ParseIconStyle(std::string_view name) {
    return ValueOf(StyleNames, name);
}

std::string_view IconCountName(IconCount count) {
    return NameOf(CountNames, count);
}

std::optional<IconCount> ParseIconCount(std::string_view name) {
    return ValueOf(CountNames, name);
}

} // namespace kevrola

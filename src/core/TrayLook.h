#pragma once

#include <optional>
#include <string_view>

namespace kevrola {

// The glyph's colours on the panel.
enum class IconStyle {
    Color, // black, as the program has always drawn it
    Light, // for dark panels
    Dark,  // for light panels
    Auto,  // light or dark by what the desktop says of its colours
};

// The number drawn onto the icon.
enum class IconCount { None, Users, Games, Watched };

struct TrayLook {
    IconStyle style = IconStyle::Color;
    IconCount count = IconCount::None;
};

// The names on the command line and in the settings, and back.
std::string_view IconStyleName(IconStyle style);
std::optional<IconStyle> ParseIconStyle(std::string_view name);
std::string_view IconCountName(IconCount count);
std::optional<IconCount> ParseIconCount(std::string_view name);

} // namespace kevrola

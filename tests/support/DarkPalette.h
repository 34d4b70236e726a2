// A dark palette of the kind dark desktop themes give Qt programs.
#pragma once

#include <QPalette>

namespace kelvo::test {

// The one-argument setColor sets each of the eight roles in every color group. Roles not listed
// keep QPalette's defaults.
inline QPalette darkPalette() {
    QPalette palette;
    for (auto [role, color] : {std::pair{QPalette::Window, QColor(45, 45, 45)},
                               {QPalette::WindowText, QColor(230, 230, 230)},
                               {QPalette::Base, QColor(30, 30, 30)},
                               {QPalette::AlternateBase, QColor(50, 50, 50)},
                               {QPalette::Text, QColor(230, 230, 230)},
                               {QPalette::Button, QColor(55, 55, 55)},
                               {QPalette::ButtonText, QColor(230, 230, 230)},
                               {QPalette::PlaceholderText, QColor(140, 140, 140)}})
        palette.setColor(role, color);
    // After that, only the disabled group's three text roles are dimmed to grey (110, 110, 110),
    // below the enabled (230, 230, 230).
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(110, 110, 110));
    return palette;
}

} // namespace kelvo::test

// The font-size commands' arithmetic: sizes stay between 9 and 32 points.
#pragma once

namespace FontSize {

constexpr double defaultSize = 13;
constexpr double minimum = 9;
constexpr double maximum = 32;

// The size after one step (+1 or -1) from `current`, held within the bounds.
double stepped(double current, double step);

} // namespace FontSize

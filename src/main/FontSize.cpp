/*
 * Adds the step and clamps the sum to the bounds, e.g. 31 + 1 gives 32 and 32 + 1 stays 32.
 */
#include "FontSize.h"

#include <algorithm>

double FontSize::stepped(double current, double step) {
    return std::min(std::max(current + step, minimum), maximum);
}

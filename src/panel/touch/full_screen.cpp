#include "panel/touch/full_screen.h"

#include <algorithm>

namespace testprogram::testitem {

FullScreen::FullScreen(std::int32_t width, std::int32_t height, bool flag, std::int32_t number)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), flag_(flag), number_(number) {}

}  // namespace testprogram::testitem

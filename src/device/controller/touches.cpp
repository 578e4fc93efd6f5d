/*
 * Sizes a contact container and copies one into another.
 */
#include "device/controller/touches.h"

#include <algorithm>

namespace lv_device {

// nMax is declared before touches, so the vector is sized from the resolved capacity.
TouchesContainer::TouchesContainer(std::uint8_t capacity)
    : nMax(capacity == 0 ? std::uint8_t{10} : capacity), touches(nMax) {}

void TouchesContainer::Assign(const TouchesContainer& other) {
  nTotal = other.nTotal;
  TimeStamp = other.TimeStamp;
  nMax = other.nMax;
  const std::size_t n = std::min<std::size_t>(nMax, other.touches.size());
  if (touches.size() < n) touches.resize(n);
  // Slots beyond the first n keep their old contacts.
  std::copy_n(other.touches.begin(), n, touches.begin());
}

}  // namespace lv_device

#pragma once
// One contact and the set of contacts of one touch input report.

#include <cstdint>
#include <vector>

namespace lv_device {

struct OneTouch {
  float x = 0.0F;  // raw / 32767
  float y = 0.0F;
  std::uint16_t xu = 0;
  std::uint16_t yu = 0;
  std::uint16_t t = 0;
  bool tipsw = false;
  std::uint8_t ID = 0;  // 0 marks an empty slot
};

class TouchesContainer {
 public:
  // A capacity of 0 means the controller's default of ten contacts.
  explicit TouchesContainer(std::uint8_t capacity = 0);

  // Copies the count, time stamp, capacity and the first nMax contacts of
  // `other`; grows this container when it holds fewer slots.
  void Assign(const TouchesContainer& other);

  std::uint8_t nTotal = 0;
  std::uint8_t nMax = 10;
  std::uint16_t TimeStamp = 0;
  std::vector<OneTouch> touches;
};

}  // namespace lv_device

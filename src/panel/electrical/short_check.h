#pragma once
// The short-check item: bad contacts on the sense or drive pins, plain, with
// disable pins, by ratio or merged, judged on raw frames.

#include <cstdint>
#include <memory>
#include <string_view>

#include "panel/surface_item.h"

namespace testprogram::testitem {

class ShortCheck : public SurfaceItem {
 public:
  explicit ShortCheck(std::uint32_t subType, std::int32_t position = 0,
                      std::string_view displayName = "Default",
                      lv_device::LumivaneDevice* device = nullptr);

  ItemKind Kind() const override { return ItemKind::ShortCheck; }

  void Execute() override;


 private:
  void SetupDesc(std::uint32_t subType);

};

}  // namespace testprogram::testitem

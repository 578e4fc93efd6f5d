#pragma once
// The drawing item: free drawing, frame and cross paths, four points and ten
// fingers, checking that touches on screen are well acquired.

#include <cstdint>
#include <memory>
#include <string_view>

#include "panel/surface_item.h"

namespace testprogram::testitem {

class DrawBar : public SurfaceItem {
 public:
  explicit DrawBar(std::uint32_t subType, std::int32_t position = 0,
                   std::string_view displayName = "Default",
                   lv_device::LumivaneDevice* device = nullptr,
                   WindowHandle windowHandle = nullptr);

  ItemKind Kind() const override { return ItemKind::DrawBar; }

  void Execute() override;

  void set_WindowHandle(WindowHandle windowHandle) override { m_WindowHandle = windowHandle; }
  WindowHandle get_WindowHandle() const { return m_WindowHandle; }

 private:
  void SetupDesc(std::uint32_t subType);

  WindowHandle m_WindowHandle = nullptr;
};

}  // namespace testprogram::testitem

#pragma once
// The panel-shift item: measures the shift between the display and the touch
// panel at target spots, and writes the correction to the controller.

#include <cstdint>
#include <string_view>

#include "engine_core/test_item.h"

namespace testprogram::testitem {

class PanelShift : public TestItem {
 public:
  explicit PanelShift(std::uint32_t subType, std::int32_t position = 0,
                      std::string_view displayName = "Default",
                      lv_device::LumivaneDevice* device = nullptr,
                      WindowHandle windowHandle = nullptr);

  ItemKind Kind() const override { return ItemKind::PanelShift; }

  void Execute() override;
  void Dispose(bool disposing) override;

  void set_WindowHandle(WindowHandle windowHandle) override { m_WindowHandle = windowHandle; }
  WindowHandle get_WindowHandle() const { return m_WindowHandle; }
  std::int32_t get_TouchesPerSpot() const { return m_TouchesPerSpot; }

 private:
  void SetupDesc(std::uint32_t subType);

  WindowHandle m_WindowHandle = nullptr;
  std::int32_t m_TouchesPerSpot = 150;
};

}  // namespace testprogram::testitem

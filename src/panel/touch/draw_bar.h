#pragma once
// The drawing item: free drawing, frame and cross paths, four points and ten
// fingers, checking that touches on screen are well acquired.

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/test_item.h"

namespace testprogram::testitem {

class DrawBar : public TestItem {
 public:
  explicit DrawBar(std::uint32_t subType);
  DrawBar(std::uint32_t subType, std::int32_t position, std::string_view displayName);
  DrawBar(std::uint32_t subType, std::int32_t position, std::string_view displayName,
          lv_device::LumivaneDevice* device, WindowHandle windowHandle);

  void Execute() override;
  void PrepareEnv(std::shared_ptr<FullScreen> fullScreen, std::int32_t width,
                  std::int32_t height) override;
  void Dispose(bool disposing) override;

  void set_WindowHandle(WindowHandle windowHandle) { m_WindowHandle = windowHandle; }
  WindowHandle get_WindowHandle() const { return m_WindowHandle; }
  std::int32_t screenWidth() const { return m_ScreenWidth; }
  std::int32_t screenHeight() const { return m_ScreenHeight; }

 private:
  void SetupKind(std::uint32_t subType);

  WindowHandle m_WindowHandle = nullptr;
  std::shared_ptr<FullScreen> m_FullScreen;
  std::int32_t m_ScreenWidth = 0;
  std::int32_t m_ScreenHeight = 0;
};

}  // namespace testprogram::testitem

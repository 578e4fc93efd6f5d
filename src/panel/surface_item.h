#pragma once
// The base of the item kinds that draw on the full-screen surface (open/short,
// short check, drawing): before a run each takes the surface and the screen
// size it is given and puts the surface in the controller object's slot, where
// the touch side finds it.

#include <cstdint>
#include <memory>

#include "engine_core/test_item.h"

namespace testprogram::testitem {

class SurfaceItem : public TestItem {
 public:
  using TestItem::TestItem;

  void PrepareEnv(std::shared_ptr<FullScreen> fullScreen, std::int32_t width,
                  std::int32_t height) override;
  void Dispose(bool disposing) override;

  std::int32_t screenWidth() const { return m_ScreenWidth; }
  std::int32_t screenHeight() const { return m_ScreenHeight; }

 protected:
  std::shared_ptr<FullScreen> m_FullScreen;
  std::int32_t m_ScreenWidth = 0;
  std::int32_t m_ScreenHeight = 0;
};

}  // namespace testprogram::testitem

/*
 * Hands an item the full-screen surface and screen size for a run, and drops the item's reference
 * to the surface before the base class disposes of the rest.
 */
#include "panel/surface_item.h"

#include "device/controller/lumivane_device.h"
#include "panel/touch/full_screen.h"

namespace testprogram::testitem {

void SurfaceItem::PrepareEnv(std::shared_ptr<FullScreen> fullScreen, std::int32_t width,
                             std::int32_t height) {
  m_FullScreen = std::move(fullScreen);
  m_ScreenWidth = width;
  m_ScreenHeight = height;
  // Reads the member, because the parameter was emptied by the move above.
  if (m_LumivaneDevice != nullptr) m_LumivaneDevice->m_FullScreen = m_FullScreen;
}

void SurfaceItem::Dispose(bool disposing) {
  m_FullScreen.reset();
  TestItem::Dispose(disposing);
}

}  // namespace testprogram::testitem

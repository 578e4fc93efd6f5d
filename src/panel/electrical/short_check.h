#pragma once
// The short-check item: bad contacts on the sense or drive pins, plain, with
// disable pins, by ratio or merged, judged on raw frames.

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/test_item.h"

namespace testprogram::testitem {

class ShortCheck : public TestItem {
 public:
  explicit ShortCheck(std::uint32_t subType);
  ShortCheck(std::uint32_t subType, std::int32_t position, std::string_view displayName);
  ShortCheck(std::uint32_t subType, std::int32_t position, std::string_view displayName,
             lv_device::LumivaneDevice* device);

  void Execute() override;
  void PrepareEnv(std::shared_ptr<FullScreen> fullScreen, std::int32_t width,
                  std::int32_t height) override;
  void Dispose(bool disposing) override;

  std::int32_t screenWidth() const { return m_ScreenWidth; }
  std::int32_t screenHeight() const { return m_ScreenHeight; }

 private:
  void SetupKind(std::uint32_t subType);

  std::shared_ptr<FullScreen> m_FullScreen;
  std::int32_t m_ScreenWidth = 0;
  std::int32_t m_ScreenHeight = 0;
};

}  // namespace testprogram::testitem

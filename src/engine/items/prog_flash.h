#pragma once
// The firmware item: programs a firmware image into the controller's flash,
// compares the flash with an image and re-burns it, checks the recovery
// firmware, or updates the controller through the external image tool.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/test_item.h"

namespace testprogram::testitem {

class ProgFlash : public TestItem {
 public:
  explicit ProgFlash(std::uint32_t subType);
  ProgFlash(std::uint32_t subType, std::int32_t position, std::string_view displayName);
  ProgFlash(std::uint32_t subType, std::int32_t position, std::string_view displayName,
            lv_device::LumivaneDevice* device);

  void Execute() override;
  void Dispose(bool disposing) override;

  const std::string& get_BINFilePath() const { return m_BINFilePath; }
  std::int32_t get_ReburnOption() const { return m_ReburnOption; }
  std::int32_t get_ReburnBINFileTimes() const { return m_ReburnBINFileTimes; }
 private:
  void SetupKind(std::uint32_t subType);

  std::string m_BINFilePath;
  std::int32_t m_ReburnOption = 0;
  std::int32_t m_ReburnBINFileTimes = 0;
};

}  // namespace testprogram::testitem

#pragma once
// The parameter-file item: brings the controller's parameter flash (or RAM)
// into line with a parameter file, or compares them and re-burns.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/test_item.h"

namespace testprogram::testitem {

class SetupConfig : public TestItem {
 public:
  explicit SetupConfig(std::uint32_t subType);
  SetupConfig(std::uint32_t subType, std::int32_t position, std::string_view displayName);
  SetupConfig(std::uint32_t subType, std::int32_t position, std::string_view displayName,
              lv_device::LumivaneDevice* device);

  void Execute() override;
  void Dispose(bool disposing) override;

  const std::string& get_XMLFilePath() const { return m_XMLFilePath; }
  std::int32_t get_ReburnOption() const { return m_ReburnOption; }
  std::int32_t get_ReburnXMLFileTimes() const { return m_ReburnXMLFileTimes; }
 private:
  void SetupKind(std::uint32_t subType);

  std::string m_XMLFilePath;
  std::int32_t m_ReburnOption = 0;
  std::int32_t m_ReburnXMLFileTimes = 0;
};

}  // namespace testprogram::testitem

#pragma once
// The touch-panel item: calibration, touch data, Gaussian view, raw-data export,
// local-minimum and palm checks, masks, and the capture of the run's global
// reference images.

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine_core/test_item.h"

namespace testprogram::testitem {

// The kind's own failure codes (the touch-panel range).
inline constexpr std::uint32_t kErrorNoReferenceImage = 2701;     // no images handed to fill
inline constexpr std::uint32_t kErrorReferenceParameters = 2702;  // window or gain not in the parameters
inline constexpr std::uint32_t kErrorReferenceSize = 2703;        // images or window not the frame's size
inline constexpr std::uint32_t kErrorReferenceFrame = 2704;       // the frame could not be read

class TouchPanel : public TestItem {
 public:
  explicit TouchPanel(std::uint32_t subType, std::int32_t position = 0,
                      std::string_view displayName = "Default",
                      lv_device::LumivaneDevice* device = nullptr);

  ItemKind Kind() const override { return ItemKind::TouchPanel; }

  void Execute() override;
  // Makes the controller object's surface of the given size, hidden.
  void PrepareEnv(std::shared_ptr<FullScreen> fullScreen, std::int32_t width,
                  std::int32_t height) override;
  void Dispose(bool disposing) override;

  // The local-minimum threshold percentage to use in place of the parameter
  // string's; answers 100.
  std::int32_t SetDefaultLocalMinThreshold(std::int32_t percent);
  // Sub-type 11: fills the reference images handed by SetInitRefImage from one
  // raw frame and marks them valid; 100, or 999 with the kind's code.
  std::int32_t UseGlobalReferenceImage();

  // The threshold percentage in force: the default one when set, else the
  // second field of the parameter string.
  std::int32_t localMinThresholdPercent() const;
  std::int32_t surfaceWidth() const { return m_Width; }
  std::int32_t surfaceHeight() const { return m_Height; }

 private:
  void SetupDesc(std::uint32_t subType);
  void ExecuteLocalMinCheck();
  void ExecuteReferenceCapture();
  std::int32_t FailCapture(std::uint32_t code, std::string_view message);

  bool m_UseDefaultThreshold = false;
  std::int32_t m_DefaultThresholdPercent = 0;
  std::int32_t m_Width = 0;
  std::int32_t m_Height = 0;
};

}  // namespace testprogram::testitem

// Sizing the frame buffers and fetching raw frames.

#include <algorithm>
#include <exception>

#include "device/controller/controller_protocol.h"
#include "device/controller/frame_decode.h"
#include "device/controller/lumivane_device.h"
#include "device/controller/operator_notice.h"
#include "platform/clock.h"

namespace lv_device {

namespace p = protocol;

namespace {
constexpr std::uint16_t kPollPauseSlowBelow = 0x308;
}  // namespace

ResizeResult LumivaneDevice::ResizeArrays() {
  std::int64_t width = p::kDefaultFrameWidth;
  std::int64_t height = p::kDefaultFrameHeight;
  std::int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  bool haveWindow = false;
  if (m_Parameters.isEmpty() && m_HeadedParameters.empty()) {
    // default frame
  } else if (m_ProtocolVersion == 1) {
    width = m_Parameters.get("Phy_Frmbuf_W");
    height = m_Parameters.get("Phy_Frmbuf_H");
    if (m_firmwareId >= p::kWindowParamsFrom) {
      x0 = m_Parameters.get("Phy_X1");
      x1 = m_Parameters.get("Phy_Xn");
      y0 = m_Parameters.get("Phy_Y1");
      y1 = m_Parameters.get("Phy_Yn");
    } else {
      x0 = m_Parameters.get("Phy_X0");
      x1 = m_Parameters.get("Phy_X1");
      y0 = m_Parameters.get("Phy_Y0");
      y1 = m_Parameters.get("Phy_Y1");
    }
    haveWindow = true;
  } else {
    width = m_FrameWidth;
    height = m_FrameHeight;
    x0 = m_FirstCS;
    x1 = m_LastCS;
    y0 = m_FirstCD;
    y1 = m_LastCD;
    haveWindow = true;
  }
  auto geometry = frameSizeFrom(width, height);
  if (!geometry) {
    m_FatalStop = true;
    showOperatorMessage("Error in reading important parameters. Please restart the GUI.",
                        "Lumivane GUI - Message", NoticeIcon::Warning);
    return ResizeResult::Fatal;
  }
  if (haveWindow) {
    setCheckedWindow(*geometry, x0, x1, y0, y1);
  } else {
    setCheckedWindow(*geometry, 0, geometry->width - 1, 0, geometry->height - 1);
  }
  const std::uint32_t nodes = geometry->nodes();
  std::lock_guard lock(m_FrameMutex);
  m_FrameWidth = geometry->width;
  m_FrameHeight = geometry->height;
  m_FirstCS = geometry->firstCS;
  m_LastCS = geometry->lastCS;
  m_FirstCD = geometry->firstCD;
  m_LastCD = geometry->lastCD;
  m_frameSizeMax = 2 * nodes;
  m_rawDataBufSize = 2 * nodes + p::kRawDataExtra;
  const std::int32_t vendorLength = m_HidCustom ? m_HidCustom->getInBufLen() : 0;
  m_inBuffer.assign(static_cast<std::size_t>(std::max(vendorLength, 0)), 0);
  m_Image.assign(nodes, 0);
  return ResizeResult::Done;
}

bool LumivaneDevice::updateImageData() {
  std::unique_lock lock(m_FrameMutex);
  FrameGeometry g;
  g.width = m_FrameWidth;
  g.height = m_FrameHeight;
  g.firstCS = m_FirstCS;
  g.lastCS = m_LastCS;
  g.firstCD = m_FirstCD;
  g.lastCD = m_LastCD;
  const std::size_t nodes = g.nodes();
  // Frames cannot be fetched before the buffers are made for this size.
  if (m_Image.size() != nodes || nodes == 0) return false;

  if (m_ImagePolling) {
    if (!m_HidTouch) return false;
    std::vector<std::uint8_t> request(std::max<std::size_t>(m_HidTouch->getFeatureByteLength(),
                                                            p::kFrameRequest.size()),
                                      0);
    std::copy(p::kFrameRequest.begin(), p::kFrameRequest.end(), request.begin());
    if (!m_HidTouch->hid_set_feature(request)) return false;
    platform::clock().sleepMs(m_SVNRevision < kPollPauseSlowBelow ? 6 : 1);
    bool ok = false;
    const auto reply = ControllerGetBuffer(ok);
    if (!ok || reply.size() < 6) return false;
    return decodeProtocol2Frame(reply, g.width, g.height, m_Image);
  }

  const std::string type = ControllerType();
  if (type == "T" || type == "R") {
    if (!customAttached()) return false;
    if (!m_HidCustom->isActive(false)) return true;
    std::vector<std::uint8_t> copy(static_cast<std::size_t>(std::max(m_HidCustom->getInBufLen(), 0)), 0);
    try {
      if (!m_HidCustom->read_bytes(copy, static_cast<std::int32_t>(copy.size()))) return false;
    } catch (const std::exception&) {
      return false;
    }
    m_inBuffer.assign(copy.begin(), copy.end());
    if (nodes <= p::kStreamFullNodes) return decodeStreamFull(m_inBuffer, m_Image);
    const std::int32_t layout = m_Parameters.get("USB_DBG_CFG");
    m_USB_DBG_CFG = layout;
    if ((layout & 0x10) != 0) return decodeStreamWindow(m_inBuffer, g, m_Image);
    return decodeStreamBytes(m_inBuffer, static_cast<unsigned>(layout & 15), m_Image);
  }

  if (type == "S") {
    if (!touchAttached()) return false;
    std::vector<std::uint8_t> data(m_rawDataBufSize, 0);
    // A failed read is a failed frame: the previous frame stays and the caller
    // learns that nothing new was read.
    if (!m_HidTouch->receive_feature_report(p::kTransportFrameRead, data,
                                            static_cast<std::uint16_t>(std::min<std::uint32_t>(
                                                m_rawDataBufSize, 0xFFFF)))) {
      return false;
    }
    return decodeTypeSFrame(data, m_Image);
  }
  return false;
}

bool LumivaneDevice::ControllerGetImg(std::span<std::uint16_t> destination, bool refresh) {
  if (refresh && !updateImageData()) return false;
  std::lock_guard lock(m_FrameMutex);
  if (m_Image.empty() || destination.size() < m_Image.size()) return false;
  std::copy(m_Image.begin(), m_Image.end(), destination.begin());
  return true;
}

bool LumivaneDevice::ControllerGetImg(std::span<std::uint16_t> destination) {
  if (!updateImageData()) return false;
  std::lock_guard lock(m_FrameMutex);
  const std::size_t n = std::min(m_Image.size(), destination.size());
  std::copy_n(m_Image.begin(), n, destination.begin());
  return n > 0;
}

}  // namespace lv_device

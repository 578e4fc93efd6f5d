// The command transport of type S controllers over feature reports of the
// touch interface: a request report opens a read that chunk reports answer;
// write-chunk reports carry data by index or address; the vendor command
// carries an operation. The exchange lock is held from the request through
// the last chunk so that no other caller's report lands in between.

#include <algorithm>
#include <array>
#include <optional>

#include "device/hid/hid_protocol.h"
#include "device/hid/usb_hid_communication.h"
#include "device/hid/wire_bytes.h"

namespace UsbHid {

namespace proto = protocol;

namespace {

using ChunkReport = std::array<std::uint8_t, proto::kChunkReportLength>;
using RequestReport = std::array<std::uint8_t, proto::kRequestReportLength>;

std::size_t chunkCount(std::size_t length) {
  return (length + proto::kChunkDataBytes - 1) / proto::kChunkDataBytes;
}

// The data bytes of chunk k of a transfer of `length` bytes.
std::size_t chunkBytes(std::size_t k, std::size_t length) {
  return std::min(proto::kChunkDataBytes, length - k * proto::kChunkDataBytes);
}

// Nothing when an addressed read's buffer is too short to hold its address.
std::optional<RequestReport> makeRequest(std::uint8_t code, std::span<const std::uint8_t> buffer,
                                         std::uint16_t length) {
  RequestReport r{};
  r[0] = proto::kRequestReportId;
  r[proto::kRequestCode] = code;
  if (proto::isAddressedRead(code)) {
    const auto address = wire::get32(buffer, 0);
    if (!address) return std::nullopt;
    wire::put16<proto::kRequestCount16>(r, length);
    wire::put32<proto::kRequestWord32>(r, *address);
  } else {
    const bool fixed = code == proto::code(proto::TransportCode::Read65);
    wire::put32<proto::kRequestWord32>(
        r, fixed ? static_cast<std::uint32_t>(proto::kRead65Max) : length);
  }
  return r;
}

ChunkReport makeWriteChunk(std::uint8_t code, std::uint16_t field16, std::uint32_t field32,
                           std::span<const std::uint8_t> data) {
  ChunkReport r{};
  r[0] = proto::kWriteChunkReportId;
  r[proto::kWriteCode] = code;
  wire::put16<proto::kWriteField16>(r, field16);
  wire::put32<proto::kWriteField32>(r, field32);
  std::copy(data.begin(), data.end(), r.begin() + proto::kChunkData);
  return r;
}

ChunkReport makeVendorCommand(std::span<const std::uint8_t> payload) {
  ChunkReport r{};
  r[0] = proto::kWriteChunkReportId;
  r[proto::kWriteCode] = proto::code(proto::TransportCode::VendorCommand);
  std::copy(payload.begin(), payload.end(), r.begin() + proto::kVendorPayload);
  return r;
}

}  // namespace

bool usbHidCommunication::receive_feature_report(std::uint8_t code,
                                                 std::span<std::uint8_t> buffer,
                                                 std::uint16_t length) {
  const auto writer = writeHandle();
  const auto reader = readHandle();
  if (!writer || !reader || !proto::isReadCode(code)) return false;
  if (code == proto::code(proto::TransportCode::Read65) && length > proto::kRead65Max) return false;
  if (length == 0) return true;
  const std::size_t needed = std::max<std::size_t>(length, proto::isAddressedRead(code) ? 4 : 0);
  if (buffer.size() < needed) return false;

  const auto request = makeRequest(code, buffer, length);
  if (!request) return false;
  const std::size_t chunks = chunkCount(length);
  std::vector<std::uint8_t> work(chunks * proto::kChunkDataBytes, 0);
  const auto lock = exchangeLock();
  std::lock_guard exchange(*lock);
  if (!writer->setFeature(*request)) return false;
  for (std::size_t k = 0; k < chunks; ++k) {
    ChunkReport chunk{};
    chunk[0] = proto::kReadChunkReportId;
    if (!reader->getFeature(chunk)) return false;
    const auto n = static_cast<std::ptrdiff_t>(chunkBytes(k, length));
    std::copy_n(chunk.begin() + proto::kChunkData, n,
                work.begin() + static_cast<std::ptrdiff_t>(k * proto::kChunkDataBytes));
  }
  std::copy_n(work.begin(), length, buffer.begin());
  return true;
}

bool usbHidCommunication::send_feature_report(std::uint8_t code,
                                              std::span<const std::uint8_t> data,
                                              std::uint16_t length) {
  const auto writer = writeHandle();
  if (!deviceAttached || !writer || length == 0) return false;
  const auto lock = exchangeLock();
  if (code == proto::code(proto::TransportCode::WriteImage)) {
    if (data.size() < length) return false;
    std::lock_guard exchange(*lock);
    for (std::size_t k = 0; k < chunkCount(length); ++k) {
      const auto part = data.subspan(k * proto::kChunkDataBytes, chunkBytes(k, length));
      if (!writer->setFeature(makeWriteChunk(code, static_cast<std::uint16_t>(k), length, part))) {
        return false;
      }
    }
    return true;
  }
  if (code == proto::code(proto::TransportCode::WriteRegisters)) {
    if (data.size() < std::size_t{length} + 4) return false;
    const auto address = wire::get32(data, 0);
    if (!address) return false;
    const auto bytes = data.subspan(4, length);
    std::lock_guard exchange(*lock);
    // Each chunk is a complete register write of its own bytes at its own
    // address, so that the controller lays a long write down in order.
    for (std::size_t k = 0; k < chunkCount(length); ++k) {
      const std::size_t n = chunkBytes(k, length);
      const auto offset = static_cast<std::uint32_t>(k * proto::kChunkDataBytes);
      const auto part = bytes.subspan(offset, n);
      if (!writer->setFeature(
              makeWriteChunk(code, static_cast<std::uint16_t>(n), *address + offset, part))) {
        return false;
      }
    }
    return true;
  }
  if (code == proto::code(proto::TransportCode::VendorCommand)) {
    // A payload that does not fit is refused whole rather than cut short.
    if (length > proto::kVendorPayloadMax || data.size() < length) return false;
    std::lock_guard exchange(*lock);
    return writer->setFeature(makeVendorCommand(data.first(length)));
  }
  return false;
}

bool usbHidCommunication::receive_feature_RQ(std::uint8_t code, std::span<std::uint8_t> buffer,
                                             std::uint16_t length) {
  const auto writer = writeHandle();
  const auto reader = readHandle();
  if (!writer || !reader) return false;
  if (length == 0) return true;
  if (!proto::isAddressedRead(code) || length > proto::kChunkDataBytes) return false;
  if (buffer.size() < std::max<std::size_t>(length, 4)) return false;

  const auto request = makeRequest(code, buffer, length);
  if (!request) return false;
  ChunkReport chunk{};
  chunk[0] = proto::kReadChunkReportId;
  {
    const auto lock = exchangeLock();
    std::lock_guard exchange(*lock);
    if (!writer->setFeature(*request) || !reader->getFeature(chunk)) return false;
  }
  const auto data = std::span<const std::uint8_t>(chunk).subspan(proto::kChunkData, length);
  // A reply whose sum does not match leaves the caller's buffer as it was.
  if (wire::get16(chunk, proto::kReadChunkSum16) != proto::chunkSum(data)) return false;
  std::copy(data.begin(), data.end(), buffer.begin());
  return true;
}

bool usbHidCommunication::send_feature_RQ(std::uint8_t code, std::span<const std::uint8_t> data,
                                          std::uint16_t length) {
  const auto writer = writeHandle();
  const auto reader = readHandle();
  if (!deviceAttached || !writer || !reader) return false;
  if (length == 0) return true;
  const auto lock = exchangeLock();
  if (code == proto::code(proto::TransportCode::WriteRegisters) ||
      code == proto::code(proto::TransportCode::WriteFlash)) {
    if (length > proto::kChunkDataBytes || data.size() < std::size_t{length} + 4) return false;
    const auto address = wire::get32(data, 0);
    if (!address) return false;
    std::lock_guard exchange(*lock);
    return writer->setFeature(makeWriteChunk(code, length, *address, data.subspan(4, length)));
  }
  if (code == proto::code(proto::TransportCode::VendorCommand)) {
    if (length > proto::kVendorPayloadMaxChecked || data.size() < length) return false;
    std::lock_guard exchange(*lock);
    return writer->setFeature(makeVendorCommand(data.first(length)));
  }
  return false;
}

}  // namespace UsbHid

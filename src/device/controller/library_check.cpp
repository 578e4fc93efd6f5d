/*
 * Sends a challenge to the controller, asks for its answer and compares that with the expected
 * bytes, using one buffer for both outgoing reports. The order is fixed: challenge, answer
 * request, read. The first step that fails ends the exchange, and the outcome tells a refused send
 * from a failed read and from a wrong answer.
 */
#include "device/controller/library_check.h"

#include <algorithm>
#include <array>

#include "device/controller/controller_protocol.h"
#include "device/hid/hid_protocol.h"
#include "platform/hid/secret_exchange.h"

namespace lv_device {

namespace p = protocol;
namespace proto = UsbHid::protocol;

LibraryCheckOutcome RunLibraryCheck(UsbHid::usbHidCommunication* touch,
                                    const platform::LibraryCheckValues& values) {
  // Declared ahead of the first return, so it spans all three reports and ends on every path out.
  const hid::SecretExchange secret;
  if (touch == nullptr) return LibraryCheckOutcome::SetRefused;
  std::array<std::uint8_t, p::kLibraryReportLength> buffer{};
  buffer[0] = proto::kWriteChunkReportId;
  buffer[1] = p::kLibraryChallengeCommand;
  buffer[p::kLibraryLengthByte] = static_cast<std::uint8_t>(values.challenge.size());
  std::copy(values.challenge.begin(), values.challenge.end(), buffer.begin() + p::kLibraryData);
  if (!touch->hid_set_feature(buffer)) return LibraryCheckOutcome::SetRefused;

  // Only the head is rewritten: what lies behind it still holds the challenge.
  std::fill_n(buffer.begin(), p::kLibraryRequestHead, std::uint8_t{0});
  buffer[0] = proto::kRequestReportId;
  buffer[1] = p::kLibraryAnswerCommand;
  buffer[p::kLibraryLengthByte] = static_cast<std::uint8_t>(values.answer.size());
  if (!touch->hid_set_feature(buffer)) return LibraryCheckOutcome::SetRefused;

  bool got = false;
  const std::vector<std::uint8_t> reply =
      touch->hid_get_feature(proto::kReadChunkReportId, got, p::kLibraryReportLength);
  // A reply too short for the whole answer counts as a failed read; std::equal would otherwise run
  // past its end.
  if (!got || reply.size() < p::kLibraryData + values.answer.size()) {
    return LibraryCheckOutcome::GetFailed;
  }
  const bool same =
      std::equal(values.answer.begin(), values.answer.end(), reply.begin() + p::kLibraryData);
  return same ? LibraryCheckOutcome::Answered : LibraryCheckOutcome::WrongAnswer;
}

}  // namespace lv_device

// Parameter files, plain XML and XMLS (the document under Triple-DES). A document the
// reader takes, written out and read again, gives the same image; an XMLS file that
// deciphers is the one the station writes for that document.
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/parameter_files/parameter_file_codec.h"
#include "engine/parameter_files/xml_parameter_file.h"
#include "engine/parameter_files/xmls_codec.h"
#include "fuzz_support.h"
#include "platform/keys.h"

namespace {

using namespace testprogram;

// The first place where two images differ, for the failure message.
std::string difference(const XXMLSTRUCT& a, const XXMLSTRUCT& b) {
  const auto quoted = [](const std::string& x, const std::string& y) {
    return " '" + x + "' against '" + y + "'";
  };
  if (!(a.header == b.header)) {
    return "header" + quoted(a.header.FirmwareName + "|" + a.header.MoreInfo + "|" + a.header.Hash + "|" +
                                 a.header.AuthenticationHash,
                             b.header.FirmwareName + "|" + b.header.MoreInfo + "|" + b.header.Hash + "|" +
                                 b.header.AuthenticationHash);
  }
  if (a.random.size() != b.random.size() || a.params.size() != b.params.size()) return "entry counts";
  for (std::size_t i = 0; i < a.random.size(); ++i) {
    if (!(a.random[i] == b.random[i])) return "identification entry " + std::to_string(i);
  }
  for (std::size_t i = 0; i < a.params.size(); ++i) {
    const auto& x = a.params[i];
    const auto& y = b.params[i];
    if (!(x == y)) {
      return "parameter " + std::to_string(i) + quoted(x.Name + "|" + x.Data + "|" + x.DisplayName + "|" + x.AsHexa + "|" + x.UID,
                                                         y.Name + "|" + y.Data + "|" + y.DisplayName + "|" + y.AsHexa + "|" + y.UID);
    }
  }
  return "counts or digest";
}

void checkRoundTrip(std::span<const std::uint8_t> document, const ReaderContext& context) {
  auto first = readParameterDocument(document, context);
  const auto* image = std::get_if<XXMLSTRUCT>(&first);
  if (image == nullptr) return;
  fuzz::check(image->parameterCount == static_cast<std::int32_t>(image->params.size()) &&
                  image->randomCount == static_cast<std::int32_t>(image->random.size()),
              "an image's counts differ from its entries");
  for (const auto& p : image->params) {
    fuzz::check(p.Data.size() <= kMaxDataLength, "a parameter value is longer than its field");
  }
  for (const auto& r : image->random) {
    fuzz::check(r.Data.size() <= kMaxDataLength, "an identification value is longer than its field");
  }
  // The codec refuses an image without parameters before anything else.
  if (image->params.empty()) return;
  const std::string written = writeParameterDocument(*image, "", true);
  auto second = readParameterDocument(fuzz::asBytes(written), context);
  const auto* again = std::get_if<XXMLSTRUCT>(&second);
  fuzz::check(again != nullptr, "a written parameter file is refused:\n" + written);
  // A header text is kept as the file writes it, markup and all, and written back as
  // the text it stands for: one that holds markup cannot come back the same.
  XXMLSTRUCT expected = *image;
  for (auto [field, written] :
       {std::pair{&expected.header.FirmwareName, &again->header.FirmwareName},
        std::pair{&expected.header.MoreInfo, &again->header.MoreInfo},
        std::pair{&expected.header.Hash, &again->header.Hash},
        std::pair{&expected.header.AuthenticationHash, &again->header.AuthenticationHash}}) {
    if (field->find('<') != std::string::npos) *field = *written;
  }
  fuzz::check(*again == expected,
              "a written parameter file reads another image (" + difference(expected, *again) + "):\n" + written);
  fuzz::check(ParameterFileCodec::CompareIniStruc(expected, *again),
              "an image does not compare equal to its own file:\n" + written);
}

void checkXmls(std::span<const std::uint8_t> stored, const ReaderContext& context) {
  const auto& key = platform::Keys::station().xmlsKey();
  fuzz::check(key.ok(), "the test keys hold no XMLS key");
  const auto plain = decipherXmls(stored, key.value());
  if (!plain.ok()) return;
  const auto again = encipherXmls(plain.value(), key.value());
  fuzz::check(again.ok() && again.value() == std::vector<std::uint8_t>(stored.begin(), stored.end()),
              "a deciphered XMLS file enciphers to other bytes");
  checkRoundTrip(plain.value(), context);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::setUpStation();
  fuzz::Input input(data, size);
  const std::uint8_t mode = input.byte();
  const ReaderContext context{static_cast<std::uint8_t>((mode & 1) != 0 ? 2 : 1), (mode & 2) != 0};
  const auto document = input.rest();
  if ((mode & 4) != 0) {
    checkXmls(document, context);
  } else {
    checkRoundTrip(document, context);
  }
  return 0;
}

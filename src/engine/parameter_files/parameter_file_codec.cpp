#include "engine/parameter_files/parameter_file_codec.h"

#include <filesystem>
#include <variant>

#include "engine_core/console_trace.h"
#include "engine/parameter_files/parameter_names.h"
#include "engine/parameter_files/value_text.h"
#include "engine/parameter_files/xmls_codec.h"
#include "engine/parameter_files/xmls_ids.h"
#include "platform/crypto.h"
#include "platform/file_replace.h"
#include "platform/keys.h"
#include "platform/ui_services.h"

namespace testprogram {
namespace {

namespace fs = std::filesystem;

std::string parsingFailText(std::string_view name) {
  return "Parsing parameter [" + std::string(name) + "] is fail !";
}

// Returns the first entry with exactly this name, or null. The pointer leads into the table
// itself, so it holds only while the table is not resized.
lv_device::RandomAccessParameter* findByName(RandomAccessTable& table, std::string_view name) {
  for (auto& parameter : table) {
    if (parameter.Name() == name) return &parameter;
  }
  return nullptr;
}

// A number's letter case carries nothing; a text compares exactly.
bool sameData(const std::string& a, const std::string& b, bool number) {
  return number ? asciiEqualsIgnoreCase(a, b) : a == b;
}

bool sameParameter(const XXMLPARAMS& a, const XXMLPARAMS& b) {
  if (a.Group != b.Group || a.SubGroup != b.SubGroup || a.Name != b.Name ||
      a.UIType != b.UIType || a.Chip != b.Chip || a.Address != b.Address) {
    return false;
  }
  if (b.Protect != "Internal" && !sameData(a.Data, b.Data, isParameterNumber(a.UIType))) return false;
  return a.NbBytes == b.NbBytes && a.LowLimit == b.LowLimit && a.HighLimit == b.HighLimit &&
         a.AsHexa == b.AsHexa && a.UID == b.UID;
}

bool sameRandom(const XXMLRANDOM& a, const XXMLRANDOM& b) {
  if (a.Group != b.Group || a.SubGroup != b.SubGroup || a.Name != b.Name ||
      a.UIType != b.UIType || a.Address != b.Address) {
    return false;
  }
  if (b.Protect != "Internal" && !sameData(a.Data, b.Data, isIdentificationNumber(a.UIType)))
    return false;
  return a.NbBytes == b.NbBytes;
}

}  // namespace

// The target points into the device object and owns nothing, so the device must outlive a codec
// made from it. A null m_HidTouch counts as not attached.
ParameterFileTarget ParameterFileTarget::of(lv_device::LumivaneDevice& device) {
  const bool attached = device.m_HidTouch != nullptr && device.m_HidTouch->isDeviceAttached();
  return ParameterFileTarget{&device.m_Parameters, &device.m_RandomAccessParameters,
                             ReaderContext{device.ProtocolVersion(), attached}};
}

ParameterFileCodec::ParameterFileCodec(ParameterFileTarget target, bool bypassRefImg)
    : target_(target), bypassRefImg_(bypassRefImg) {}

bool ParameterFileCodec::hasRandomAccessTable() const {
  return target_.randomAccess != nullptr && !target_.randomAccess->empty();
}

bool ParameterFileCodec::LoadXMLS(const std::string& path, bool calibration, bool stamping,
                                  std::string_view expectedAuthenticationHash,
                                  XXMLSTRUCT& image) {
  ConsoleShow("TestItem::LoadXMLS()");
  if (target_.model == nullptr || target_.model->isEmpty()) return false;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;

  const platform::crypto::Result stored = readFileBytes(path);
  if (!stored) {
    platform::ui().message("Read failed with error: " + stored.error(), kReadErrorCaption);
    return false;
  }
  return LoadXMLSDocument(stored.value(), isXmlsName(path), path, calibration, stamping,
                          expectedAuthenticationHash, image);
}

bool ParameterFileCodec::LoadXMLSDocument(std::span<const std::uint8_t> stored, bool enciphered,
                                          const std::string& path, bool calibration, bool stamping,
                                          std::string_view expectedAuthenticationHash,
                                          XXMLSTRUCT& image) {
  if (target_.model == nullptr || target_.model->isEmpty()) return false;
  // The document is the stored bytes themselves unless they are enciphered.
  platform::crypto::Result plain = platform::crypto::Result::success({});
  std::span<const std::uint8_t> document = stored;
  if (enciphered) {
    const auto& key = platform::Keys::station().xmlsKey();
    plain = key ? decipherXmls(stored, key.value())
                : platform::crypto::Result::failure(key.error());
    if (!plain) {
      platform::ui().message("Read failed with error: " + plain.error(), kReadErrorCaption);
      return false;
    }
    document = plain.value();
  }
  m_Chk_XMLSID = true;

  auto read = readParameterDocument(document, target_.controller);
  if (const auto* failure = std::get_if<ReadFailure>(&read)) {
    platform::ui().message(failure->text, failure->caption);
    return false;
  }
  XXMLSTRUCT loaded = std::move(std::get<XXMLSTRUCT>(read));
  const auto digest = platform::crypto::sha1(stored);
  std::copy(digest.begin(), digest.end(), loaded.digest.begin());

  if (loaded.params.empty()) {
    platform::ui().message("Parsing XMLS file " + path + " is fail", "");
    return false;
  }
  if (!expectedAuthenticationHash.empty() &&
      expectedAuthenticationHash != loaded.header.AuthenticationHash) {
    platform::ui().message("AuthenticationHash Fail.", kAuthenticationFailCaption);
    return false;
  }

  parameters::Parameters model(*target_.model);
  ModelNameMapper mapper;
  for (const XXMLPARAMS& entry : loaded.params) {
    if (isSkippedOnLoad(entry.Name, calibration, bypassRefImg_)) continue;
    const std::string name = mapper.toModel(entry.Name);
    if (isXmlsIdName(name)) m_Chk_XMLSID = false;
    const std::optional<std::int32_t> value = readDataHex(entry.Data);
    try {
      if (!value) throw parameters::ParameterError(parameters::ParameterError::kBadValue, "");
      model.set(name, *value);
    } catch (const parameters::ParameterError&) {
      platform::ui().message(parsingFailText(entry.Name), "");
      return false;
    }
  }
  model.create_label_vector_map();

  RandomAccessTable table;
  if (hasRandomAccessTable()) {
    table = *target_.randomAccess;
    for (const XXMLRANDOM& entry : loaded.random) {
      if (auto* parameter = findByName(table, entry.Name)) {
        parameter->set_Value(entry.Data);
        parameter->set_UpToDate(false);
      }
    }
  }

  if (stamping && m_Chk_XMLSID) {
    const XmlsIds ids = xmlsIdsOfDigest(std::span<const std::uint8_t, 20>(digest));
    try {
      model.set("XMLS_ID1", static_cast<std::int32_t>(ids.XMLS_ID1));
      model.set("XMLS_ID2", static_cast<std::int32_t>(ids.XMLS_ID2));
    } catch (const parameters::ParameterError&) {
      platform::ui().message(parsingFailText("XMLS_ID1"), "");
      return false;
    }
  }

  *target_.model = model;
  if (hasRandomAccessTable()) *target_.randomAccess = std::move(table);
  image = std::move(loaded);
  return true;
}

bool ParameterFileCodec::SaveXMLSStruc(bool calibration, std::string_view authenticationHash,
                                       const XXMLSTRUCT& fileImage,
                                       XXMLSTRUCT& controllerImage) {
  ConsoleShow("TestItem::SaveXMLSStruc()");
  if (target_.model == nullptr || target_.model->isEmpty()) return false;
  XXMLSTRUCT built = fileImage;
  if (!authenticationHash.empty()) built.header.AuthenticationHash = std::string(authenticationHash);

  if (hasRandomAccessTable()) {
    for (XXMLRANDOM& entry : built.random) {
      if (isIgnoredRandomGroup(entry.Group)) continue;
      if (auto* parameter = findByName(*target_.randomAccess, entry.Name)) {
        // A text (a serial number, a name) keeps its case; a number is written as
        // the codec writes every number.
        entry.Data = isIdentificationNumber(parameter->UIType()) ? asciiLower(parameter->Value())
                                                                 : parameter->Value();
      }
    }
  }

  ModelNameMapper mapper;
  for (XXMLPARAMS& entry : built.params) {
    if (isSkippedInControllerImage(entry.Name, calibration, bypassRefImg_)) continue;
    const std::string name = mapper.toModel(entry.Name);
    std::int32_t value = 0;
    try {
      value = target_.model->get(name);
    } catch (const parameters::ParameterError&) {
      // A file entry the controller's model lacks has no controller value.
      return false;
    }
    const std::optional<std::string> text =
        formatValueText(leadingDecimal(entry.UIType), leadingDecimal(entry.NbBytes), value);
    if (text) entry.Data = *text;
  }
  controllerImage = std::move(built);
  return true;
}

bool ParameterFileCodec::SaveXMLS(const std::string& path, std::string_view authenticationHash,
                                  const XXMLSTRUCT& image) {
  ConsoleShow("TestItem::SaveXMLS()");
  const std::string document =
      writeParameterDocument(image, authenticationHash, hasRandomAccessTable());

  const auto& key = platform::Keys::station().xmlsKey();
  if (!key) {
    platform::ui().message("Failed to create TDES Symmetric CryptoStream with error: " + key.error(),
                           kSaveErrorCaption);
    return false;
  }
  const platform::crypto::Result cipher = encipherXmls(
      std::span(reinterpret_cast<const std::uint8_t*>(document.data()), document.size()),
      key.value());
  if (!cipher) {
    platform::ui().message("Failed to create TDES Symmetric CryptoStream with error: " +
                               cipher.error(),
                           kSaveErrorCaption);
    return false;
  }

  // The new file replaces the target only once it is complete.
  const platform::ReplaceResult written = platform::replaceFile(fs::path(path), cipher.value());
  switch (written.failed) {
    case platform::ReplaceStep::Done: return true;
    case platform::ReplaceStep::Create:
      platform::ui().message("Failed to create/open filestream with error: " + written.error,
                             kSaveErrorCaption);
      return false;
    case platform::ReplaceStep::Write:
      platform::ui().message("Write failed with error: " + written.error, kSaveErrorCaption);
      return false;
    case platform::ReplaceStep::Rename: break;
  }
  platform::ui().message("Error while saving the file.\n " + written.error, kSaveErrorCaption);
  return false;
}

// The sizes are compared first because the loops index both images by position. The digest takes
// no part in the result.
bool ParameterFileCodec::CompareIniStruc(const XXMLSTRUCT& a, const XXMLSTRUCT& b) {
  if (a.params.size() != b.params.size() || a.random.size() != b.random.size()) return false;
  for (std::size_t i = 0; i < a.params.size(); ++i) {
    if (!sameParameter(a.params[i], b.params[i])) return false;
  }
  for (std::size_t i = 0; i < a.random.size(); ++i) {
    // One side in an ignored group is enough to pass over the pair.
    if (isIgnoredRandomGroup(a.random[i].Group) || isIgnoredRandomGroup(b.random[i].Group)) {
      continue;
    }
    if (!sameRandom(a.random[i], b.random[i])) return false;
  }
  return a.header.AuthenticationHash == b.header.AuthenticationHash &&
         a.header.FirmwareName == b.header.FirmwareName && a.header.Hash == b.header.Hash &&
         a.header.MoreInfo == b.header.MoreInfo;
}

}  // namespace testprogram

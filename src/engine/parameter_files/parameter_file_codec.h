#pragma once
// The setup items' parameter-file codec: loads a file into the controller object's
// parameter model and random-access table and into an image, builds the image of
// the controller's current values, writes an image as an XMLS file and compares two
// images. What the operator must know is shown through platform::ui().
//
// A load works on copies of the model and of the table and hands them over only
// when the whole file has been taken, so a failed load changes nothing.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/controller/lumivane_device.h"
#include "device/controller/random_access_parameter.h"
#include "device/parameters/parameters.h"
#include "engine/parameter_files/parameter_file_image.h"
#include "engine/parameter_files/xml_parameter_file.h"

namespace testprogram {

using RandomAccessTable = std::vector<lv_device::RandomAccessParameter>;

// The controller object's parts that the codec reads and changes.
struct ParameterFileTarget {
  parameters::Parameters* model = nullptr;
  RandomAccessTable* randomAccess = nullptr;  // null or empty: the controller has no table
  ReaderContext controller;

  // The controller object's model and table, its protocol and whether its touch
  // interface is attached.
  static ParameterFileTarget of(lv_device::LumivaneDevice& device);
};

inline constexpr std::string_view kSaveErrorCaption = "SaveXMLS Error";
inline constexpr std::string_view kAuthenticationFailCaption = "Load XMLS Fail";

class ParameterFileCodec {
 public:
  // `bypassRefImg` is the item's m_BypassRefImg.
  ParameterFileCodec(ParameterFileTarget target, bool bypassRefImg);

  // `image` is filled only on success; on failure the model, the table and the
  // image are as they were.
  bool LoadXMLS(const std::string& path, bool calibration, bool stamping,
                std::string_view expectedAuthenticationHash, XXMLSTRUCT& image);
  // The same load of a document held in memory as a file would store it
  // (enciphered or plain); `path` names it in messages. The digest is that of
  // `stored`.
  bool LoadXMLSDocument(std::span<const std::uint8_t> stored, bool enciphered, const std::string& path,
                        bool calibration, bool stamping, std::string_view expectedAuthenticationHash,
                        XXMLSTRUCT& image);
  bool SaveXMLSStruc(bool calibration, std::string_view authenticationHash,
                     const XXMLSTRUCT& fileImage, XXMLSTRUCT& controllerImage);
  bool SaveXMLS(const std::string& path, std::string_view authenticationHash,
                const XXMLSTRUCT& image);
  static bool CompareIniStruc(const XXMLSTRUCT& a, const XXMLSTRUCT& b);

  // True after a load when the file carried no XMLS id entries (the item's
  // m_Chk_XMLSID).
  bool chkXmlsId() const { return m_Chk_XMLSID; }

 private:
  bool hasRandomAccessTable() const;

  ParameterFileTarget target_;
  bool bypassRefImg_;
  bool m_Chk_XMLSID = false;
};

}  // namespace testprogram

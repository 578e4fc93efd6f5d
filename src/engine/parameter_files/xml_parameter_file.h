#pragma once
// The parameter-file document as the item codec reads and writes it: Header first,
// then RandomAccessParameters, then Parameters, each Parameter read by the position
// of its children.

#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "engine/parameter_files/parameter_file_image.h"

namespace testprogram {

// What the reader needs to know about the attached controller.
struct ReaderContext {
  std::uint8_t protocolVersion = 1;
  bool touchAttached = false;
};

// Why a document was refused: the message box text and caption.
struct ReadFailure {
  std::string text;
  std::string caption;
};

inline constexpr std::string_view kCorruptedFileCaption = "Corrupted file";
inline constexpr std::string_view kConversionCaption = "File conversion needed";
inline constexpr std::string_view kConversionText =
    "This file comes from FW lower than 2.5.x and needs to be converted first.";
inline constexpr std::string_view kReadErrorCaption = "Ooops, an error occured. Please try again.";

// Fills `image` (header, entries and counts; the digest is left alone) from the
// document bytes. The header fields keep the text as written in the file,
// character entities not resolved.
std::variant<XXMLSTRUCT, ReadFailure> readParameterDocument(std::span<const std::uint8_t> document,
                                                            const ReaderContext& context);

// The document of `image`, UTF-8 with its declaration and indented.
// `authenticationHash` replaces the image's when not empty; the identification
// section is written only when `withRandomAccess` is true.
std::string writeParameterDocument(const XXMLSTRUCT& image, std::string_view authenticationHash,
                                   bool withRandomAccess);

}  // namespace testprogram

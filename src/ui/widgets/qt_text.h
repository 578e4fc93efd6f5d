#pragma once
// The station's texts are UTF-8 in std::string and std::string_view; the widgets
// take QString.

#include <QString>
#include <string_view>

namespace LumivaneGUI {

inline QString q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace LumivaneGUI

#pragma once
// The simulated sensor matrix: what one raw frame of a panel looks like, good
// or with the faults the electrical tests look for. Frames are a pure function
// of the frame number, so a test can ask for the very frame the station read.

#include <cstdint>
#include <vector>

namespace sim {

enum class PanelKind { Good, NoPanel, Open, Short, Noisy };

class PanelModel {
 public:
  PanelModel(PanelKind kind = PanelKind::Good, std::uint16_t width = 48, std::uint16_t height = 32);

  PanelKind kind() const { return kind_; }
  void setKind(PanelKind kind) { kind_ = kind; }
  std::uint16_t width() const { return width_; }
  std::uint16_t height() const { return height_; }
  void resize(std::uint16_t width, std::uint16_t height);

  // The sense column that the open panel misses and the drive rows that the
  // shorted panel joins.
  std::uint16_t openColumn() const { return static_cast<std::uint16_t>(width_ / 3); }
  std::uint16_t shortRow() const { return static_cast<std::uint16_t>(height_ / 2); }

  // Node values row by row, width x height.
  std::vector<std::uint16_t> frame(std::uint32_t frameNumber) const;

 private:
  PanelKind kind_;
  std::uint16_t width_;
  std::uint16_t height_;
};

}  // namespace sim

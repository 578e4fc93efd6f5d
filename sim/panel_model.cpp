#include "sim/panel_model.h"

namespace sim {

namespace {

// The untouched level of a panel on the glass: above the 5000 by which the
// station tells that a panel is there.
constexpr std::uint16_t kBaseLevel = 6000;

// A small repeatable hash, so that every node differs but stays reproducible.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  std::uint32_t h = a * 0x9E3779B1U ^ (b + 0x7F4A7C15U) * 0x85EBCA77U ^ (c + 0x165667B1U) * 0xC2B2AE3DU;
  h ^= h >> 15;
  h *= 0x2C1B3C6DU;
  h ^= h >> 12;
  return h;
}

}  // namespace

PanelModel::PanelModel(PanelKind kind, std::uint16_t width, std::uint16_t height)
    : kind_(kind), width_(width), height_(height) {}

void PanelModel::resize(std::uint16_t width, std::uint16_t height) {
  width_ = width;
  height_ = height;
}

std::vector<std::uint16_t> PanelModel::frame(std::uint32_t frameNumber) const {
  std::vector<std::uint16_t> f(static_cast<std::size_t>(width_) * height_);
  for (std::uint32_t r = 0; r < height_; ++r) {
    for (std::uint32_t c = 0; c < width_; ++c) {
      // A good panel: a gentle gradient over the glass and a little noise.
      std::uint32_t v = kBaseLevel + (c * 5 + r * 3) % 60 + mix(c, r, frameNumber) % 8;
      switch (kind_) {
        case PanelKind::Good: break;
        case PanelKind::NoPanel: v = 20 + mix(c, r, frameNumber) % 8; break;
        case PanelKind::Open:
          if (c == openColumn()) v = 40 + mix(c, r, frameNumber) % 8;
          break;
        case PanelKind::Short:
          if (r == shortRow() || r == shortRow() + 1U) v = 9000 + mix(c, 0, frameNumber) % 8;
          break;
        case PanelKind::Noisy: v = v - 400 + mix(c, r, frameNumber) % 800; break;
      }
      f[r * width_ + c] = static_cast<std::uint16_t>(v);
    }
  }
  return f;
}

}  // namespace sim

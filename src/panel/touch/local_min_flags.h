#pragma once
// Process-wide flags shared by the run engine's pre-test and the touch-panel
// item. The run thread writes them and the engine reads them after its pre-test.

#include <atomic>

namespace testprogram::testitem {

// Set by the run engine around its pre-test local-minimum run only.
inline std::atomic<bool> defaultLocalMin{false};
// Raised when the controller does not answer the mask or power-on palm
// operations in time; the run engine clears it before its pre-test.
inline std::atomic<bool> dftLocalMinTimeout{false};

}  // namespace testprogram::testitem

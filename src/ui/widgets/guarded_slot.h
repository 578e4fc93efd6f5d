#pragma once
// Runs what a button, timer or notice asked of a window: an exception never
// leaves a Qt slot (it would end the station); the operator is told what went
// wrong instead.

#include <functional>

namespace LumivaneGUI {

void runGuarded(const std::function<void()>& action);

}  // namespace LumivaneGUI

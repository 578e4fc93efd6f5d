#include "ui/widgets/guarded_slot.h"

#include <exception>

#include "platform/ui_services.h"

namespace LumivaneGUI {

void runGuarded(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    platform::ui().message(e.what(), "Lumivane GUI - Error");
  } catch (...) {
    platform::ui().message("An unknown error ended the operation.", "Lumivane GUI - Error");
  }
}

}  // namespace LumivaneGUI

/*
 * Calls an action and turns whatever it throws into an error box, using the exception's own text
 * if it derives from std::exception and a fixed text otherwise.
 */
#include "ui/widgets/guarded_slot.h"

#include <exception>

#include "platform/ui_services.h"
#include "ui/core/station_messages.h"

namespace LumivaneGUI {

void runGuarded(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    platform::ui().message(e.what(), kStationErrorCaption);
  } catch (...) {
    platform::ui().message("An unknown error ended the operation.", kStationErrorCaption);
  }
}

}  // namespace LumivaneGUI

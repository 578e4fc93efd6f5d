/*
 * Checks that runGuarded runs its callable and turns whatever it throws into one message on the
 * installed UI, which ScriptedUi records.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/ui_services.h"
#include "support/scripted_ui.h"
#include "ui/widgets/guarded_slot.h"

namespace {

TEST(GuardedSlot, AnExceptionBecomesAnErrorBoxInsteadOfLeavingTheSlot) {
  ScriptedUi ui;
  platform::ScopedUi scoped(ui);
  bool ran = false;
  LumivaneGUI::runGuarded([&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(ui.messages().empty());

  EXPECT_NO_THROW(LumivaneGUI::runGuarded([] { throw std::runtime_error("frame read failed"); }));
  // An int carries no what() text, so the box falls back to a fixed sentence.
  EXPECT_NO_THROW(LumivaneGUI::runGuarded([] { throw 7; }));
  ASSERT_EQ(ui.messages().size(), 2u);
  EXPECT_EQ(ui.messages()[0].caption, "Lumivane GUI - Error");
  EXPECT_EQ(ui.messages()[0].text, "frame read failed");
  EXPECT_EQ(ui.messages()[1].text, "An unknown error ended the operation.");
}

}  // namespace

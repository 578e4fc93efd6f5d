// Every step of programming cut short: by the cable, by a refusal or by a
// corrupted write. The item fails, and the panel's parameters survive either in
// its parameter flash or in a backup in the station folder's kept folder, which
// a restart of the machine does not empty, and which can be restored.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "engine/parameter_files/parameter_file_codec.h"
#include "platform/keys.h"
#include "tests/engine/items/firmware_fixture.h"

namespace testprogram::testitem::firmwaretest {
namespace {

// Each case tunes one parameter, arms one fault, runs the firmware item and then looks for the
// tuned value where the case says it survives. ParameterFlash compares that flash with a snapshot
// taken before the fault was armed; Backup finds the one kept file and decodes it with the
// controller connected again. A fault that strikes before the parameter flash is erased belongs to
// the first kind, a later one to the second.
enum class Kept { ParameterFlash, Backup };

struct CutCase {
  const char* what;
  std::function<void(FirmwareFixture&)> knob;
  Kept kept;
};
std::ostream& operator<<(std::ostream& out, const CutCase& c) { return out << c.what; }

void pullAt(FirmwareFixture& f, sim::Step step, std::uint32_t nth = 1) { f.controller.core->unplugAtStep(step, nth); }

// The parameter image byte a calibration changed, and the parameter it is.
constexpr std::size_t kTunedByte = 6 * 5 + 4;
// Byte 34 is the low byte of entry 5's value word: six bytes an entry, with the value in the last
// two. It has to stay in step with the "3b" and the index 5 in expectRestorable.
constexpr std::uint8_t kTunedValue = 0x3B;

struct ProgrammingCut : FirmwareFixture, ::testing::WithParamInterface<CutCase> {
  // The backup left on disk names the tuned value of the panel.
  void expectRestorable(const std::filesystem::path& file) {
    // A pulled cable leaves the controller absent. It must be back and connected before the codec
    // takes its target from the device.
    if (!controller.core->present()) controller.core->plug();
    station->pump();
    ASSERT_TRUE(station->connect());
    ParameterFileCodec codec(ParameterFileTarget::of(device), false);
    XXMLSTRUCT image;
    const auto& authentication = platform::Keys::station().parameterFileAuthentication();
    ASSERT_TRUE(authentication);
    ASSERT_TRUE(codec.LoadXMLS(file.string(), true, false, authentication.value(), image)) << file;
    // Entry 5 is read next, so the image needs at least six entries.
    ASSERT_GT(image.params.size(), 5u);
    // The last two hex digits of the data are the value's low byte, here 0x3B in lower case.
    EXPECT_EQ(image.params[5].Data.substr(image.params[5].Data.size() - 2), "3b") << image.params[5].Name;
  }
};

TEST_P(ProgrammingCut, FailsAndKeepsThePanelsParameters) {
  const CutCase& c = GetParam();
  tunePanel(kTunedByte, kTunedValue);
  // Taken after the tuning, so the snapshot holds the tuned byte, and before the knob, so a fault
  // cannot colour it.
  const Bytes before = parameterFlash();
  writeFirmware("fw.bin", 0x4000, 9);
  c.knob(*this);
  auto fw = item(0, "fw.bin", 0, 2);
  run(*fw);

  EXPECT_NE(fw->getState(), t_TState::Pass);
  EXPECT_NE(fw->get_Errorcode(), 0u);
  // These cases end here and say nothing about backups.
  if (c.kept == Kept::ParameterFlash) {
    EXPECT_EQ(parameterFlash(), before) << "the parameter flash as it was";
    return;
  }
  // Exactly one file, since a second would leave open which one to restore; the assertion also
  // guards kept[0].
  const auto kept = keptFiles("param-fw-");
  ASSERT_EQ(kept.size(), 1u) << "one backup, in " << (dir / "kept");
  EXPECT_NE(fw->getConsole().find(kept[0].string()), std::string::npos) << "the console names the backup";
  expectRestorable(kept[0]);
}

INSTANTIATE_TEST_SUITE_P(
    EveryStep, ProgrammingCut,
    ::testing::Values(
        CutCase{"pulled at the parameter flash erase", [](auto& f) { pullAt(f, sim::Step::ParameterFlashErase); },
                Kept::ParameterFlash},
        CutCase{"parameter flash erase refused",
                [](auto& f) { f.parameterKnobs([](sim::ParameterStore& s) { s.refuseErase = true; }); },
                Kept::ParameterFlash},
        CutCase{"boot marker wrong", [](auto& f) { sim::setBootMarker(*f.controller.flash, {0x5D, 0, 0, 0}); },
                Kept::ParameterFlash},
        CutCase{"pulled at the first firmware erase", [](auto& f) { pullAt(f, sim::Step::FirmwareErase); },
                Kept::Backup},
        CutCase{"pulled at a later firmware erase", [](auto& f) { pullAt(f, sim::Step::FirmwareErase, 3); },
                Kept::Backup},
        CutCase{"firmware erase refused",
                [](auto& f) { f.flashKnobs([](sim::FlashSide& s) { s.refuseErase = true; }); }, Kept::Backup},
        CutCase{"pulled at the first page", [](auto& f) { pullAt(f, sim::Step::FlashPageWrite); }, Kept::Backup},
        CutCase{"pulled at a middle page", [](auto& f) { pullAt(f, sim::Step::FlashPageWrite, 120); },
                Kept::Backup},
        CutCase{"page corrupted", [](auto& f) { f.flashKnobs([](sim::FlashSide& s) { s.nor.corruptNextProgram(); }); },
                Kept::Backup},
        CutCase{"pulled at the checksum read", [](auto& f) { pullAt(f, sim::Step::FirmwareRead); }, Kept::Backup},
        CutCase{"pulled while rebooting", [](auto& f) { pullAt(f, sim::Step::Restart); }, Kept::Backup},
        CutCase{"never back from the reboot",
                [](auto& f) { f.restartKnobs([](sim::RestartKnobs& k) { k.neverReturn = true; }); }, Kept::Backup},
        CutCase{"restore write refused",
                [](auto& f) { f.parameterKnobs([](sim::ParameterStore& s) { s.refuseWrite = true; }); },
                Kept::Backup}),
    RowName());

}  // namespace
}  // namespace testprogram::testitem::firmwaretest

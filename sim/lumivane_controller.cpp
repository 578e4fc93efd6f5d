#include "sim/lumivane_controller.h"

#include <span>

#include "device/controller/parameter_image.h"
#include "device/parameters/parameters.h"

#include "device/controller/controller_protocol.h"
#include "sim/collection_profile.h"
#include "sim/commands.h"
#include "sim/frames.h"
#include "sim/identity.h"

namespace sim {

namespace p = lv_device::protocol;

namespace {

// The name must be one that profileByName knows, as its result is used unchecked.
LumivaneProfile base(std::string_view usbName, std::uint32_t firmwareId) {
  LumivaneProfile lp;
  lp.usb = *profileByName(usbName);
  lp.identity.firmwareId = firmwareId;
  return lp;
}

// Enough room for a full vendor stream report of 3072 nodes.
constexpr std::uint16_t kStreamInputLength = 1 + 2 * p::kStreamFullNodes;

}  // namespace

std::optional<LumivaneProfile> lumivaneProfile(std::string_view name) {
  if (name.empty() || name == "S") {
    auto lp = base("S", 0x13302178);
    lp.usb.touch.inputReportByteLength = 62;
    return lp;
  }
  if (name == "Sgen") return base("S", 0x13302178);
  if (name == "Scol") {
    auto lp = base("S", 0x13302178);
    lp.usb.name = "Scol";
    lp.usb.revision = kCollectionProfileRevision;
    lp.usb.touchDescriptor = touchWithVendorCollectionDescriptor();
    return lp;
  }
  if (name == "S8") {
    auto lp = base("S", 0x1330833C);
    lp.usb.name = "S8";
    return lp;
  }
  if (name == "S270") {
    auto lp = base("S", 0x13302178);
    lp.usb.name = "S270";
    lp.usb.touch.featureReportByteLength = p::kLongIdentFeatureLength;
    lp.identity.longLayout = true;
    lp.identity.nTouchesMax = 5;
    return lp;
  }
  if (name == "S2") {
    auto lp = base("S2", 0x25012345);
    lp.usb.touch.featureReportByteLength = 1023;
    return lp;
  }
  if (name == "T" || name == "T1313" || name == "T1321") {
    const std::uint32_t fw = name == "T" ? 0x13221066 : name == "T1313" ? 0x13131400 : 0x13211400;
    auto lp = base("T", fw);
    lp.usb.name = std::string(name);
    lp.usb.vendor.inputReportByteLength = kStreamInputLength;
    lp.identity.svnRevision = 0x0400;
    lp.identity.nTouchesMax = 5;
    return lp;
  }
  if (name == "U") return base("U", 0x13303200);
  if (name == "R") {
    auto lp = base("R", 0xFFFF1234);
    lp.usb.vendor.inputReportByteLength = kStreamInputLength;
    return lp;
  }
  if (name == "X") return base("X", 0x13305200);
  if (name == "recovery") {
    auto lp = base("S", 0);
    lp.usb.name = "recovery";
    lp.usb.vendorId = p::kRecoveryVid;
    lp.usb.productId = p::kRecoveryPid;
    lp.identity.platformString.reset();
    return lp;
  }
  if (name == "refused") {
    auto lp = base("S", 0x13302178);
    lp.usb.name = "refused";
    lp.identity.platformString = p::MV480P;
    return lp;
  }
  if (name == "Sgone") {
    auto lp = base("S", 0x13302178);
    lp.usb.name = "Sgone";
    lp.leavesWhenReleased = true;
    return lp;
  }
  if (name == "Sswap" || name == "Sboot") {
    auto lp = base("S", 0x13302178);
    lp.usb.name = std::string(name);
    RestartKnobs knobs;
    if (name == "Sswap") {
      knobs.hardwareId = 0x00BEEF01;
      knobs.serialNo = 0x0001E240;
    } else {
      knobs.bootLoader = true;
    }
    lp.restart = knobs;
    return lp;
  }
  if (name == "sleeping") {
    auto lp = base("S", 0x13302178);
    lp.usb.name = "sleeping";
    lp.sleeping = true;
    return lp;
  }
  return std::nullopt;
}

namespace {

// One state per controller, shared by every module installed on it.
// A programmed controller holds its parameter table in its parameter flash and
// boots with it in working memory; the default table stands for it (and for
// the table its firmware carries), so that the station reads a real frame size.
// Types T and R keep the image with its check word, as they stream it.
void bootWithDefaultParameters(ParameterStore& store, char typeLetter) {
  parameters::Parameters defaults;
  // If no default table can be built, the store keeps its contents.
  if (!defaults.create_default_config()) return;
  std::lock_guard lock(store.mutex);
  lv_device::confd2usbd(defaults.getConfiguration(), std::span<std::uint8_t>(store.builtIn),
                        static_cast<std::uint32_t>(store.builtIn.size()));
  if (typeLetter == 'T' || typeLetter == 'R') {
    auto words = lv_device::imageWords(store.builtIn);
    // The check word is computed from the finished image and stored before the copies below, so
    // all three images carry it.
    words[lv_device::kCheckWord] = lv_device::imageCheckWord(words);
    store.builtIn = lv_device::imageBytes(words);
  }
  store.working = store.builtIn;
  store.lasting = store.builtIn;
}

LumivaneController install(std::shared_ptr<Controller> core, const LumivaneProfile& profile) {
  LumivaneController lc;
  lc.core = std::move(core);
  lc.state = std::make_shared<LumivaneState>();
  {
    std::lock_guard lock(lc.state->mutex);
    lc.state->identity = profile.identity;
    lc.state->typeLetter = profile.usb.typeLetter;
    lc.state->protocol = profile.usb.protocol;
    lc.state->vendorInputLength = profile.usb.vendor.inputReportByteLength;
  }
  installIdentity(*lc.core, lc.state);
  installCommands(*lc.core, lc.state);
  installFrames(*lc.core, lc.state);
  lc.parameters = installParameterStore(*lc.core, lc.state);
  bootWithDefaultParameters(*lc.parameters, profile.usb.typeLetter);
  lc.library = installLibraryCheck(*lc.core, lc.state);
  if (profile.usb.typeLetter == 'S') lc.flash = installSerialFlash(lc.core, lc.state);
  if (profile.restart && lc.flash) {
    std::lock_guard lock(lc.flash->mutex);
    lc.flash->restart = *profile.restart;
  }
  if (profile.sleeping) lc.core->setStalled(true);
  if (profile.leavesWhenReleased) {
    std::lock_guard lock(lc.state->mutex);
    // Off the bus once the command has been answered, and never back.
    lc.state->onRelease = [weak = std::weak_ptr<Controller>(lc.core)] {
      platform::clock().callAt(platform::clock().now(), [weak] {
        if (auto core = weak.lock()) core->unplug();
      });
    };
  }
  return lc;
}

}  // namespace

LumivaneController makeLumivaneController(const LumivaneProfile& profile) {
  return install(std::make_shared<Controller>(profile.usb), profile);
}

// Equips an existing controller. The profile's name supplies the identity and the sleeping flag,
// while the USB data stays the caller's; an unknown name gets default values. The returned handles
// are dropped, but the installed handlers hold the shared state and keep it alive.
void installLumivaneFunctions(const std::shared_ptr<Controller>& controller, const Profile& profile) {
  auto known = lumivaneProfile(profile.name);
  LumivaneProfile lp = known ? *known : LumivaneProfile{};
  lp.usb = profile;
  install(controller, lp);
}

std::optional<LumivaneController> makeLumivaneController(std::string_view name) {
  const auto profile = lumivaneProfile(name);
  if (!profile) return std::nullopt;
  return makeLumivaneController(*profile);
}

}  // namespace sim

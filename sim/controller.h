#pragma once
// The simulated controller: the firmware side of the HID link. The core here
// plays the interfaces, the feature-report transport, sleep and wake, the
// input streams, output reports, presence and the fault knobs. The controller's
// functions (identification, commands, frames, flash, parameters) are added by
// modules in their own files through the handler registration below.
//
// Every handler runs on the station's calling thread with the controller's
// lock held; handlers may call any method of the controller.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/hid/host.h"
#include "sim/profile.h"

namespace sim {

enum class InterfaceRole { Touch, Vendor, Decoy };

struct InterfaceSpec {
  InterfaceRole role = InterfaceRole::Decoy;
  std::string hardwareId;
  hid::Capabilities caps;
  bool refuseOpen = false;          // every open fails
  bool refuseReadAccess = false;    // an open for reading fails
  // A report descriptor of several top-level collections: the host then
  // presents one device per collection, with the lengths and the input
  // reports the descriptor gives it (caps is unused).
  std::vector<std::uint8_t> descriptor;
};

// A read that a request report (id 6) armed.
struct TransportRead {
  std::uint8_t code = 0;
  std::uint32_t address = 0;  // codes 0x62/0x63
  std::uint32_t count = 0;
  std::span<const std::uint8_t> report;  // the whole request report
};

// One write-chunk report (id 8) of codes 0x82/0x83, or a whole 0x81 image;
// for a code of the controller's own, its bytes from byte 8 on.
struct TransportWrite {
  std::uint8_t code = 0;
  std::uint32_t address = 0;
  std::span<const std::uint8_t> data;
  std::span<const std::uint8_t> report;  // the last report
};

// Moments of a firmware update at which a test may pull the cable.
enum class Step {
  ParameterFlashErase,  // the parameter-flash erase operation
  FirmwareErase,        // a controller erase command on the serial flash
  FlashPageWrite,       // a chunk written into the serial flash
  FirmwareRead,         // a chunk read from the firmware block (checksum read-back)
  Restart,              // the controller restarting after a reset
};

enum class WakeBehaviour {
  Awake,            // manufacturer string readable at once
  WakesOnRetry,     // asleep; the second manufacturer-string read finds it awake
  WakesOnProbe,     // asleep; the 0xF3 probe wakes it
  NeverWakes,       // asleep for good
};

class Controller {
 public:
  explicit Controller(Profile profile = {});
  ~Controller();
  Controller(const Controller&) = delete;
  Controller& operator=(const Controller&) = delete;

  // A copy: the USB ids change when the controller arrives as another device.
  Profile profile() const;
  // Index 0 touch, 1 vendor, then the decoys in the order added.
  std::vector<InterfaceSpec> interfaces() const;
  void addDecoyInterface(std::string hardwareId, hid::Capabilities caps = {});
  void setInterfaceSpec(std::size_t index, InterfaceSpec spec);

  // ---- extension points (later modules) -----------------------------------
  // Feature report by id, outside the transport ids 6, 7 and 8. `get` fills
  // the buffer (byte 0 holds the id); false refuses the report.
  struct FeatureHandler {
    std::function<bool(int iface, std::span<std::uint8_t> report)> get;
    std::function<bool(int iface, std::span<const std::uint8_t> report)> set;
  };
  void addFeatureHandler(std::uint8_t reportId, FeatureHandler handler);
  // Output report by id (byte 0). A report that no handler takes is refused (and logged).
  using OutputHandler = std::function<bool(int iface, std::span<const std::uint8_t> report)>;
  void addOutputHandler(std::uint8_t reportId, OutputHandler handler);
  // Every output report of one interface, whatever its byte 0: the form of an
  // interface whose reports carry data in the report id's place.
  void setInterfaceOutputHandler(int iface, OutputHandler handler);
  // Vendor command (0x84) by operation code: the 62 payload bytes, zero padded.
  using VendorCommandHandler = std::function<bool(std::span<const std::uint8_t> payload)>;
  void addVendorCommandHandler(std::uint8_t operation, VendorCommandHandler handler);
  // Transport read code 0x61..0x66: the bytes to hand out, or nullopt to refuse
  // the request. Fewer bytes than asked are padded with zeros. A request code
  // outside the transport's hands out just the bytes its handler gives.
  using TransportReadHandler =
      std::function<std::optional<std::vector<std::uint8_t>>(const TransportRead&)>;
  void addTransportReadHandler(std::uint8_t code, TransportReadHandler handler);
  // Transport write 0x81 (once, when every chunk of the image arrived), 0x82,
  // 0x83, or a write-chunk code of the controller's own.
  using TransportWriteHandler = std::function<bool(const TransportWrite&)>;
  void addTransportWriteHandler(std::uint8_t code, TransportWriteHandler handler);
  // Report 7 on the touch interface carries the chunks of the read a request
  // (report 6) armed. While no read is armed (none asked, or its last chunk
  // taken) a report-7 read gets this handler's report instead: the
  // identification layout a 0xF2 set selects. Without a handler such a read is
  // refused. `get` fills the buffer (byte 0 holds the id); false refuses it.
  using UnarmedReport7Handler = std::function<bool(std::span<std::uint8_t> report)>;
  void setUnarmedReport7Handler(UnarmedReport7Handler handler);
  // HID indexed string (raw bytes, at most 56 used).
  void setIndexedString(std::uint8_t index, std::vector<std::uint8_t> raw);
  void setIndexedString(std::uint8_t index, std::u16string_view text);

  // ---- input --------------------------------------------------------------
  void pushInput(int iface, std::vector<std::uint8_t> report);
  // A steady stream: every `period` a reader with nothing queued gets next().
  void setInputStream(int iface, platform::Duration period,
                      std::function<std::vector<std::uint8_t>()> next);
  void stopInputStream(int iface);

  // ---- sleep and wake -----------------------------------------------------
  void setWakeBehaviour(WakeBehaviour w);
  bool awake() const { return awake_.load(); }

  // ---- presence -----------------------------------------------------------
  bool present() const { return present_.load(); }
  // Removal now: every open handle dies, the hosts send removal notices.
  void unplug();
  // Arrival (new paths, as a re-enumerated device gets).
  void plug();
  // Arrival under other USB ids, as a controller that restarts into its boot
  // loader enumerates as another device; the interfaces' hardware ids follow.
  struct UsbIds {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
  };
  void plug(UsbIds as);
  std::uint64_t generation() const { return generation_.load(); }
  using PresenceListener = std::function<void(bool present)>;
  int addPresenceListener(PresenceListener l);
  void removePresenceListener(int id);

  // ---- fault knobs --------------------------------------------------------
  // The nth report exchanged from now on (feature get or set, or output;
  // 1 = the next) is refused.
  void refuseReportAt(std::uint32_t nth);
  // Every report with this id is refused until cleared.
  void refuseReportId(std::uint8_t reportId, bool refuse = true);
  // The next read chunk carries a sum off by one.
  void corruptNextChunkSum();
  // The next read chunk is lost: the read fails and the controller moves on.
  void dropNextChunk();
  // A stalled controller answers nothing: each report fails after kStallTime.
  void setStalled(bool stalled);
  static constexpr auto kStallTime = std::chrono::seconds(5);
  // A pause on the clock before each report, to model the USB wire.
  void setLatency(platform::Duration perReport);
  // What the wire took since the controller was made: the reports that went
  // over it (feature gets and sets, output reports) and the time they spent on
  // the clock, so that a measurement can tell the station's own pauses from it.
  struct WireUse {
    std::uint64_t reports = 0;
    platform::Duration time{0};
  };
  WireUse wireUse() const;
  void unplugAtReport(std::uint32_t nth);
  // The nth time (1 = the next) the firmware reaches `step` from now on, the
  // cable comes out instead: the controller leaves and the report that reached
  // the step is refused. Modules mark their steps with reachStep.
  void unplugAtStep(Step step, std::uint32_t nth = 1);
  // True when the knob pulled the cable at this step (the caller refuses).
  bool reachStep(Step step);

  // ---- what the station sent (for tests) -----------------------------------
  struct LoggedReport {
    enum class Kind { GetFeature, SetFeature, Output } kind;
    int iface;
    std::vector<std::uint8_t> bytes;
    bool accepted;
  };
  std::vector<LoggedReport> log() const;
  void clearLog();
  void setLogging(bool on) { logging_ = on; }

  // ---- the wire (sim::Host's handles call these) ---------------------------
  bool getFeature(int iface, std::span<std::uint8_t> report);
  bool setFeature(int iface, std::span<const std::uint8_t> report);
  bool writeOutput(int iface, std::span<const std::uint8_t> report);
  hid::ReadResult readInput(int iface, std::span<std::uint8_t> report,
                            platform::Duration timeout, std::uint64_t openedGeneration,
                            const std::atomic<int>& cancels, std::atomic<int>& seenCancels);
  bool manufacturerString(std::span<std::uint8_t, hid::kManufacturerStringBytes> out);
  bool indexedString(std::uint8_t index, std::span<std::uint8_t, hid::kIndexedStringBytes> out);
  void wakeReaders();

 private:
  void pauseForWire();  // latency and stall, on the clock
  bool beginReport();   // unplug and refuse knobs; true = go on
  void record(LoggedReport::Kind kind, int iface, std::span<const std::uint8_t> b, bool ok);
  bool transportRequest(std::span<const std::uint8_t> report);
  bool transportChunk(std::span<std::uint8_t> report);
  bool transportWrite(std::span<const std::uint8_t> report);
  bool wakeProbeGet(std::span<std::uint8_t> report);
  bool wakeProbeSet(std::span<const std::uint8_t> report);
  void notifyPresence(bool present);

  Profile profile_;
  mutable std::recursive_mutex mutex_;
  std::vector<InterfaceSpec> interfaces_;
  std::map<std::uint8_t, FeatureHandler> featureHandlers_;
  std::map<std::uint8_t, OutputHandler> outputHandlers_;
  std::map<int, OutputHandler> interfaceOutputHandlers_;
  std::map<std::uint8_t, VendorCommandHandler> vendorHandlers_;
  std::map<std::uint8_t, TransportReadHandler> readHandlers_;
  std::map<std::uint8_t, TransportWriteHandler> writeHandlers_;
  std::map<std::uint8_t, std::vector<std::uint8_t>> indexedStrings_;
  UnarmedReport7Handler unarmedReport7_;

  // The armed transport read.
  std::vector<std::uint8_t> readData_;
  std::size_t readCursor_ = 0;
  bool readArmed_ = false;
  // The parameter image being written by chunk index.
  std::vector<std::uint8_t> imageData_;
  std::set<std::uint16_t> imageChunks_;

  std::atomic<bool> awake_{true};
  WakeBehaviour wake_ = WakeBehaviour::Awake;
  int stringReadsAsleep_ = 0;
  bool probed_ = false;

  std::atomic<bool> present_{true};
  std::atomic<std::uint64_t> generation_{1};
  std::mutex listenersMutex_;
  std::map<int, PresenceListener> listeners_;
  int nextListener_ = 1;

  std::uint64_t reportCount_ = 0;
  std::uint64_t refuseAt_ = 0;
  std::uint64_t unplugAt_ = 0;
  std::optional<Step> unplugStep_;
  std::uint32_t unplugStepLeft_ = 0;
  std::set<std::uint8_t> refusedIds_;
  bool corruptSum_ = false;
  bool dropChunk_ = false;
  std::atomic<bool> stalled_{false};
  platform::Duration latency_{0};
  WireUse wireUse_;

  std::atomic<bool> logging_{true};
  std::vector<LoggedReport> log_;

  // Input side: its own lock, never held while a handler runs.
  struct InputQueue {
    std::deque<std::vector<std::uint8_t>> reports;
    platform::Duration period{0};
    std::function<std::vector<std::uint8_t>()> next;
  };
  std::mutex inputMutex_;
  std::condition_variable inputCv_;
  std::map<int, InputQueue> inputs_;
};

}  // namespace sim

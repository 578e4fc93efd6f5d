/*
 * Plays the USB side of a controller: it takes feature, output and input reports, and passes them
 * to registered handlers or to the built-in chunked transport. A feature or output report first
 * pays its time in pauseForWire, then goes through beginReport, which counts it and applies
 * planned faults, and is finally dispatched and logged. Over the transport, one request arms a
 * read that later chunk reads drain. mutex_ guards the device state, inputMutex_ the input queues
 * and listenersMutex_ the listeners; presence, generation and stall are also read by waiting
 * readers without mutex_.
 */
#include "sim/controller.h"

#include <algorithm>

#include "device/hid/hid_protocol.h"
#include "device/hid/wire_bytes.h"

namespace sim {

namespace proto = UsbHid::protocol;
namespace wire = UsbHid::wire;

namespace {

// The largest parameter image the controller takes by chunk index.
constexpr std::uint32_t kMaxImageBytes = 0x10000;

}  // namespace

Controller::Controller(Profile profile) : profile_(std::move(profile)) {
  const auto& p = profile_;
  // The position in this list is the interface number, so touch must stay first and vendor second;
  // plug(UsbIds) rebuilds hardware ids from the position.
  interfaces_.push_back({InterfaceRole::Touch,
                         compositeHardwareId(p.vendorId, p.productId, p.revision, 0), p.touch});
  interfaces_.back().descriptor = p.touchDescriptor;
  interfaces_.push_back({InterfaceRole::Vendor,
                         compositeHardwareId(p.vendorId, p.productId, p.revision, 1), p.vendor});
}

Controller::~Controller() = default;

Profile Controller::profile() const {
  std::lock_guard guard(mutex_);
  return profile_;
}

std::vector<InterfaceSpec> Controller::interfaces() const {
  std::lock_guard guard(mutex_);
  return interfaces_;
}

void Controller::addDecoyInterface(std::string hardwareId, hid::Capabilities caps) {
  std::lock_guard guard(mutex_);
  interfaces_.push_back({InterfaceRole::Decoy, std::move(hardwareId), caps});
}

void Controller::setInterfaceSpec(std::size_t index, InterfaceSpec spec) {
  std::lock_guard guard(mutex_);
  if (index < interfaces_.size()) interfaces_[index] = std::move(spec);
}

// A second registration for the same id replaces the first. Handlers run with mutex_ held.
void Controller::addFeatureHandler(std::uint8_t reportId, FeatureHandler handler) {
  std::lock_guard guard(mutex_);
  featureHandlers_[reportId] = std::move(handler);
}

void Controller::addOutputHandler(std::uint8_t reportId, OutputHandler handler) {
  std::lock_guard guard(mutex_);
  outputHandlers_[reportId] = std::move(handler);
}

// Takes over every output report of the interface: writeOutput does not fall back to the handlers
// by report id, even if this one refuses.
void Controller::setInterfaceOutputHandler(int iface, OutputHandler handler) {
  std::lock_guard guard(mutex_);
  interfaceOutputHandlers_[iface] = std::move(handler);
}

void Controller::addVendorCommandHandler(std::uint8_t operation, VendorCommandHandler handler) {
  std::lock_guard guard(mutex_);
  vendorHandlers_[operation] = std::move(handler);
}

void Controller::addTransportReadHandler(std::uint8_t code, TransportReadHandler handler) {
  std::lock_guard guard(mutex_);
  readHandlers_[code] = std::move(handler);
}

void Controller::addTransportWriteHandler(std::uint8_t code, TransportWriteHandler handler) {
  std::lock_guard guard(mutex_);
  writeHandlers_[code] = std::move(handler);
}

void Controller::setUnarmedReport7Handler(UnarmedReport7Handler handler) {
  std::lock_guard guard(mutex_);
  unarmedReport7_ = std::move(handler);
}

void Controller::setIndexedString(std::uint8_t index, std::vector<std::uint8_t> raw) {
  std::lock_guard guard(mutex_);
  indexedStrings_[index] = std::move(raw);
}

// Stores each UTF-16 unit low byte first and adds no terminator: "A" becomes 0x41, 0x00. The
// overload called at the end takes the lock.
void Controller::setIndexedString(std::uint8_t index, std::u16string_view text) {
  std::vector<std::uint8_t> raw;
  for (char16_t c : text) {
    raw.push_back(static_cast<std::uint8_t>(c & 0xFF));
    raw.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  setIndexedString(index, std::move(raw));
}

// ---- input ------------------------------------------------------------------

void Controller::pushInput(int iface, std::vector<std::uint8_t> report) {
  {
    std::lock_guard guard(inputMutex_);
    inputs_[iface].reports.push_back(std::move(report));
  }
  inputCv_.notify_all();
}

void Controller::setInputStream(int iface, platform::Duration period,
                                std::function<std::vector<std::uint8_t>()> next) {
  {
    std::lock_guard guard(inputMutex_);
    auto& q = inputs_[iface];
    // With a period of zero, a reader would get stream reports without the clock ever moving on.
    q.period = std::max<platform::Duration>(period, std::chrono::milliseconds(1));
    q.next = std::move(next);
  }
  inputCv_.notify_all();
}

void Controller::stopInputStream(int iface) {
  std::lock_guard guard(inputMutex_);
  inputs_[iface].next = nullptr;
}

// Presence and stall change outside inputMutex_. Taking the lock for a moment ensures that a
// reader which has just tested its condition is really waiting before the notification goes out;
// otherwise it could miss it.
void Controller::wakeReaders() {
  { std::lock_guard guard(inputMutex_); }
  inputCv_.notify_all();
}

// Waits for a queued report, a stream report, a cancel, the loss of the device or the time-out.
// Loss is tested first, then cancel, then queued reports and last the deadline, so a zero timeout
// still fetches a report that is already queued.
hid::ReadResult Controller::readInput(int iface, std::span<std::uint8_t> report,
                                      platform::Duration timeout, std::uint64_t openedGeneration,
                                      const std::atomic<int>& cancels,
                                      std::atomic<int>& seenCancels) {
  auto& clock = platform::clock();
  std::unique_lock lock(inputMutex_);
  auto& q = inputs_[iface];
  // The generation grows with each plug, so a handle opened before a re-plug stays gone although
  // the device is present again.
  const auto gone = [&] { return !present_.load() || generation_.load() != openedGeneration; };
  const auto cancelled = [&] { return cancels.load() != seenCancels.load(); };
  const auto deliver = [&](const std::vector<std::uint8_t>& r) {
    // A short report leaves zeros behind it and a long one is cut: 62 bytes into a buffer of 65
    // return 62, with three zeros at the end.
    std::fill(report.begin(), report.end(), std::uint8_t{0});
    const std::size_t n = std::min(report.size(), r.size());
    std::copy_n(r.begin(), n, report.begin());
    return hid::ReadResult{hid::ReadStatus::Ok, n};
  };
  const auto deadline = clock.now() + timeout;
  for (;;) {
    if (gone()) return {hid::ReadStatus::Gone, 0};
    if (cancelled()) {
      // Catches up with the counter in one go: several cancels made before this point end only one
      // read.
      seenCancels.store(cancels.load());
      return {hid::ReadStatus::Cancelled, 0};
    }
    const bool stalled = stalled_.load();
    if (!q.reports.empty() && !stalled) {
      auto r = std::move(q.reports.front());
      q.reports.pop_front();
      return deliver(r);
    }
    const auto start = clock.now();
    if (start >= deadline) return {hid::ReadStatus::TimedOut, 0};
    const bool streaming = q.next && !stalled;
    // The stream period runs from the start of this wait, not on a fixed grid. With a period of 10
    // ms, a timeout of 4 ms ends without a report, while one of 25 ms gets its report after 10 ms.
    const auto wakeAt = streaming ? std::min(deadline, start + q.period) : deadline;
    const bool woken = clock.waitUntil(lock, inputCv_, wakeAt, [&] {
      return gone() || cancelled() || (!q.reports.empty() && !stalled_.load());
    });
    // The stream may have been stopped during the wait, and the wait may have ended at the
    // deadline before a period had passed; neither may produce a report.
    if (!woken && streaming && q.next && clock.now() >= start + q.period) {
      // The callback is copied and called unlocked because it may take locks of its own, held by a
      // thread that wants inputMutex_. The device can vanish meanwhile, hence the second presence
      // test.
      auto next = q.next;
      lock.unlock();
      auto r = next();
      lock.lock();
      if (gone()) return {hid::ReadStatus::Gone, 0};
      return deliver(r);
    }
  }
}

// ---- sleep and wake -------------------------------------------------------------

void Controller::setWakeBehaviour(WakeBehaviour w) {
  std::lock_guard guard(mutex_);
  wake_ = w;
  awake_ = (w == WakeBehaviour::Awake);
  stringReadsAsleep_ = 0;
  probed_ = false;
}

bool Controller::manufacturerString(std::span<std::uint8_t, hid::kManufacturerStringBytes> out) {
  std::lock_guard guard(mutex_);
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  if (!present_ || stalled_) return false;
  if (!awake_) {
    // With WakesOnRetry, the first read while asleep fails and the second wakes the controller and
    // is answered. Other behaviours do not count the reads.
    if (wake_ != WakeBehaviour::WakesOnRetry || ++stringReadsAsleep_ < 2) return false;
    awake_ = true;
  }
  std::size_t at = 0;
  for (unsigned char c : profile_.manufacturer) {
    // Each character takes two bytes and the last two stay zero: a buffer of 10 bytes holds four
    // characters.
    if (at + 2 > out.size() - 2) break;  // keep room for the terminating NUL
    out[at++] = c;
    out[at++] = 0;
  }
  return true;
}

bool Controller::indexedString(std::uint8_t index,
                               std::span<std::uint8_t, hid::kIndexedStringBytes> out) {
  std::lock_guard guard(mutex_);
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  // Unlike the manufacturer string, reading an indexed string never wakes the controller.
  if (!present_ || stalled_ || !awake_) return false;
  const auto it = indexedStrings_.find(index);
  if (it == indexedStrings_.end()) return false;
  std::copy_n(it->second.begin(), std::min(out.size(), it->second.size()), out.begin());
  return true;
}

// Accepts any report, but only the probe command marks the controller as probed, and only
// WakesOnProbe wakes on it. The caller holds mutex_.
bool Controller::wakeProbeSet(std::span<const std::uint8_t> report) {
  if (report.size() >= 2 && report[1] == proto::kWakeProbeCommand) {
    probed_ = true;
    if (wake_ == WakeBehaviour::WakesOnProbe) awake_ = true;
  }
  return true;
}

bool Controller::wakeProbeGet(std::span<std::uint8_t> report) {
  if (!awake_) return false;
  std::fill(report.begin() + 1, report.end(), std::uint8_t{0});
  return true;
}

// ---- presence ---------------------------------------------------------------------

void Controller::unplug() {
  {
    std::lock_guard guard(mutex_);
    // A second unplug does nothing, so listeners hear of each change once.
    if (!present_) return;
    present_ = false;
    readArmed_ = false;
  }
  wakeReaders();
  notifyPresence(false);
}

// Returns the device under other USB ids. Decoys keep their hardware ids, and a device that is
// still present is left unchanged.
void Controller::plug(UsbIds as) {
  {
    std::lock_guard guard(mutex_);
    if (present_) return;
    profile_.vendorId = as.vendorId;
    profile_.productId = as.productId;
    for (std::size_t k = 0; k < interfaces_.size(); ++k) {
      if (interfaces_[k].role == InterfaceRole::Decoy) continue;
      interfaces_[k].hardwareId =
          compositeHardwareId(as.vendorId, as.productId, profile_.revision, static_cast<int>(k));
    }
  }
  plug();
}

void Controller::plug() {
  {
    std::lock_guard guard(mutex_);
    if (present_) return;
    // Makes reads on handles from before the unplug report Gone. Clearing the chunk set below
    // keeps a half-sent image from being completed by chunks sent after the re-plug.
    ++generation_;
    readArmed_ = false;
    imageChunks_.clear();
    present_ = true;
  }
  notifyPresence(true);
}

int Controller::addPresenceListener(PresenceListener l) {
  std::lock_guard guard(listenersMutex_);
  const int id = nextListener_++;
  listeners_[id] = std::move(l);
  return id;
}

void Controller::removePresenceListener(int id) {
  std::lock_guard guard(listenersMutex_);
  listeners_.erase(id);
}

void Controller::notifyPresence(bool isPresent) {
  // Listeners are called from a copy, without the lock, so they may add or remove listeners. One
  // removed after the copy was made can still be called this once.
  std::vector<PresenceListener> copy;
  {
    std::lock_guard guard(listenersMutex_);
    for (auto& [id, l] : listeners_) copy.push_back(l);
  }
  for (auto& l : copy) l(isPresent);
}

// ---- fault knobs --------------------------------------------------------------------

void Controller::refuseReportAt(std::uint32_t nth) {
  std::lock_guard guard(mutex_);
  // Counts from now: after 10 reports, 3 picks the 13th. Zero disarms.
  refuseAt_ = nth == 0 ? 0 : reportCount_ + nth;
}

void Controller::unplugAtReport(std::uint32_t nth) {
  std::lock_guard guard(mutex_);
  unplugAt_ = nth == 0 ? 0 : reportCount_ + nth;
}

void Controller::unplugAtStep(Step step, std::uint32_t nth) {
  std::lock_guard guard(mutex_);
  unplugStep_ = nth == 0 ? std::nullopt : std::optional<Step>(step);
  unplugStepLeft_ = nth;
}

bool Controller::reachStep(Step step) {
  {
    std::lock_guard guard(mutex_);
    // The count goes down only when the step matches. The plan is cleared before the unplug, so it
    // fires once.
    if (!unplugStep_ || *unplugStep_ != step || --unplugStepLeft_ != 0) return false;
    unplugStep_.reset();
  }
  unplug();
  return true;
}

void Controller::refuseReportId(std::uint8_t reportId, bool refuse) {
  std::lock_guard guard(mutex_);
  if (refuse) {
    refusedIds_.insert(reportId);
  } else {
    refusedIds_.erase(reportId);
  }
}

void Controller::corruptNextChunkSum() {
  // Stays set until a transport chunk is read, which clears it.
  std::lock_guard guard(mutex_);
  corruptSum_ = true;
}

void Controller::dropNextChunk() {
  std::lock_guard guard(mutex_);
  dropChunk_ = true;
}

void Controller::setStalled(bool stalled) {
  stalled_ = stalled;
  wakeReaders();
}

void Controller::setLatency(platform::Duration perReport) {
  std::lock_guard guard(mutex_);
  latency_ = perReport;
}

Controller::WireUse Controller::wireUse() const {
  std::lock_guard guard(mutex_);
  return wireUse_;
}

std::vector<Controller::LoggedReport> Controller::log() const {
  std::lock_guard guard(mutex_);
  return log_;
}

void Controller::clearLog() {
  std::lock_guard guard(mutex_);
  log_.clear();
}

// The caller holds mutex_. Refused reports are logged too, with ok false.
void Controller::record(LoggedReport::Kind kind, int iface, std::span<const std::uint8_t> b,
                        bool ok) {
  if (!logging_) return;
  log_.push_back({kind, iface, std::vector<std::uint8_t>(b.begin(), b.end()), ok});
}

void Controller::pauseForWire() {
  // Outside the controller's lock: a sleep on the virtual clock may run
  // scheduled actions (a re-plug) that take the lock themselves.
  platform::Duration latency;
  {
    std::lock_guard guard(mutex_);
    latency = latency_;
    // Counted before the outcome is known, so refused reports also add to the wire use.
    ++wireUse_.reports;
    wireUse_.time += latency;
  }
  if (latency > platform::Duration::zero()) platform::clock().sleep(latency);
  // A report to a stalled controller costs the stall time and is then refused by beginReport.
  if (stalled_) platform::clock().sleep(kStallTime);
}

// Runs with mutex_ held, and unplug locks it again, so the mutex has to be recursive. Reports sent
// while absent or stalled are not counted towards the planned faults.
bool Controller::beginReport() {
  if (!present_ || stalled_) return false;
  ++reportCount_;
  if (unplugAt_ != 0 && reportCount_ == unplugAt_) {
    unplugAt_ = 0;
    unplug();
    return false;
  }
  if (refuseAt_ != 0 && reportCount_ == refuseAt_) {
    refuseAt_ = 0;
    return false;
  }
  return present_;
}

// ---- the wire ---------------------------------------------------------------------------

bool Controller::getFeature(int iface, std::span<std::uint8_t> report) {
  // Must come before the lock, since the sleep may run actions that need it.
  pauseForWire();
  std::lock_guard guard(mutex_);
  if (report.empty()) return false;
  const std::uint8_t id = report[0];
  bool ok = false;
  // beginReport comes first, so a report with a refused id still counts towards the planned
  // faults.
  if (beginReport() && !refusedIds_.contains(id)) {
    if (!awake_) {
      ok = id == proto::kWakeProbeReportId && wakeProbeGet(report);
    } else if (iface == proto::kTouchInterface && id == proto::kReadChunkReportId) {
      // On the touch interface this id belongs to the transport; a feature handler registered for
      // it is not reached there.
      if (readArmed_) {
        ok = transportChunk(report);
      } else if (unarmedReport7_) {
        std::fill(report.begin() + 1, report.end(), std::uint8_t{0});
        ok = unarmedReport7_(report);
      }
    } else if (auto it = featureHandlers_.find(id); it != featureHandlers_.end() && it->second.get) {
      // Clears all but the id, so bytes the handler does not write read as zero instead of the
      // caller's old content.
      std::fill(report.begin() + 1, report.end(), std::uint8_t{0});
      ok = it->second.get(iface, report);
    } else if (id == proto::kWakeProbeReportId) {
      ok = wakeProbeGet(report);
    }
  }
  if (!ok) std::fill(report.begin() + 1, report.end(), std::uint8_t{0});
  record(LoggedReport::Kind::GetFeature, iface, report, ok);
  return ok;
}

bool Controller::setFeature(int iface, std::span<const std::uint8_t> report) {
  pauseForWire();
  std::lock_guard guard(mutex_);
  if (report.empty()) return false;
  const std::uint8_t id = report[0];
  bool ok = false;
  if (beginReport() && !refusedIds_.contains(id)) {
    if (!awake_) {
      // Asleep, the controller takes only the wake probe, and a handler registered for that id is
      // passed over until it wakes.
      ok = id == proto::kWakeProbeReportId && wakeProbeSet(report);
    } else if (iface == proto::kTouchInterface && id == proto::kRequestReportId) {
      ok = transportRequest(report);
    } else if (iface == proto::kTouchInterface && id == proto::kWriteChunkReportId) {
      ok = transportWrite(report);
    } else if (auto it = featureHandlers_.find(id); it != featureHandlers_.end() && it->second.set) {
      ok = it->second.set(iface, report);
    } else if (id == proto::kWakeProbeReportId) {
      ok = wakeProbeSet(report);
    }
  }
  record(LoggedReport::Kind::SetFeature, iface, report, ok);
  return ok;
}

bool Controller::writeOutput(int iface, std::span<const std::uint8_t> report) {
  pauseForWire();
  std::lock_guard guard(mutex_);
  bool ok = false;
  if (!report.empty() && beginReport() && !refusedIds_.contains(report[0])) {
    // A report that no handler takes is refused, so that a station sending
    // another form than the controller's fails instead of passing unheard.
    if (const auto whole = interfaceOutputHandlers_.find(iface); whole != interfaceOutputHandlers_.end()) {
      ok = whole->second(iface, report);
    } else if (const auto it = outputHandlers_.find(report[0]); it != outputHandlers_.end()) {
      ok = it->second(iface, report);
    }
  }
  record(LoggedReport::Kind::Output, iface, report, ok);
  return ok;
}

// ---- feature transport ------------------------------------------------------------------

bool Controller::transportRequest(std::span<const std::uint8_t> report) {
  // Disarmed before any check, so a refused request cannot leave the data of an earlier one to be
  // read.
  readArmed_ = false;
  if (report.size() < proto::kRequestReportLength) return false;
  TransportRead req;
  req.code = report[proto::kRequestCode];
  req.report = report;
  const bool transportCode = proto::isReadCode(req.code);
  // Addressed reads carry a 16-bit count and a 32-bit address. Other transport codes use the
  // 32-bit word as the count, and for the remaining codes the handler alone decides the length.
  if (proto::isAddressedRead(req.code)) {
    const auto count = wire::get16(report, proto::kRequestCount16);
    const auto address = wire::get32(report, proto::kRequestWord32);
    if (!count || !address) return false;
    req.count = *count;
    req.address = *address;
  } else if (transportCode) {
    const auto count = wire::get32(report, proto::kRequestWord32);
    if (!count) return false;
    req.count = *count;
  }
  const auto it = readHandlers_.find(req.code);
  if (it == readHandlers_.end()) return false;
  auto data = it->second(req);
  if (!data) return false;
  // The station gets exactly the count it asked for: missing bytes are zeros, extra ones are cut.
  if (transportCode) data->resize(req.count, 0);
  readData_ = std::move(*data);
  readCursor_ = 0;
  // A request with no data succeeds but arms nothing, so the next chunk read goes to the unarmed
  // handler, if one is set.
  readArmed_ = !readData_.empty();
  return true;
}

bool Controller::transportChunk(std::span<std::uint8_t> report) {
  if (report.size() < proto::kChunkReportLength || !readArmed_) return false;
  const std::size_t n = std::min(proto::kChunkDataBytes, readData_.size() - readCursor_);
  const auto chunk = std::span<const std::uint8_t>(readData_).subspan(readCursor_, n);
  // Moves on before the drop is applied, so a dropped chunk is lost and the next read returns the
  // one after it. With 50 data bytes per chunk, 120 bytes go out as 50, 50 and 20.
  readCursor_ += n;
  if (readCursor_ >= readData_.size()) readArmed_ = false;
  if (dropChunk_) {
    dropChunk_ = false;
    return false;
  }
  std::fill(report.begin() + 1, report.end(), std::uint8_t{0});
  std::uint16_t sum = proto::chunkSum(chunk);
  if (corruptSum_) {
    corruptSum_ = false;
    // Only the sum is wrong; the data bytes go out unchanged.
    ++sum;
  }
  std::copy(chunk.begin(), chunk.end(), report.begin() + proto::kChunkData);
  return wire::put16(report, proto::kReadChunkSum16, sum);
}

bool Controller::transportWrite(std::span<const std::uint8_t> report) {
  if (report.size() < proto::kChunkReportLength) return false;
  const std::uint8_t c = report[proto::kWriteCode];
  const auto data = report.subspan(proto::kChunkData, proto::kChunkDataBytes);
  if (c == proto::code(proto::TransportCode::WriteImage)) {
    const auto handler = writeHandlers_.find(c);
    if (handler == writeHandlers_.end()) return false;
    const auto indexField = wire::get16(report, proto::kWriteField16);
    const auto totalField = wire::get32(report, proto::kWriteField32);
    if (!indexField || !totalField) return false;
    const std::uint16_t index = *indexField;
    const std::uint32_t total = *totalField;
    // Checked before the buffer is sized from it, which bounds the allocation.
    if (total == 0 || total > kMaxImageBytes) return false;
    // Chunk 0 or a different total starts a new image and forgets the chunks received so far, so
    // chunk 0 has to come first; the others may follow in any order.
    if (index == 0 || imageData_.size() != total) {
      imageData_.assign(total, 0);
      imageChunks_.clear();
    }
    const std::size_t offset = std::size_t{index} * proto::kChunkDataBytes;
    if (offset >= total) return false;
    const std::size_t n = std::min<std::size_t>(proto::kChunkDataBytes, total - offset);
    std::copy_n(data.begin(), n, imageData_.begin() + static_cast<std::ptrdiff_t>(offset));
    // A set, so a chunk sent twice counts once towards completion.
    imageChunks_.insert(index);
    // Rounds up: at 50 bytes per chunk, a total of 120 needs (120 + 49) / 50 = 3 chunks.
    const std::size_t chunks = (total + proto::kChunkDataBytes - 1) / proto::kChunkDataBytes;
    if (imageChunks_.size() < chunks) return true;
    imageChunks_.clear();
    return handler->second(TransportWrite{c, 0, imageData_, report});
  }
  if (c == proto::code(proto::TransportCode::WriteRegisters) ||
      c == proto::code(proto::TransportCode::WriteFlash)) {
    const auto count = wire::get16(report, proto::kWriteField16);
    const auto address = wire::get32(report, proto::kWriteField32);
    // The count must be within the data field before first() is called, which does not check it.
    if (!count || !address || *count > proto::kChunkDataBytes) return false;
    const auto handler = writeHandlers_.find(c);
    if (handler == writeHandlers_.end()) return false;
    return handler->second(TransportWrite{c, *address, data.first(*count), report});
  }
  if (c == proto::code(proto::TransportCode::VendorCommand)) {
    const auto payload = report.subspan(proto::kVendorPayload, proto::kVendorPayloadMax);
    // The first payload byte selects the handler; an operation without one is refused.
    const auto handler = vendorHandlers_.find(payload[0]);
    return handler != vendorHandlers_.end() && handler->second(payload);
  }
  // Any other code gets the whole data field and address 0, as it has no count the transport knows
  // of.
  const auto own = writeHandlers_.find(c);
  return own != writeHandlers_.end() && own->second(TransportWrite{c, 0, data, report});
}

}  // namespace sim

#pragma once
// A test program: the ordered list of configured items that one press of START
// runs, its name, run state and console, the settings it reads from config.ini,
// and the relays that carry its items' events to the main window. The list
// operations serve the program editor and run on the UI thread outside runs.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/program/item_factory.h"
#include "engine/program/test_program_event.h"

namespace lv_device {
class LumivaneDevice;
}

namespace testprogram {

struct RunData;

// Run state; the main window shows PASS only for Passed.
enum class tPState : std::int32_t { Error = 0, Running = 1, Passed = 2, Failed = 3, Idle = 5 };

class TestProgram {
 public:
  using ItemPtr = std::shared_ptr<testitem::TestItem>;

  TestProgram();
  ~TestProgram();
  TestProgram(const TestProgram&) = delete;
  TestProgram& operator=(const TestProgram&) = delete;

  // The controller object every created or added item is bound to.
  void setLumivaneDevice(lv_device::LumivaneDevice* device) { m_LumivaneDevice = device; }
  lv_device::LumivaneDevice* getLumivaneDevice() const { return m_LumivaneDevice; }

  // ---- List ----
  std::int32_t getItemCount() const;
  // The first item at `position`, or a detached empty base item.
  ItemPtr getTestItem(std::int32_t position) const;
  // The same items (shared) in the same order.
  std::vector<ItemPtr> getTestList() const;
  // Binds, subscribes the kind's relays and inserts before the item at
  // `position`; a position below 0 or not below the count inserts first.
  // Positions are renumbered afterwards.
  void addBeforeTestItem(std::int32_t position, ItemPtr item);
  // Removes the first item at `position`; positions are not renumbered.
  void removeTestItem(std::int32_t position);
  // Swap with the neighbour; false and no change when there is none.
  bool moveUpTestItem(const ItemPtr& item);
  bool moveDownTestItem(const ItemPtr& item);
  void updatePositions();

  std::string getProgramName() const { return m_ProgramName; }
  bool setProgramName(std::string_view name);
  tPState getState() const { return m_ProgramState.load(); }
  std::string getConsole() const;
  // Idle, console emptied, every item reset.
  void Reset();

  // ---- Program file (plain XML) ----
  // Appends the file's items; a corrupt file is told to the operator and loading
  // stops there, keeping the items before. False when it stopped early.
  bool loadProgram(std::istream& in);
  // False when the stream could not be written.
  bool saveProgram(std::ostream& out) const;

  // ---- Settings and golden-limit file ----
  // config.ini from the program folder; false (and the defaults) when it is missing.
  bool LoadINI();
  bool LoadINI(const std::filesystem::path& folder);
  // Measures a golden sample and writes stavlo_golden_limit.ini in the program
  // folder; true when the file was written.
  bool SaveGoldenFile();
  bool SaveGoldenFile(const std::filesystem::path& folder);

  // ---- Events ----
  using Token = ProgramEvent::Token;
  Token add_EventStartRun(ProgramEvent::Handler h) { return EventStartRun.add(std::move(h)); }
  void remove_EventStartRun(Token t) { EventStartRun.remove(t); }
  Token add_EventStopRun(ProgramEvent::Handler h) { return EventStopRun.add(std::move(h)); }
  void remove_EventStopRun(Token t) { EventStopRun.remove(t); }
  Token add_EventTPMonitorReset(ProgramEvent::Handler h) {
    return EventTPMonitorReset.add(std::move(h));
  }
  void remove_EventTPMonitorReset(Token t) { EventTPMonitorReset.remove(t); }
  Token add_EventClickConDisconButton(ProgramEvent::Handler h) {
    return EventClickConDisconButton.add(std::move(h));
  }
  void remove_EventClickConDisconButton(Token t) { EventClickConDisconButton.remove(t); }
  Token add_EventChangeRichTextBoxColor(ProgramEvent::Handler h) {
    return EventChangeRichTextBoxColor.add(std::move(h));
  }
  void remove_EventChangeRichTextBoxColor(Token t) { EventChangeRichTextBoxColor.remove(t); }

  // ---- Settings kept per program ----
  std::uint32_t m_DefinedPID = 0;
  std::uint32_t m_DefinedVID = 0;
  std::string m_RqxLvName;
  std::string m_ObxFileName;

  // ---- Settings shared by every program (the run thread reads them) ----
  static inline std::atomic<bool> m_DoPreTest{true};
  static inline std::atomic<std::int32_t> m_DefaultLocalMinThreshold{100};
  static inline std::atomic<bool> m_CleanLogBeforeTest{false};
  static inline std::atomic<bool> m_EnableButtonNeedRePlugin{false};
  static inline std::atomic<bool> m_SaveIDInLog{false};
  static inline std::atomic<bool> m_UseTrunvex{false};
  static inline std::atomic<bool> m_UseRqxLv{false};
  static inline std::atomic<bool> m_ForceUsingISP{false};
  // Set by the main window on the simulated controller: no test log may take a
  // simulated verdict for a panel's.
  static inline std::atomic<bool> m_SimulatedController{false};

  // Modified flag the program editor keeps here; the program never reads it.
  bool m_UpdateStatus = false;

  // Lot counters; cleared when a lot starts.
  std::uint16_t m_Tested = 0;
  std::uint16_t m_Passed = 0;
  std::uint16_t m_Failed = 0;

  // ---- The run (run_engine.cpp), called on the UI thread in this order ----
  // Empties stavlo_testlog.txt in the program folder (creating it).
  void CleanLog();
  // Hands the surface to the drawing, touch-panel, open/short and short-check
  // items; the main window passes the primary screen's size.
  void PrepareEnv(std::shared_ptr<testitem::FullScreen> fullScreen, std::int32_t width,
                  std::int32_t height);
  void DefProgress(std::shared_ptr<testitem::ProgressBar> progressBar,
                   std::shared_ptr<testitem::RichTextBox> richTextBox);
  // Points the datalog at stavlo_testlog.txt and clears the lot counters.
  void StartLot(std::string_view lotName);
  // Runs the program once on the run thread and returns when it has ended,
  // pumping the UI every 30 ms. The state then tells the verdict (2 passed).
  void Execute(bool runBatchFile, bool runBatchNoStop);
  // The item's report line to the datalog and the program console.
  void TestItemReport(testitem::TestItem& item);
  // Whether a panel answers on the controller's sensing window. Throws the
  // parameter model's error, or std::runtime_error for a window outside the frame.
  bool CheckTPExist();
  // What the last run left: reference images, bar code, raw-data file name.
  RunData& runData();

 protected:
  void setState(tPState state) { m_ProgramState.store(state); }
  void setConsole(std::string text);
  void appendConsole(std::string_view text);

 private:
  struct Relays {
    testitem::ItemEvent::Token startRun = 0, stopRun = 0, monitorReset = 0, conDiscon = 0;
  };
  // Binds, gives the window handle and subscribes what the kind needs.
  void adopt(const ItemPtr& item, ItemKind kind);
  void release(const ItemPtr& item);

  void CatchStartRun() { EventStartRun.raise(*this); }
  void CatchStopRun() { EventStopRun.raise(*this); }
  void CatchMonitorReset() { EventTPMonitorReset.raise(*this); }
  void CatchClickConDisconButton() { EventClickConDisconButton.raise(*this); }

  friend class RunEngine;
  std::shared_ptr<RunData> m_Run;

  std::string m_ProgramName = "DefaultProgramName";
  std::vector<ItemPtr> m_TestList;
  std::map<const testitem::TestItem*, Relays> m_Relays;
  std::atomic<tPState> m_ProgramState{tPState::Idle};
  mutable std::mutex m_ConsoleMutex;
  std::string m_Console;
  lv_device::LumivaneDevice* m_LumivaneDevice = nullptr;
  // Nothing in the station sets it; drawing and panel-shift items get it as is.
  WindowHandle m_WindowHandle{};

  ProgramEvent EventStartRun;
  ProgramEvent EventStopRun;
  ProgramEvent EventTPMonitorReset;
  ProgramEvent EventClickConDisconButton;
  ProgramEvent EventChangeRichTextBoxColor;
};

}  // namespace testprogram

#pragma once
// The run of a test program: what a run keeps between its steps and between
// runs, the fixed texts of the datalog, and the run procedure itself, which
// executes on the run thread while the UI thread waits in TestProgram::Execute.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/datalog.h"
#include "engine/core/test_item.h"
#include "panel/touch/firmware_generation.h"
#include "panel/touch/reference_images.h"

namespace testprogram {

class TestProgram;

inline constexpr std::string_view kDatalogFileName = "stavlo_testlog.txt";
inline constexpr std::string_view kBatchStartLine = "##Batch File Start##";
inline constexpr std::string_view kBatchEndLine = "##Batch File End##";
inline constexpr std::string_view kVersionLine = "RQX441X-Stavlo V1.0.8.3";
inline constexpr std::string_view kVerdictPass = ">> PASS <<";
inline constexpr std::string_view kVerdictFail = ">> FAIL <<";
inline constexpr std::string_view kDispatchToolName = "Trunvex.exe";

// The longest the run waits for the dispatch tool to end.
inline constexpr std::chrono::milliseconds kDispatchTimeout{120000};

// Set when this run has written to the datalog; the verdict line goes there
// only then. Cleared at the start of each run.
inline std::atomic<bool> WriteFile{false};

// What the program keeps for its runs. The reference images live until the
// next run replaces them; the shared integer is handed to the items by address.
struct RunData {
  std::vector<std::uint16_t> globalAllImg;
  std::vector<std::uint16_t> globalWindowImg;
  std::int32_t m_GlobalReferenceBeSet = 0;
  std::string m_BarCode;
  bool m_BarCodeScanned = false;
  std::string m_GlobalSaveRawDataFileName;
  std::thread m_WorkerThread;
  bool m_RunBatchFile = false;
  bool m_RunBatch_NoStop = false;

  datalog::Datalog m_Datalog;
  bool m_DatalogMade = false;
  // A datalog line of this run could not be written: the run cannot pass.
  bool m_LogLineLost = false;
  std::shared_ptr<testitem::ProgressBar> m_ProgressBar;
  std::shared_ptr<testitem::RichTextBox> m_RichTextBox;
  std::shared_ptr<testitem::FullScreen> m_FullScreen;
};

// ---- The rules of the run, one function each ----

// The message of a failed item that left neither a code nor a message.
inline constexpr std::string_view kNoVerdictMessage = "Item ended without a verdict";

// ">>type, name, PASS|FAIL, code, message, time stamp": code "0000" and message
// "(null)" for a passed item, else the item's code with at least four digits.
std::string FormatReportLine(const testitem::TestItem& item, std::string_view timeStamp);

// "FWID = <revision>\t XMLS_ID1 = 0x<hex>\t XMLS_ID2 = 0x<hex>".
std::string FormatIdentityLine(std::uint32_t firmwareId, std::int32_t xmlsId1, std::int32_t xmlsId2);

// A bar code that may name a file and go on a command line: only
// [A-Za-z0-9._-], not empty, no leading dot. The reason when it may not.
bool IsSafeBarCode(std::string_view barCode, std::string& why);

// Arguments of the dispatch tool after its path: the company word, PASS or
// FAIL, and the bar code as one argument of its own when there is one.
std::vector<std::string> DispatchArguments(bool passed, std::string_view barCode);

// Rows of the window with a cell above 5000 in the window's columns.
std::size_t CountPanelRows(std::span<const std::uint16_t> frame,
                           const lv_device::FrameGeometry& window);
// A panel is there when more than 5 rows count.
bool PanelPresent(std::size_t rows);

// Whether `target` is one of the station's own files beside the datalog (the
// datalog, the Obx tool's log, the settings, the keys, the golden-limit file),
// by its name or as the same file under another name.
bool NamesAStationFile(const std::filesystem::path& datalog, const std::filesystem::path& target);

// Moves the datalog to "<barCode>.txt" beside it (replacing one of that name)
// and then leaves a fresh empty datalog; the datalog stays where it is when the
// code names a station file or the move fails. False with the reason.
bool MoveDatalogToBarCodeFile(const std::filesystem::path& datalog, std::string_view barCode,
                              std::string& why);

}  // namespace testprogram

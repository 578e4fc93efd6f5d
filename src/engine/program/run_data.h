#pragma once
// What a test program keeps for its runs, between the steps of one run and
// from one run to the next.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine_core/datalog.h"
#include "engine_core/test_item.h"

namespace testprogram {

// The reference images live until the next run replaces them; the shared
// integer is handed to the items by address.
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
  // Set when this run has written to the datalog; the verdict line goes there
  // only then. Cleared at the start of each run.
  std::atomic<bool> WriteFile{false};
  // A datalog line of this run could not be written: the run cannot pass.
  bool m_LogLineLost = false;
  std::shared_ptr<testitem::ProgressBar> m_ProgressBar;
  std::shared_ptr<testitem::RichTextBox> m_RichTextBox;
  std::shared_ptr<testitem::FullScreen> m_FullScreen;
};

}  // namespace testprogram

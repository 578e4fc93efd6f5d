#pragma once
// The test log of the runs: a text file that is only ever appended to, one write
// per line group, each on disk before the run goes on. Written in 7-bit ASCII with
// CRLF line breaks so that it reads the same on the station and on Windows.

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace testprogram::datalog {

class Datalog {
 public:
  // Caption of the operator's message when the file cannot be opened.
  static constexpr std::string_view kOpenErrorCaption = "Stavlo: Error in opening datalog file";
  // Caption of the operator's message when a line could not be written.
  static constexpr std::string_view kWriteErrorCaption = "Stavlo: Error in writing datalog file";

  // Tells the operator why the file could not be opened, or a line written
  // (message, caption): a lost line is said where the operator looks. The
  // engine has no windows of its own: the owner of the UI installs this.
  using OpenFailureNotice = std::function<void(std::string_view message, std::string_view caption)>;

  // Keeps the name; nothing is opened.
  explicit Datalog(std::string fileName = {});
  ~Datalog();
  Datalog(const Datalog&) = delete;
  Datalog& operator=(const Datalog&) = delete;

  // Takes effect at the next Open.
  void setFileName(std::string fileName) { m_FileName = std::move(fileName); }
  const std::string& FileName() const { return m_FileName; }

  void setOpenFailureNotice(OpenFailureNotice notice) { m_OpenFailureNotice = std::move(notice); }

  // Opens the file for appending, creating it when missing. On failure the notice
  // gets the system's reason, lastError() keeps it, an open file stays open, false.
  bool Open();
  // Writes the text and CRLF in one write and flushes it. Every character outside
  // 7-bit ASCII is written as '?'. False when not open or the write failed (the
  // notice gets the reason of a failed write); the text is not remembered, so
  // the caller may write it again.
  bool Write(std::string_view text);
  // False when it was not open or closing failed (the file is released either way).
  bool Close();

  bool isOpen() const { return m_DlogWriter != nullptr; }
  // The reason of the last failed Open, Write or Close ("" when none failed yet).
  const std::string& lastError() const { return m_LastError; }

 private:
  struct FileCloser {
    void operator()(std::FILE* f) const;
  };

  std::string m_FileName;
  std::unique_ptr<std::FILE, FileCloser> m_DlogWriter;
  OpenFailureNotice m_OpenFailureNotice;
  std::string m_LastError;
};

// The text as the datalog stores it: every character outside 7-bit ASCII (and
// every byte that is no valid UTF-8) becomes one '?'.
std::string ToAscii7(std::string_view text);

}  // namespace testprogram::datalog

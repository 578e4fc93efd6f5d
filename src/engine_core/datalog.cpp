#include "engine_core/datalog.h"

#include <stdio.h>

#include <cerrno>

#include "engine_core/text_functions.h"
#include "platform/file_replace.h"
#include "platform/system_calls.h"

namespace testprogram::datalog {
std::string ToAscii7(std::string_view text) {
  const std::u16string wide = TextToWideBuffer(text);
  std::string out;
  out.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const char16_t c = wide[i];
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    out += '?';
    // A character beyond 16 bits is one character, though two units.
    const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
                      wide[i + 1] <= 0xDFFF;
    if (pair) ++i;
  }
  return out;
}

void Datalog::FileCloser::operator()(std::FILE* f) const {
  if (f != nullptr) std::fclose(f);
}

Datalog::Datalog(std::string fileName) : m_FileName(std::move(fileName)) {}

// The file is released with the datalog; an open descriptor must not outlive it.
Datalog::~Datalog() = default;

bool Datalog::Open() {
  // Never through a link: one planted in the station folder would have the run
  // append to whatever file it leads to.
  std::string why = platform::errnoText(ENOENT);
  platform::OwnedFd fd;
  if (!m_FileName.empty()) {
    auto opened = platform::openForWriting(m_FileName, platform::WriteOpening::Append);
    if (opened) {
      fd = std::move(opened).value();
    } else {
      why = opened.error();
    }
  }
  std::FILE* f = fd.valid() ? ::fdopen(fd.get(), "ab") : nullptr;
  if (f == nullptr) {
    if (fd.valid()) why = platform::errnoText(errno);
    m_LastError = "Cannot open the datalog file \"" + m_FileName + "\": " + why;
    if (m_OpenFailureNotice) m_OpenFailureNotice(m_LastError, kOpenErrorCaption);
    return false;
  }
  fd.release();  // the stream closes it now
  // Unbuffered: a failed write leaves nothing behind in a buffer that a later
  // flush would add after the caller has written the line again.
  std::setvbuf(f, nullptr, _IONBF, 0);
  m_DlogWriter.reset(f);
  return true;
}

bool Datalog::Write(std::string_view text) {
  if (!m_DlogWriter) return false;
  std::string line = ToAscii7(text);
  line += "\r\n";
  std::FILE* f = m_DlogWriter.get();
  errno = 0;
  const bool written = std::fwrite(line.data(), 1, line.size(), f) == line.size();
  const bool flushed = std::fflush(f) == 0;
  if (written && flushed) return true;
  m_LastError = "Cannot write the datalog file \"" + m_FileName + "\": " + platform::errnoText(errno);
  std::clearerr(f);
  if (m_OpenFailureNotice) m_OpenFailureNotice(m_LastError, kWriteErrorCaption);
  return false;
}

bool Datalog::Close() {
  if (!m_DlogWriter) return false;
  errno = 0;
  const bool closed = std::fclose(m_DlogWriter.release()) == 0;
  if (!closed) m_LastError = "Cannot close the datalog file \"" + m_FileName + "\": " + platform::errnoText(errno);
  return closed;
}

}  // namespace testprogram::datalog

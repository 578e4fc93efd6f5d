#pragma once
// An event of the test program: handlers called with the program as sender, on the
// thread that raises (the run thread during a run). Subscribing happens on the UI
// thread between runs; the list is guarded so a raise never sees it torn.

#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace testprogram {

class TestProgram;

class ProgramEvent {
 public:
  using Handler = std::function<void(TestProgram& sender)>;
  using Token = std::uint64_t;

  // Token 0 (and no subscription) for an empty handler.
  Token add(Handler handler) {
    if (!handler) return 0;
    std::lock_guard lock(mutex_);
    handlers_.emplace_back(next_, std::move(handler));
    return next_++;
  }
  void remove(Token token) {
    std::lock_guard lock(mutex_);
    std::erase_if(handlers_, [token](const auto& entry) { return entry.first == token; });
  }
  void raise(TestProgram& sender) const {
    std::vector<Handler> snapshot;
    {
      std::lock_guard lock(mutex_);
      for (const auto& entry : handlers_) snapshot.push_back(entry.second);
    }
    for (const auto& handler : snapshot) handler(sender);
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<Token, Handler>> handlers_;
  Token next_ = 1;
};

}  // namespace testprogram

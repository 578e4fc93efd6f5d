#pragma once
// An item event: a list of handlers called synchronously, on the raising thread,
// with the item as sender. The program subscribes on the UI thread while no run
// is going, and the run thread raises; the list is guarded so that a late
// subscription cannot tear a raise in progress.

#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace testprogram::testitem {

class TestItem;

class ItemEvent {
 public:
  using Handler = std::function<void(TestItem& sender)>;
  using Token = std::uint64_t;

  // Returns a token for `remove`; an empty handler is ignored (token 0).
  Token add(Handler handler);
  // Unknown tokens are ignored.
  void remove(Token token);
  // Calls every handler in subscription order; without handlers nothing happens.
  void raise(TestItem& sender) const;
  bool empty() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<Token, Handler>> handlers_;
  Token next_ = 1;
};

}  // namespace testprogram::testitem

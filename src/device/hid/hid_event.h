#pragma once
// An event of a HID interface object: handlers added and removed by token,
// raised on the raising thread. A handler may add or remove handlers (itself
// too) while it runs.
//
// Once `remove` has returned, the handler runs no more, also when another
// thread was raising the event at that moment: `remove` waits for that raise
// to end, so a handler may safely hold references to its remover's locals.
// A handler must therefore not wait for a thread that may remove a handler of
// the same event.

#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace UsbHid {

template <typename Sender>
class HidEvent {
 public:
  using Handler = std::function<void(Sender& sender)>;

  int add(Handler h) {
    std::lock_guard guard(mutex_);
    const int id = next_++;
    handlers_[id] = std::move(h);
    return id;
  }
  void remove(int id) {
    std::lock_guard calls(raising_);
    std::lock_guard guard(mutex_);
    handlers_.erase(id);
  }
  void raise(Sender& sender) {
    std::lock_guard calls(raising_);
    std::vector<int> ids;
    {
      std::lock_guard guard(mutex_);
      for (const auto& entry : handlers_) ids.push_back(entry.first);
    }
    for (const int id : ids) {
      Handler h;
      {
        // A handler that an earlier one removed during this raise is skipped.
        std::lock_guard guard(mutex_);
        const auto found = handlers_.find(id);
        if (found == handlers_.end()) continue;
        h = found->second;
      }
      h(sender);
    }
  }

 private:
  std::recursive_mutex raising_;  // held through a raise; recursive for handlers that remove
  std::mutex mutex_;              // guards handlers_ and next_
  std::map<int, Handler> handlers_;
  int next_ = 1;
};

}  // namespace UsbHid

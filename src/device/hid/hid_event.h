#pragma once
// An event of a HID interface object: handlers added and removed by token,
// raised on the raising thread. A handler may remove itself while it runs.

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
    std::lock_guard guard(mutex_);
    handlers_.erase(id);
  }
  void raise(Sender& sender) {
    std::vector<Handler> copy;
    {
      std::lock_guard guard(mutex_);
      for (auto& [id, h] : handlers_) copy.push_back(h);
    }
    for (auto& h : copy) h(sender);
  }

 private:
  std::mutex mutex_;
  std::map<int, Handler> handlers_;
  int next_ = 1;
};

}  // namespace UsbHid

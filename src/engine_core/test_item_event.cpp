#include "engine_core/test_item_event.h"

#include <algorithm>

namespace testprogram::testitem {

ItemEvent::Token ItemEvent::add(Handler handler) {
  if (!handler) return 0;
  std::lock_guard lock(mutex_);
  const Token token = next_++;
  handlers_.emplace_back(token, std::move(handler));
  return token;
}

void ItemEvent::remove(Token token) {
  std::lock_guard lock(mutex_);
  std::erase_if(handlers_, [token](const auto& entry) { return entry.first == token; });
}

void ItemEvent::raise(TestItem& sender) const {
  // A handler may subscribe or unsubscribe while it runs: call a snapshot.
  std::vector<Handler> snapshot;
  {
    std::lock_guard lock(mutex_);
    snapshot.reserve(handlers_.size());
    for (const auto& entry : handlers_) snapshot.push_back(entry.second);
  }
  for (const auto& handler : snapshot) handler(sender);
}

bool ItemEvent::empty() const {
  std::lock_guard lock(mutex_);
  return handlers_.empty();
}

}  // namespace testprogram::testitem

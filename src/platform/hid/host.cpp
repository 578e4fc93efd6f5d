/*
 * Picks the process's host: the installed one, else a hidraw host built on first need.
 */
#include "platform/hid/host.h"

#include "platform/hid/hidraw_host.h"

namespace hid {
namespace {

std::atomic<Host*>& installed() {
  static std::atomic<Host*> current{nullptr};
  return current;
}

}  // namespace

Host& host() {
  if (Host* h = installed().load()) return *h;
  static const std::unique_ptr<Host> real = makeHidrawHost();
  return *real;
}

// Keeping the replaced pointer lets nested scopes unwind in reverse order.
ScopedHost::ScopedHost(Host& h) : previous_(installed().exchange(&h)) {}
ScopedHost::~ScopedHost() { installed().store(previous_); }

}  // namespace hid

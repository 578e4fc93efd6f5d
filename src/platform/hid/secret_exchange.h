#pragma once
// Marks the reports a thread exchanges while it holds a secret (the identity
// item's library-check challenge and answer): while a SecretExchange lives on a
// thread, nothing that traces HID traffic may print those reports' bytes.

namespace hid {

class SecretExchange {
 public:
  SecretExchange();
  ~SecretExchange();
  SecretExchange(const SecretExchange&) = delete;
  SecretExchange& operator=(const SecretExchange&) = delete;

  // True while the calling thread holds at least one SecretExchange.
  static bool active();
};

}  // namespace hid

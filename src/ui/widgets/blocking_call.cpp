#include "ui/widgets/blocking_call.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace LumivaneGUI {

namespace {

// The caller's own handshake rather than Qt's blocking connection, so that
// what the work wrote is plainly ordered before the caller reads it.
struct Handshake {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  // What the work threw on the object's thread, rethrown to the caller: an
  // exception must not unwind through Qt's event dispatch.
  std::exception_ptr failure;
};

// Travels with the queued call and signals when the call is destroyed: after
// it ran, or unrun when its receiver was deleted first.
class EndSignal {
 public:
  explicit EndSignal(std::shared_ptr<Handshake> handshake) : handshake_(std::move(handshake)) {}
  EndSignal(const EndSignal&) = delete;
  EndSignal& operator=(const EndSignal&) = delete;
  ~EndSignal() {
    {
      std::lock_guard lock(handshake_->mutex);
      handshake_->done = true;
    }
    handshake_->ended.notify_all();
  }

 private:
  std::shared_ptr<Handshake> handshake_;
};

}  // namespace

void callOnThreadOf(QObject* context, const std::function<void()>& work) {
  if (QThread::currentThread() == context->thread()) {
    work();
    return;
  }
  auto handshake = std::make_shared<Handshake>();
  {
    auto signal = std::make_shared<EndSignal>(handshake);
    QMetaObject::invokeMethod(context, [&work, signal, handshake] {
      try {
        work();
      } catch (...) {
        std::lock_guard lock(handshake->mutex);
        handshake->failure = std::current_exception();
      }
    }, Qt::QueuedConnection);
  }
  std::unique_lock lock(handshake->mutex);
  handshake->ended.wait(lock, [&] { return handshake->done; });
  if (handshake->failure) std::rethrow_exception(handshake->failure);
}

}  // namespace LumivaneGUI

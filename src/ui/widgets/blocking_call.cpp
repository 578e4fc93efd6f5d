#include "ui/widgets/blocking_call.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/compiler_quirks.h"

#if defined(LV_THREAD_SANITIZER)
#include <sanitizer/tsan_interface.h>
#endif

namespace LumivaneGUI {

namespace {

// The call as it travels through Qt's event queue. Qt orders its making before its
// run on the object's thread, and its run before its destruction on whichever thread
// lets go of it last; but Qt is not built with ThreadSanitizer, which cannot see that
// order, so in a race-checking build the call states it at each of those steps.
template <typename Work>
class QueuedCall {
 public:
  explicit QueuedCall(Work work) : work_(std::move(work)) {}
  QueuedCall(QueuedCall&& other) noexcept : work_(std::move(other.work_)) { passOn(); }
  QueuedCall(const QueuedCall&) = delete;
  QueuedCall& operator=(const QueuedCall&) = delete;
  QueuedCall& operator=(QueuedCall&&) = delete;
  ~QueuedCall() { takeOver(); }

  void operator()() {
    takeOver();
    work_();
    passOn();
  }

 private:
#if defined(LV_THREAD_SANITIZER)
  void passOn() { __tsan_release(this); }
  void takeOver() { __tsan_acquire(this); }
#else
  void passOn() {}
  void takeOver() {}
#endif

  Work work_;
};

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
    QMetaObject::invokeMethod(context, QueuedCall([&work, signal, handshake] {
      try {
        work();
      } catch (...) {
        std::lock_guard lock(handshake->mutex);
        handshake->failure = std::current_exception();
      }
    }), Qt::QueuedConnection);
  }
  std::exception_ptr failure;
  {
    std::unique_lock lock(handshake->mutex);
    handshake->ended.wait(lock, [&] { return handshake->done; });
    // Taken out of the handshake so that the caller alone holds the exception:
    // the object's thread lets go of the handshake whenever it likes, and the
    // exception's own reference count is not one the race checker can see.
    failure = std::exchange(handshake->failure, nullptr);
  }
  if (failure) std::rethrow_exception(failure);
}

void postToThreadOf(QObject* context, std::function<void()> work) {
  if (context == nullptr) return;
  if (QThread::currentThread() == context->thread()) {
    work();
    return;
  }
  QMetaObject::invokeMethod(context, QueuedCall(std::move(work)), Qt::QueuedConnection);
}

}  // namespace LumivaneGUI

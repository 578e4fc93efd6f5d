#pragma once
// Runs a piece of work on the thread of a Qt object and waits for it, from any
// thread: the run thread's way of having the window do something.

#include <functional>

class QObject;

namespace LumivaneGUI {

// Runs `work` at once when called on `context`'s thread; otherwise queues it
// there and returns once it has run, or once the queued call was dropped
// because `context` went away first. What `work` throws reaches the caller.
void callOnThreadOf(QObject* context, const std::function<void()>& work);

// Runs `work` at once when called on `context`'s thread; otherwise queues it
// there and returns at once. Nothing runs when `context` is null or goes away
// before the work's turn.
void postToThreadOf(QObject* context, std::function<void()> work);

}  // namespace LumivaneGUI

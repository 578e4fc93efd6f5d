#include "engine_core/test_item_views.h"

#include <algorithm>

namespace testprogram::testitem {

void ProgressBar::notify(std::unique_lock<std::mutex>& lock) {
  // The handler runs outside the lock so that it may read the bar again.
  const Changed handler = changed_;
  const std::int32_t value = value_;
  const std::int32_t maximum = maximum_;
  lock.unlock();
  if (handler) handler(value, maximum);
}

void ProgressBar::setStep(std::int32_t step) {
  std::lock_guard lock(mutex_);
  step_ = step;
}

void ProgressBar::setMaximum(std::int32_t maximum) {
  std::unique_lock lock(mutex_);
  maximum_ = std::max(maximum, 0);
  value_ = std::min(value_, maximum_);
  notify(lock);
}

void ProgressBar::setValue(std::int32_t value) {
  std::unique_lock lock(mutex_);
  value_ = std::clamp(value, 0, maximum_);
  notify(lock);
}

void ProgressBar::performStep() {
  std::unique_lock lock(mutex_);
  value_ = std::clamp(value_ + step_, 0, maximum_);
  notify(lock);
}

void ProgressBar::refresh() {
  std::unique_lock lock(mutex_);
  notify(lock);
}

std::int32_t ProgressBar::step() const {
  std::lock_guard lock(mutex_);
  return step_;
}

std::int32_t ProgressBar::maximum() const {
  std::lock_guard lock(mutex_);
  return maximum_;
}

std::int32_t ProgressBar::value() const {
  std::lock_guard lock(mutex_);
  return value_;
}

void ProgressBar::setChangedHandler(Changed handler) {
  std::lock_guard lock(mutex_);
  changed_ = std::move(handler);
}

void RichTextBox::setText(std::string_view text) {
  Changed handler;
  std::string copy;
  {
    std::lock_guard lock(mutex_);
    text_ = std::string(text);
    handler = changed_;
    copy = text_;
  }
  if (handler) handler(copy);
}

void RichTextBox::clear() { setText({}); }

void RichTextBox::refresh() {
  Changed handler;
  std::string copy;
  {
    std::lock_guard lock(mutex_);
    handler = changed_;
    copy = text_;
  }
  if (handler) handler(copy);
}

std::string RichTextBox::text() const {
  std::lock_guard lock(mutex_);
  return text_;
}

void RichTextBox::setChangedHandler(Changed handler) {
  std::lock_guard lock(mutex_);
  changed_ = std::move(handler);
}

}  // namespace testprogram::testitem

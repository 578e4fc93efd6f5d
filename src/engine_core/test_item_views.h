#pragma once
// The progress bar and the console box that the main window hands to the items.
// The engine has no widgets: these are the plain state of the two controls with a
// change notice that the window attaches to and carries over to its UI thread.
// The run thread writes them, the UI thread reads them, so the state is guarded.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace testprogram::testitem {

class ProgressBar {
 public:
  // Called after every change with the new value and maximum.
  using Changed = std::function<void(std::int32_t value, std::int32_t maximum)>;

  void setStep(std::int32_t step);
  void setMaximum(std::int32_t maximum);
  // The value stays within 0..maximum, as a bar control keeps it.
  void setValue(std::int32_t value);
  void performStep();
  // Asks the attached view to redraw now.
  void refresh();

  std::int32_t step() const;
  std::int32_t maximum() const;
  std::int32_t value() const;

  void setChangedHandler(Changed handler);

 private:
  void notify(std::unique_lock<std::mutex>& lock);

  mutable std::mutex mutex_;
  std::int32_t step_ = 10;
  std::int32_t maximum_ = 100;
  std::int32_t value_ = 0;
  Changed changed_;
};

class RichTextBox {
 public:
  using Changed = std::function<void(const std::string& text)>;

  void setText(std::string_view text);
  void clear();
  void refresh();
  std::string text() const;

  void setChangedHandler(Changed handler);

 private:
  mutable std::mutex mutex_;
  std::string text_;
  Changed changed_;
};

}  // namespace testprogram::testitem

#pragma once
// The station's small dialogs open centred on the screen with a fixed border and no
// minimise or maximise box. Windows placed by a rule of their own (the editor's
// top-left corner at the screen's centre, the item picker beside the editor) keep
// the rule where it fits and are moved back inside the screen's available area
// where it would put them across an edge: with no window manager, a button off the
// screen cannot be reached at all.

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace LumivaneGUI {

void makeFixedDialog(QWidget& dialog);
void centreOnScreen(QWidget& dialog);

// The top-left corner that puts `frame` inside `available`, moved across each edge
// it would cross. A frame larger than the area keeps its top-left corner in it, so
// that its title and first controls stay reachable.
QPoint keptInside(const QRect& frame, const QRect& available);

// The top-left corner of a window of `size` beside `anchor`: to its right where
// that fits, else to its left, else as far right as `available` allows. The top
// edges line up unless that crosses the area's bottom edge.
QPoint besideWithin(const QRect& anchor, const QSize& size, const QRect& available);

// The screen area `window` is shown in: the available area of the screen holding
// its top-left corner, else its own screen's.
QRect availableAreaFor(const QWidget& window);

// Moves the window, by its frame, back inside `available` where it crosses an edge.
void keepInside(QWidget& window, const QRect& available);

// Moves `window` beside `anchor` within the anchor's screen area.
void placeBeside(QWidget& window, const QWidget& anchor);

}  // namespace LumivaneGUI

#pragma once
// The station's small dialogs open centred on the screen with a fixed border and no
// minimise or maximise box.

class QWidget;

namespace LumivaneGUI {

void makeFixedDialog(QWidget& dialog);
void centreOnScreen(QWidget& dialog);

}  // namespace LumivaneGUI

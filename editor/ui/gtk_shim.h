// What the toolkit's own calls cannot do on GTK: show an accelerator beside a
// menu item without binding the key (the keys are bound once, in the frame's
// accelerator table), keep GTK from taking F10 for the menu bar, and lay out a
// window without running the loop. GTK is already loaded by the toolkit; its functions are looked
// up at run time, so the build needs no GTK headers. Without them nothing
// happens.
#pragma once

#include <string>

class wxMenuItem;
class wxWindow;

namespace tessaro::gui {

void DisableMenuBarKey();
// accelerator as a menu label writes it: "Ctrl+N", "F10", "SPACE".
void ShowAccelerator(wxMenuItem* item, const std::string& accelerator);
// Gives the widgets of `window`'s top-level window their sizes now rather than
// when the loop next runs: long operations show new widgets (the progress bar)
// without running it.
void LayOutNow(wxWindow* window);
// Ties `control` to the text beside it: assistive technologies read `name` as
// the control's name (and, with a label, the label as what names it).
void NameControl(wxWindow* control, const std::string& name, wxWindow* label = nullptr);

}  // namespace tessaro::gui

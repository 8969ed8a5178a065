// What the toolkit's own calls cannot do on GTK: show an accelerator beside a
// menu item without binding the key (the keys are bound once, in the frame's
// accelerator table), keep GTK from taking F10 for the menu bar, and lay out a
// window without running the loop. GTK is already loaded by the toolkit; its functions are looked
// up at run time, so the build needs no GTK headers. Without them nothing
// happens. And how a window is sized so that the toolkit shows it at once.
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
// Makes the size a top-level window was given its client size, with the
// window manager's border around it, so that the toolkit shows it at once.
// Given as a total size, wxGTK holds the window back until the window manager
// has told it the border's size, maps it first at a 2 x 1 placeholder that
// its menu bar, toolbar and buttons are laid out into (GTK's warnings), and a
// request for the keyboard made meanwhile only shows it. Before Centre, Show.
void SizeByClientArea(wxWindow* window);
// Ties `control` to the text beside it: assistive technologies read `name` as
// the control's name (and, with a label, the label as what names it).
void NameControl(wxWindow* control, const std::string& name, wxWindow* label = nullptr);

}  // namespace tessaro::gui

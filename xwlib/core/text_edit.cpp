// Editing a single line of text.
#include "xwlib/core/text_edit.h"

#include <algorithm>

#include "xwlib/xwlib.h"

namespace xw {

// Longer text is cut to kTextFieldMax. Caret and anchor both go to the end, so nothing is
// selected.
void TextEdit::SetText(const std::string& text) {
    text_ = text.substr(0, kTextFieldMax);
    caret_ = anchor_ = text_.size();
}

// With the anchor at 0 and the caret at the end, the next typed character replaces everything.
void TextEdit::SelectAll() {
    anchor_ = 0;
    caret_ = text_.size();
}

// Positions past the end clamp to the end. Without extend, the anchor follows the caret and the
// selection collapses.
void TextEdit::MoveTo(size_t position, bool extend) {
    caret_ = std::min(position, text_.size());
    if (!extend) anchor_ = caret_;
}

// The text between start and end is removed whichever way the selection was dragged, and the caret
// is left where it began.
bool TextEdit::EraseSelection() {
    if (!HasSelection()) return false;
    const size_t start = SelectionStart();
    text_.erase(start, SelectionEnd() - start);
    caret_ = anchor_ = start;
    return true;
}

// A typed character first replaces the selection. In a full field the character is dropped, yet
// the call still reports true if a selection was erased.
bool TextEdit::Insert(char c) {
    const bool erased = EraseSelection();
    if (text_.size() >= kTextFieldMax) return erased;
    text_.insert(text_.begin() + static_cast<long>(caret_), c);
    caret_ = anchor_ = caret_ + 1;
    return true;
}

// With a selection, only the selection goes. Otherwise the character before the caret is removed
// and the caret steps back.
bool TextEdit::Backspace() {
    if (EraseSelection()) return true;
    if (caret_ == 0) return false;
    text_.erase(--caret_, 1);
    anchor_ = caret_;
    return true;
}

// The character at the caret is removed, and the caret stays where it is.
bool TextEdit::Delete() {
    if (EraseSelection()) return true;
    if (caret_ >= text_.size()) return false;
    text_.erase(caret_, 1);
    return true;
}

bool TextEdit::Key(int code, bool shift) {
    switch (code) {
        // Without shift, a selection collapses to its left edge instead of moving one further.
        // With shift, only the caret moves and the anchor holds.
        case XW_KEY_LEFT:
            if (!shift && HasSelection())
                MoveTo(SelectionStart(), false);
            else
                MoveTo(caret_ ? caret_ - 1 : 0, shift);
            return true;
        case XW_KEY_RIGHT:
            if (!shift && HasSelection())
                MoveTo(SelectionEnd(), false);
            else
                MoveTo(caret_ + 1, shift);
            return true;
        case XW_KEY_HOME:
            MoveTo(0, shift);
            return true;
        case XW_KEY_END:
            MoveTo(text_.size(), shift);
            return true;
        // True here means the caret key was handled, not that the text changed. Other codes give
        // false.
        default:
            return false;
    }
}

}  // namespace xw

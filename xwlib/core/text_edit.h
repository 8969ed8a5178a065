// The text, caret and selection of a text field, and the keys that edit them.
#pragma once

#include <cstddef>
#include <string>

namespace xw {

// A field holds at most this many characters.
constexpr size_t kTextFieldMax = 30000;

class TextEdit {
public:
    const std::string& text() const { return text_; }
    size_t caret() const { return caret_; }
    size_t anchor() const { return anchor_; }
    bool HasSelection() const { return caret_ != anchor_; }
    size_t SelectionStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
    size_t SelectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }

    // Replaces the text; the caret goes to its end.
    void SetText(const std::string& text);
    void SelectAll();
    // Moves the caret; with `extend` the selection grows or shrinks.
    void MoveTo(size_t position, bool extend);
    // The editing keys. Each returns true when the text changed.
    bool Insert(char c);
    bool Backspace();
    bool Delete();
    // The toolkit key codes of the caret keys (left, right, home, end).
    bool Key(int code, bool shift);

private:
    bool EraseSelection();
    std::string text_;
    size_t caret_ = 0;
    size_t anchor_ = 0;
};

}  // namespace xw

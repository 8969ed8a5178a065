// The Options dialog without its window: five display colours of the view,
// each taking effect the moment it is chosen, and the three working
// directories, stored under the user's key when the dialog closes with OK.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/core/app.h"
#include "editor/core/view.h"

namespace tessaro {

// The swatches in the order the dialog lists them, with the view's colour each edits.
struct OptionsSwatch {
    int id;             // the swatch control
    const char* label;  // the text beside it
    int role;           // index into the view's colours
};
const std::array<OptionsSwatch, 5>& OptionsSwatches();

class OptionsPresenter {
public:
    static constexpr size_t kMaxDirectory = 256;

    // Reads the three directories as the settings hold them (empty when missing).
    OptionsPresenter(CTessaroApp& app, CTessaroView& view);

    uint32_t SwatchColour(int role) const { return view_.m_colors.at(role); }
    // The view takes the colour at once.
    void SetSwatchColour(int role, uint32_t colorRef);

    // OK: false after a message when a directory is too long (nothing stored).
    // An empty directory becomes the process's working directory.
    bool Ok(std::string background, std::string pattern, std::string document);

    std::string background;
    std::string pattern;
    std::string document;

private:
    CTessaroApp& app_;
    CTessaroView& view_;
};

}  // namespace tessaro

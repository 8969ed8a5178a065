/*
 * Backs the Options dialog without its window. A fixed table ties each of the five swatch controls
 * to a label and an index into the view's colours. The presenter starts from the three stored
 * directories, and Ok checks and completes them, then hands them to the application.
 */
#include "editor/core/dialogs/options.h"

#include <filesystem>

#include "editor/core/dialogs/field_check.h"
#include "editor/core/settings.h"

namespace tessaro {

const std::array<OptionsSwatch, 5>& OptionsSwatches() {
    // The grid is the dialog's second row and the view's fourth colour.
    static const std::array<OptionsSwatch, 5> swatches = {{
        {1029, "Bound color", COLOR_BOUND},
        {1031, "Grid color", COLOR_GRID},
        {1032, "Horizontal vector color", COLOR_HORIZONTAL},
        {1033, "Vertical vector color", COLOR_VERTICAL},
        {1034, "Selection color", COLOR_SELECT},
    }};
    return swatches;
}

OptionsPresenter::OptionsPresenter(CTessaroApp& app, CTessaroView& view)
    : background(ReadSetting("DirBackground").value_or("")),
      pattern(ReadSetting("DirPattern").value_or("")),
      document(ReadSetting("DirAIO").value_or("")),
      app_(app),
      view_(view) {}

void OptionsPresenter::SetSwatchColour(int role, uint32_t colorRef) {
    // Only the low 24 bits are kept. at() throws for a role outside the view's colours.
    view_.m_colors.at(role) = colorRef & 0xFFFFFF;
}

bool OptionsPresenter::Ok(std::string bg, std::string pat, std::string doc) {
    // All three are checked before anything changes, so a directory that is too long leaves the
    // presenter and the application as they were.
    if (!CheckLength(bg, kMaxDirectory) || !CheckLength(pat, kMaxDirectory) ||
        !CheckLength(doc, kMaxDirectory))
        return false;
    std::error_code ec;
    // If the working directory cannot be read, ec is set and cwd comes back empty, so empty
    // directories stay empty.
    const std::string cwd = std::filesystem::current_path(ec).string();
    for (std::string* dir : {&bg, &pat, &doc})
        if (dir->empty()) *dir = cwd;
    background = bg;
    pattern = pat;
    document = doc;
    app_.SetBackgroundDir(background);
    app_.SetPatternDir(pattern);
    app_.SetDocumentDir(document);
    // Settings that cannot be written stay as they were; the editor takes the
    // directories all the same.
    app_.SaveDirectories();
    return true;
}

}  // namespace tessaro

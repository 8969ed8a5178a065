// The Define meter dialog without its window: the caption, the group list,
// whether the length can be edited, and what OK and Cancel do to the
// application meter and to the objects' meters. The windowing layer shows it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tessaro {

class CTessaroApp;

class MeterDialogModel {
public:
    // The item of the group list that means every object.
    static constexpr const char* kAllGroups = "All";

    explicit MeterDialogModel(CTessaroApp& app);

    // "Set meter" while the application meter is enabled, else "Reset meter".
    const std::string& Caption() const { return caption_; }
    // The length is edited only for a meter to set.
    bool LengthEditable() const { return editable_; }
    // "All" and every object's group once, sorted as the list control sorts.
    const std::vector<std::string>& Groups() const { return groups_; }
    // The item selected at first: "All".
    int InitialGroup() const { return initialGroup_; }
    // The real length in millimetres, as the field shows it at first.
    const std::string& LengthText() const { return lengthText_; }

    // OK with the length field's text and the group chosen. Empty when the
    // dialog closes (the meters of that group's objects were set or
    // cleared); otherwise what is wrong, and nothing has changed.
    std::string Ok(const std::string& lengthText, const std::string& group);
    // Cancel: the application meter as it was before it was taken.
    void Cancel();

private:
    CTessaroApp& app_;
    std::string caption_;
    bool editable_ = false;
    std::vector<std::string> groups_;
    int initialGroup_ = 0;
    std::string lengthText_;
};

// Reset meter: the dialog (through `runDialog`) on the application meter
// with its enabled flag cleared, so that OK clears the chosen objects'
// meters; afterwards the application meter is cleared.
void ResetMeter(CTessaroApp& app, const std::function<void()>& runDialog);

}  // namespace tessaro

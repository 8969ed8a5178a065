// The Object properties window without its window: the fields it shows for the
// current object, what each of its controls changes, and its preview. Every
// operation checks that there is a current object and does nothing without one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/core/app.h"
#include "editor/core/canvas.h"

namespace tessaro {

// What the window shows.
struct PropertiesState {
    bool object = false;
    std::vector<std::string> names;
    std::vector<std::string> groups;
    std::string name;
    std::string group;
    int mode = 0;
    std::string scaling = "0";  // percent
    int rotation = 0;
    bool imagePivot = false;
    bool patternPivot = false;
    bool meterEnabled = false;  // the "Meter" box can be ticked
    bool meterChecked = false;
    int lightLevel = 0;
};

// Which of the controls that share one place a mode shows.
struct ModeControls {
    bool referenceSwatch = false;  // the swatch and its "Reference color" label
    bool pickColor = false;
    bool lightSlider = false;
};
ModeControls ControlsForMode(int mode);

// The typed fields, written by ApplyFields.
struct PropertiesFields {
    std::string name;
    std::string group;
    std::string scaling;
    int rotation = 0;
    int mode = 0;
    bool meter = false;
};

class PropertiesPresenter {
public:
    static constexpr size_t kMaxText = 50;
    static constexpr double kMaxScaling = 500.0;

    explicit PropertiesPresenter(CTessaroApp& app) : app_(app) {}

    PropertiesState State() const;

    enum class Applied { Yes, NoObject, Refused };
    // Name, group, rotation, mode, scaling and meter use into the current
    // object. Refused (after a message, nothing written) for a value out of
    // range or a name another object has.
    Applied ApplyFields(const PropertiesFields& fields);

    // The lists, the slider and the check box: each takes effect at once.
    void SelectName(const std::string& name);
    void SetGroup(const std::string& group);
    void SetRotation(int rotation);
    void SetMode(int mode);
    void SetLightLevel(int level);
    void SetMeter(bool on);
    void SetColour(uint32_t colorRef);
    void ResetPivots();

    // Starts picking a colour from the photograph (the swatch and "Pick color").
    void StartPickColor();
    // Starts setting the image pivot: only with a background and a loaded pattern.
    bool StartImagePivot();
    // The current object's pattern while it is loaded, else null.
    PatternEntry* Pattern() const;

    // A pattern chosen for the object; the pivots go when the pattern pivot
    // does not lie in the new pattern. One that does not load changes nothing.
    void ChoosePattern(const std::string& path);
    // Colorway n of the object's pattern; false after "Unable to load new colorway!".
    bool SelectColorway(int colorway);

    // The preview: the object's colour in mode COLOR, else grey with the
    // pattern's preview centred; grey without an object.
    void PaintPreview(Canvas& canvas) const;
    Rgb ReferenceSwatch() const;
    Rgb Colour() const;

private:
    CMapObject* Current() const { return app_.CurrentObject(); }

    CTessaroApp& app_;
};

}  // namespace tessaro

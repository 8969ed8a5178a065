/*
 * Maps resource ids to fixed texts through one constant table kept in ascending id order, which a
 * static_assert checks when compiling, and finds an id by binary search. The views it returns
 * point into static storage and stay valid for the whole run.
 */
#include "editor/core/strings.h"

#include <algorithm>
#include <iterator>

namespace tessaro {
namespace {

// One table row; ids need not be contiguous, and an id in a gap between rows simply has no text.
struct Entry {
    // Ids must be unique: is_sorted accepts equal neighbours, and LoadString would then only ever
    // return the first of them.
    int id;
    // Some texts hold several newline-separated parts: a command prompt is status text then
    // tooltip, and the id-128 text has seven fields. A few tooltips start with a blank, which
    // PromptTooltip returns as written.
    std::string_view text;
};

// Sorted by id. Texts are data: typos and blanks are kept as users know them.
// A command's prompt carries its status-bar text, then after "\n" its tooltip.
constexpr Entry kStrings[] = {
    {128,
     "Tessaro2\nKEX\nTessaro2\nTessaro Files (*.tdi)\n.tdi\nTessaro.Document\nTessaro Document"},
    {32772, "Save background image\nSave image"},
    {32773, "Open background image\nOpen image"},
    {32774, "Zoom in\nIn"},
    {32775, "Zoom out\nOut"},
    {32776, "Rotate image and objects\nRotate"},
    {32777, "Resize image and objects\nResize"},
    {32778, "Crop image and objects\nCrop"},
    {32780, "Color balance\nColor balance"},
    {32781, "Add a new object\nNew object"},
    {32783, "View selected object  properties\nProperties"},
    {32784, "Apply onto current object\nApply current"},
    {32785, "Apply by group\nApply group"},
    {32789, "Trace vertical vector\nVertical"},
    {32790, "Trace horizontal vectors\nHorizontal"},
    {32792, "View all image\nZoom all"},
    {32797, "View grid\nGrid"},
    {32803, "Share bound\nShare bound"},
    {32807, "Unmap current object\nUnmap"},
    {32812, "Select object\n Select object"},
    {32821, "Move vector object\n Move vector"},
    {32822, "Delete bound object or vector\n Delete"},
    {32823, "Move point\n Move point"},
    {32824, "Delete point\n Del point"},
    {32825, "Add point\n Add point"},
    {32838, "Edit application options\nOptions"},
    {32839, "Reset image meter\nReset meter"},
    {32840, "Define image meter for automatic scale\nDefine meter"},
    {32841, "Show/Hide bounds\nToggle bounds"},
    {32842, "Show vectors of selected bound\nSingle bound"},
    {32844, "View program statistics\nStatistics"},
    {32857, "Smooth current object\nSmooth"},
    {32860, "Create a masked area\nMasked area"},
    {32865, "Show setted meters"},
    {32866, "Show masked area"},
    {32867, "Activate masked area"},
    {32873, "Copy vector\n Copy vector"},
    {32878, "The grid is not over the bound."},
    {32881, "Online user manual ..."},
    {32890, "You are deleting the bound and all the vectors.\nAre you sure?"},
    {32891, "Load image!"},
    {32895, "Select a bound"},
    {32896, "Do you want to delete the selected vector?"},
    {32897, "Vectors too much close"},
    {32898, "Number of vectos not enough"},
    {32899, "Intersection between bound and left vector"},
    {32900, "Intersection between bound and right vector"},
    {32901, "Intersection between bound and top vector"},
    {32902, "Intersection between bound and low vector"},
    {32903, "Intersection between two or more vertical vectors"},
    {32904, "Inetrsection between two or more horizontal vectors"},
    {32905, "Not all the external vectors are intersected"},
    {32906, "Not enough memory!"},
    {32907, "Too many patterns!"},
    {32908, "Exit from bound mode"},
    {32909, "Bad write OXA info."},
    {32910, "All bounds will be destroyed!\nProceed?"},
    {32911, "Exit from modify mode"},
    {32912, "Select the name of the file"},
    {32913, "Header file error!"},
    {32914, "Objects read error!"},
    {32917, "No selection!"},
    {32918, "No points founds!"},
    {32919, "Impossible to delete the point:\nPolyline with only 3 points!"},
    {32920, "Impossible to delete the point:\nVector with only 2 points!"},
    {32922, "Impossible to delete the first point"},
    {32923, "File open error!"},
    {32924, "Do you want to overwrite the image?"},
    {32925, "The pattern is too big.\nNot enough free memory."},
    {32927, "Pattern not loaded"},
    {32928, "Select a point in the image"},
    {32930, "File error"},
    {32931, "Save aio file?"},
    {32932, "Unable to rotate the image!"},
    {32933, "Unable to resize the image!"},
    {32934, "Wrong scale value"},
    {32935, "Error during the grid generation"},
    {32936, "Background image not found.\nDo you want to select one?"},
    {32937, "Confirm crop?"},
    {32938, "The insert name already exists!"},
    {32939, "Mapping object ok!"},
    {32941, "Smoothing object"},
    {32942, "Delete masked area?"},
    {32943, "Image too big!"},
    {32944, "Too many Masked Area!"},
    {32946, "Unable to load new colorway!"},
    {57344, "Tessaro2"},
    {57345, "Ready"},
    {57346, "Tessaro2 - Version 3.34"},
    {57600, "Create a new document\nNew document"},
    {57601, "Open an existing document\nOpen document"},
    {57603, "Save the active document\nSave document"},
    {57604, "Save the active document with a new name\nSave As"},
    {57607, "Print the active document\nPrint"},
    {57609, "Print preview\nPrint Preview"},
    {57664, "Display program information, version number and copyright\nAbout"},
    {57665, "Quit the application; prompts to save documents\nExit"},
    {59142, "Welcome to Tessaro2!"},
    {59143, "Zoom"},
    {59145, " "},
    {59146, " "},
    {59392, "Show or hide main toolbar\nToggle toolbar"},
};
// LoadString searches the table by halves.
static_assert(std::is_sorted(std::begin(kStrings), std::end(kStrings),
                             [](const Entry& a, const Entry& b) { return a.id < b.id; }));

}  // namespace

// lower_bound gives the first row whose id is not below the one asked for, and the equality check
// then rejects ids that fall in a gap. For 32779 the search lands on 32780, the ids differ, and an
// empty view comes back. The same happens for any id above 59392, where the search reaches the
// end.
std::string_view LoadString(int id) {
    const auto* it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                      [](const Entry& e, int v) { return e.id < v; });
    // An empty result cannot be told apart from a stored empty text, but no row holds one; the two
    // entries with a single blank are not empty.
    return it != std::end(kStrings) && it->id == id ? it->text : std::string_view{};
}

}  // namespace tessaro

/*
 * Shows a read-only statistics dialog whose figures GatherStatistics collects once, at
 * construction, from the app and the physical memory. Three framed groups follow. The first holds
 * the background image's path, pixel and millimetre size and resolution. The second holds the
 * object count and a virtual list of each object's name, group and pattern. The third holds the
 * used and total memory. Every value sits in a read-only text field, and when f.image is false the
 * numeric fields stay empty.
 */
#include "editor/ui/dialogs/statistics_dialog.h"

#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "editor/core/dialogs/statistics.h"
#include "editor/ui/dialogs/dialog_kit.h"
#include "editor/ui/gtk_shim.h"

namespace tessaro::gui {
namespace {

// Used both for each cell and for the list's own background, so the rows and the empty space below
// them match.
const wxColour kListText(230, 230, 0);
const wxColour kListBackground(10, 30, 60);

// The objects' rows, drawn yellow on dark blue.
class RowsModel : public wxDataViewVirtualListModel {
public:
    // The base class takes the size before rows is moved into rows_, since rows is empty after the
    // move.
    explicit RowsModel(std::vector<StatisticsRow> rows)
        : wxDataViewVirtualListModel(static_cast<unsigned>(rows.size())), rows_(std::move(rows)) {}

    unsigned GetColumnCount() const override { return 3; }
    wxString GetColumnType(unsigned) const override { return "string"; }
    void GetValueByRow(wxVariant& value, unsigned row, unsigned column) const override {
        const StatisticsRow& r = rows_.at(row);
        // Column 0 is the name, column 1 the group, and any other column the pattern.
        value = Wx(column == 0 ? r.name : column == 1 ? r.group : r.pattern);
    }
    bool SetValueByRow(const wxVariant&, unsigned, unsigned) override { return false; }
    // Returning true makes the control apply these colours to every cell.
    bool GetAttrByRow(unsigned, unsigned, wxDataViewItemAttr& attr) const override {
        attr.SetColour(kListText);
        attr.SetBackgroundColour(kListBackground);
        return true;
    }

private:
    std::vector<StatisticsRow> rows_;
};

}  // namespace

CStatisticsDlg::CStatisticsDlg(wxWindow* parent, CTessaroApp& app)
    : wxDialog(parent, 146, "Statistics") {
    const StatisticsFigures f = GatherStatistics(app, PhysicalMemory());
    // For example, a width of 640 shows as "640" with an image and as "" without one.
    const auto number = [&f](int v) { return f.image ? wxString::Format("%d", v) : wxString(); };
    // A measure without a resolution to tell it says so rather than show a number.
    const auto measure = [&f, &number](std::optional<int> v) {
        // With an image, an absent value shows "unknown" and a present one its number. Without an
        // image, number() gives "" whatever v holds. For example, f.image true with no resolution
        // gives "unknown".
        return f.image && !v ? wxString("unknown") : number(v.value_or(0));
    };
    const auto value = [](wxWindow* parent, int id, const wxString& text, int width) {
        return new wxTextCtrl(parent, id, text, wxDefaultPosition, wxSize(width, -1),
                              wxTE_READONLY);
    };
    auto* column = new wxBoxSizer(wxVERTICAL);

    auto* image = new wxStaticBoxSizer(wxVERTICAL, this, "Background image");
    wxWindow* ib = image->GetStaticBox();
    auto* file = value(ib, 1036, Wx(f.path), 420);
    NameControl(file, "Background image");
    image->Add(file, 0, wxEXPAND | wxALL, 4);
    auto* grid = new wxFlexGridSizer(4, wxSize(6, 4));
    // Adds one grid row of four cells: label, first value, a comma, second value. The label is
    // tied to the first field, and the second field takes the label as its accessible name.
    const auto pair = [&](const char* label, int id1, const wxString& v1, int id2,
                          const wxString& v2) {
        auto* a = value(ib, id1, v1, 70);
        auto* b = value(ib, id2, v2, 70);
        grid->Add(LabelFor(ib, label, a), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(a);
        grid->Add(new wxStaticText(ib, wxID_ANY, ","), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(b);
        NameControl(b, label);
    };
    pair("Dimension:  (pixels)", 1038, number(f.width), 1037, number(f.height));
    pair("(mm)", 1041, measure(f.widthMm), 1039, measure(f.heightMm));
    auto* resolution = value(ib, 1045, measure(f.resolution), 70);
    grid->Add(LabelFor(ib, "Resolution: (ppm)", resolution), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(resolution);
    image->Add(grid, 0, wxALL, 4);
    column->Add(image, 0, wxEXPAND | wxALL, 8);

    auto* objects = new wxStaticBoxSizer(wxVERTICAL, this, "Objects");
    wxWindow* ob = objects->GetStaticBox();
    auto* countRow = new wxBoxSizer(wxHORIZONTAL);
    auto* count = value(ob, 1040, number(f.objects), 70);
    countRow->Add(LabelFor(ob, "Number of bounds:", count), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                  8);
    countRow->Add(count);
    objects->Add(countRow, 0, wxALL, 4);
    auto* list = new wxDataViewCtrl(ob, 1042, wxDefaultPosition, wxSize(520, 150),
                                    wxDV_SINGLE | wxDV_ROW_LINES);
    list->SetBackgroundColour(kListBackground);
    // The list is filled only when there are objects.
    auto* model = new RowsModel(f.image && f.objects > 0 ? f.rows : std::vector<StatisticsRow>{});
    // AssociateModel takes its own reference, so DecRef drops the one from new and leaves the
    // control as the model's only owner.
    list->AssociateModel(model);
    model->DecRef();
    list->AppendTextColumn("Name", 0, wxDATAVIEW_CELL_INERT, 110, wxALIGN_LEFT);
    list->AppendTextColumn("Group", 1, wxDATAVIEW_CELL_INERT, 110, wxALIGN_LEFT);
    list->AppendTextColumn("Pattern", 2, wxDATAVIEW_CELL_INERT, 280, wxALIGN_LEFT);
    NameControl(list, "Objects");
    // Proportion 1, so the list takes the extra height when the dialog grows.
    objects->Add(list, 1, wxEXPAND | wxALL, 4);
    column->Add(objects, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);

    auto* memory = new wxStaticBoxSizer(wxHORIZONTAL, this, "Memory");
    wxWindow* mb = memory->GetStaticBox();
    auto* used = value(mb, 1043, number(f.usedMb), 70);
    auto* total = value(mb, 1044, number(f.totalMb), 70);
    memory->Add(LabelFor(mb, "Used memory (MB):", used), 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    memory->Add(used, 0, wxALL, 4);
    memory->AddSpacer(16);
    memory->Add(LabelFor(mb, "Total memory (MB):", total), 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    memory->Add(total, 0, wxALL, 4);
    column->Add(memory, 0, wxEXPAND | wxALL, 8);

    FinishDialog(this, column, wxID_OK, "OK", false)->SetFocus();
}

}  // namespace tessaro::gui

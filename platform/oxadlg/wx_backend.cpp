#include "platform/oxadlg/wx_backend.h"

#include <wx/filedlg.h>
#include <wx/filename.h>

#include "platform/oxadlg/filters.h"

namespace oxadlg {
namespace {

// The state block: a mark that it is ours, then the filter chosen last.
constexpr uint8_t kStateMark = 0x4B;

}  // namespace

Answer WxBackend::Ask(const Request& request, uint8_t* state) {
    long style =
        request.save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    wxFileDialog dialog(owner_, wxString::FromUTF8(request.caption),
                        wxString::FromUTF8(request.directory),
                        wxString::FromUTF8(request.proposedName),
                        wxString::FromUTF8(ChooserWildcard(request.filters, !request.save)), style);
    // Opening, a last entry shows every file: the table names only some formats.
    const int filters = static_cast<int>(request.filters.size()) + (request.save ? 0 : 1);
    if (state && state[0] == kStateMark && state[1] < filters) dialog.SetFilterIndex(state[1]);
    Answer answer;
    answer.directory = request.directory;
    if (dialog.ShowModal() != wxID_OK) return answer;
    // Without a filter table the chooser has no filter to tell of.
    const int chosen = filters > 0 ? dialog.GetFilterIndex() : -1;
    if (state && chosen >= 0 && chosen < filters) {
        state[0] = kStateMark;
        state[1] = static_cast<uint8_t>(chosen);
    }
    std::string path = dialog.GetPath().utf8_string();
    if (request.save && chosen >= 0 && chosen < static_cast<int>(request.filters.size()))
        path = WithDefaultExtension(path, request.filters[chosen].second);
    answer.path = path;
    answer.directory = wxFileName(wxString::FromUTF8(path)).GetPath().utf8_string();
    return answer;
}

}  // namespace oxadlg

#include "platform/oxadlg/wx_backend.h"

#include <wx/filedlg.h>
#include <wx/filename.h>

#include "platform/oxadlg/filters.h"

namespace oxadlg {

Answer WxBackend::Ask(const Request& request, uint8_t* state) {
    long style =
        request.save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    const std::string wildcard = ChooserWildcard(request.filters, !request.save);
    const int filters = ChooserEntryCount(wildcard);
    wxFileDialog dialog(
        owner_, wxString::FromUTF8(request.caption), wxString::FromUTF8(request.directory),
        wxString::FromUTF8(request.proposedName), wxString::FromUTF8(wildcard), style);
    if (const int remembered = RememberedFilter(state, wildcard, filters); remembered > 0)
        dialog.SetFilterIndex(remembered);
    Answer answer;
    answer.directory = request.directory;
    if (dialog.ShowModal() != wxID_OK) return answer;
    // A dialog without filters has no index to give (the toolkit asserts).
    const int chosen = filters > 0 ? dialog.GetFilterIndex() : -1;
    if (chosen >= 0 && chosen < filters) RememberFilter(state, wildcard, chosen);
    std::string path = dialog.GetPath().utf8_string();
    if (request.save && chosen >= 0 && chosen < static_cast<int>(request.filters.size()))
        path = WithDefaultExtension(path, request.filters[chosen].second);
    answer.path = path;
    answer.directory = wxFileName(wxString::FromUTF8(path)).GetPath().utf8_string();
    return answer;
}

}  // namespace oxadlg

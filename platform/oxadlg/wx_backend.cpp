#include "platform/oxadlg/wx_backend.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

#include <optional>
#include <string>

#include "platform/oxadlg/filters.h"
#include "platform/oxadlg/gtk_lookup.h"
#include "platform/oxadlg/wx_chooser.h"

namespace oxadlg {
namespace {

// Keeps a save chooser's name on the extension of the format its list shows:
// GTK's chooser leaves the name alone when the list changes, so a name taken
// as offered would name another format than the one chosen. The toolkit has
// loaded GTK; its functions are looked up at run time, and without them the
// name is only put right once the chooser closes.
class NameFollowsFilter {
public:
    NameFollowsFilter(wxFileDialog& dialog, const FilterList& filters)
        : dialog_(dialog), filters_(filters) {
        auto connect =
            GtkFunction<unsigned long (*)(void*, const char*, void (*)(), void*, void*, int)>(
                "g_signal_connect_data");
        chooser_ = dialog.GetHandle();
        if (!connect || !chooser_ || filters.empty()) return;
        id_ = connect(chooser_, "notify::filter", reinterpret_cast<void (*)()>(&Changed), this,
                      nullptr, 0);
    }
    ~NameFollowsFilter() {
        auto disconnect =
            GtkFunction<void (*)(void*, unsigned long)>("g_signal_handler_disconnect");
        if (id_ && disconnect) disconnect(chooser_, id_);
    }
    NameFollowsFilter(const NameFollowsFilter&) = delete;
    NameFollowsFilter& operator=(const NameFollowsFilter&) = delete;

private:
    static void Changed(void* chooser, void*, NameFollowsFilter* self) {
        auto get = GtkFunction<char* (*)(void*)>("gtk_file_chooser_get_current_name");
        auto set = GtkFunction<void (*)(void*, const char*)>("gtk_file_chooser_set_current_name");
        auto release = GtkFunction<void (*)(void*)>("g_free");
        if (!get || !set || !release) return;
        char* current = get(chooser);
        if (!current) return;
        const std::string name = current;
        release(current);
        const std::string named =
            NameForFormat(name, self->filters_, self->dialog_.GetFilterIndex());
        if (named != name) set(chooser, named.c_str());
    }

    wxFileDialog& dialog_;
    const FilterList& filters_;
    void* chooser_ = nullptr;
    unsigned long id_ = 0;
};

// The chooser asked about replacing the name it closed with, not about one put
// right after it closed.
bool MayReplace(wxWindow* owner, const std::string& caption, const std::string& path) {
    wxMessageDialog ask(owner, wxString::FromUTF8(ReplaceQuestion(path)),
                        wxString::FromUTF8(caption), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    return ask.ShowModal() == wxID_YES;
}

}  // namespace

Answer WxBackend::Ask(const Request& request, uint8_t* state) {
    long style =
        request.save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    const std::string wildcard = ChooserWildcard(request.filters, !request.save);
    const int filters = ChooserEntryCount(wildcard);
    std::string directory = request.directory;
    int filter = RememberedFilter(state, wildcard, filters);
    // A save chooser offers the name with the extension of the format shown.
    std::string name = request.save ? NameForFormat(request.proposedName, request.filters, filter)
                                    : request.proposedName;
    Answer answer;
    answer.directory = request.directory;
    for (;;) {
        FileChooser dialog(owner_, wxString::FromUTF8(request.caption),
                           wxString::FromUTF8(directory), wxString::FromUTF8(name),
                           wxString::FromUTF8(wildcard), style);
        if (filter > 0) dialog.SetFilterIndex(filter);
        std::optional<NameFollowsFilter> follow;
        if (request.save) follow.emplace(dialog, request.filters);
        if (dialog.ShowModal() != wxID_OK) return answer;
        follow.reset();
        // A dialog without filters has no index to give (the toolkit asserts).
        const int chosen = filters > 0 ? dialog.GetFilterIndex() : -1;
        if (chosen >= 0 && chosen < filters) RememberFilter(state, wildcard, chosen);
        std::string path = dialog.GetPath().utf8_string();
        if (request.save) {
            // A name typed without the extension of a format offered gets
            // that of the format chosen. wxFileExists holds of files alone:
            // a folder so named is not offered to be replaced, and the write
            // tells it.
            const std::string named = SavedName(path, request.filters, chosen);
            if (named != path && wxFileExists(wxString::FromUTF8(named)) &&
                !MayReplace(owner_, request.caption, named)) {
                const wxFileName file(wxString::FromUTF8(named));
                directory = file.GetPath().utf8_string();
                name = file.GetFullName().utf8_string();
                filter = chosen;
                continue;
            }
            path = named;
        }
        answer.path = path;
        answer.directory = wxFileName(wxString::FromUTF8(path)).GetPath().utf8_string();
        return answer;
    }
}

}  // namespace oxadlg

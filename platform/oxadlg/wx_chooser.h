// The toolkit's file chooser, closed only once GTK has done the work it
// queued for it.
#pragma once

#include <wx/filedlg.h>

namespace oxadlg {

// GTK's chooser answers a typed name a moment later, from a timer that only
// its finalization removes: a chooser closed within that moment and destroyed
// while something still holds it (an unfinished file query, an accessibility
// client) runs the timer on a disposed widget, and GTK reports each call into
// the widgets gone. Before it closes, this chooser lets such work run.
class FileChooser : public wxFileDialog {
public:
    using wxFileDialog::wxFileDialog;
    void EndModal(int code) override;
};

}  // namespace oxadlg

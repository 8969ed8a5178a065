// The document commands New, Open, Save and Save As over the data store, and
// the rules that enable them. The document holds no data of its own: the work
// lives in the application object.
#pragma once

#include <string>

#include "editor/core/app.h"

namespace tessaro {

// Command ids of the document.
constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_FILE_SAVE_AS = 57604;

class CTessaroDoc {
public:
    explicit CTessaroDoc(CTessaroApp& app = theApp) : app_(app) {}

    // New: after "All bounds will be destroyed!" answered other than No, every
    // object and masked area goes and the document has no name.
    void OnFileNew();
    // Opens `path`, or asks for a document when path is null (and then, for
    // work not saved, whether to save it first). 1 read, 0 not read: then the
    // objects, areas and background held are as they were. A file whose first
    // line is not the version line holds no document and is refused.
    int OpenAioFile(const std::string* path);
    // A document dropped on the main window, in select mode only. Before
    // anything of the work held goes it is asked about as Open asks, then,
    // with objects held, "All bounds will be destroyed!": No keeps everything.
    // 1 read, 0 not read (the work as it was).
    int OpenDropped(const std::string& path);
    // Before the work held goes (a document opened in its place, the window
    // closed): with objects changed since the last save, asks "Save aio
    // file?"; Yes saves under a name chosen in the save dialog, No lets the
    // work go, Cancel keeps it. True when the work may go.
    bool SaveModified();
    // Save (useCurrentName) or Save As. 1 when the document was stored whole.
    // `tellCause` as for WriteDocument.
    int SaveAioFile(bool useCurrentName, bool tellCause = false);
    // Stores the data store as it stands under `path`, which becomes the
    // document's name. 1 when stored whole; 0 after a message, the old file
    // kept. With `tellCause` the message is led by the path and the cause, as
    // the image commands tell a file they could not write.
    int WriteDocument(const std::string& path, bool tellCause = false);
    // Whether a document command is enabled now.
    bool IsEnabled(int commandId) const;

private:
    // How the document to open came: named by the caller (command line, batch
    // script), chosen in the open dialog, or dropped on the window.
    enum class OpenWay { kByPath, kChosen, kDropped };
    int Open(const std::string& file, OpenWay way);
    // The background named by the header, loaded into `image`; false after the
    // message naming the path last tried. With `askBounds` and objects held,
    // asks whether they go (`removeAll`).
    bool FindBackground(const std::string& written, bool askBounds, CImageBuffer& image,
                        std::string& loadedPath, bool& removeAll);
    std::string LoadPattern(const std::string& written);
    // A relative name written in the document, taken from the document's own
    // directory (where the platform's dialog would have made it current), with
    // '/' for '\'; empty for an absolute name.
    std::string BesideDocument(const std::string& written) const;

    std::string documentDir_;

    CTessaroApp& app_;
};

// Writes `text` to a temporary file beside `path` and renames it over `path`
// once every byte is out; the old file stays when anything fails, and errno
// then holds the cause of the step that failed.
bool ReplaceFileContents(const std::string& path, const std::string& text);

}  // namespace tessaro

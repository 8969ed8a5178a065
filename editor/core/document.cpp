/*
 * Loads and saves documents in the AIO text format. Saving requires objects, select mode and a
 * background, builds the text, and replaces the file through a temporary beside it. Opening reads
 * the whole file after checking its version prefix, offers to save the current work, reads the
 * header, and searches candidate paths for the background and patterns. Only after all of that
 * does it replace the application's objects, masked areas, meter and background. documentDir_, set
 * during Open, is what BesideDocument resolves relative paths against.
 */
#include "editor/core/document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "editor/core/aio_format.h"
#include "editor/core/background.h"
#include "editor/core/image_io.h"
#include "editor/core/paths.h"
#include "editor/core/settings.h"
#include "editor/core/strings.h"
#include "editor/core/ui.h"
#include "support/sys_file.h"

namespace tessaro {
namespace {

enum class DocumentFile { kRead, kCannotOpen, kNoDocument };

// The whole text of the document at `path`. Every writer puts the version
// line first: a file that does not begin with it is not read any further.
DocumentFile ReadDocumentFile(const std::string& path, std::string& text) {
    // Non-regular paths, such as directories, fail before any open is attempted.
    if (!IsRegularFile(path)) return DocumentFile::kCannotOpen;
    std::ifstream in(path, std::ios::binary);
    if (!in) return DocumentFile::kCannotOpen;
    std::string head(kAioVersionPrefix.size(), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    if (in.bad()) return DocumentFile::kCannotOpen;
    // A file shorter than the prefix, or starting differently, is reported as not a document
    // rather than as an I/O error.
    if (static_cast<size_t>(in.gcount()) != head.size() || head != kAioVersionPrefix)
        return DocumentFile::kNoDocument;
    std::ostringstream buffer;
    // The prefix already read is put back in front of the rest of the stream.
    buffer << head << in.rdbuf();
    if (in.bad()) return DocumentFile::kCannotOpen;
    text = std::move(buffer).str();
    return DocumentFile::kRead;
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A zero-byte write would not advance done, so it is turned into an EIO failure that
            // gives the caller an errno.
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

void ShowError(const std::string& text) {
    CurrentUi().MessageText("Error: " + text, MsgButtons::Ok, MsgIcon::Error);
}

// Where the document dialogs start: "DirAIO" as stored, else the data store's.
std::string DocumentDialogDir(const CTessaroApp& app) {
    return ReadSetting("DirAIO").value_or(app.DocumentDir());
}

void RememberDocumentDir(CTessaroApp& app, const std::string& chosen) {
    std::string dir = DirName(chosen);
    // A bare file name has no directory part, so the current directory is used instead.
    if (dir.empty()) dir = app.CurrentDir();
    app.SetDocumentDir(dir);
    WriteSetting("DirAIO", dir);
}

}  // namespace

bool ReplaceFileContents(const std::string& path, const std::string& text) {
    // The temporary sits in the target's directory, and mkstemp fills in the XXXXXX.
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = WriteAll(fd, text);
    // errno is captured at each failure, because later calls such as close and unlink may change
    // it, and it is restored before returning.
    int error = ok ? 0 : errno;
    if (ok) {
        // mkstemp creates the file for its owner only: keep the mode of the file
        // replaced, or give a new one the usual mode.
        struct stat st;
        mode_t mode;
        if (stat(path.c_str(), &st) == 0) {
            // These are the permission bits, including setuid, setgid and sticky.
            mode = st.st_mode & 07777;
        } else {
            // umask can only be read by setting it, so it is set to 0 and restored at once.
            const mode_t mask = umask(0);
            umask(mask);
            mode = 0666 & ~mask;
        }
        fchmod(fd, mode);
        // The rename happens only after the full text is written and the mode set.
        ok = Sys_DurableRename(fd, AT_FDCWD, temp.c_str(), path.c_str()) == 0;
        if (!ok) error = errno;
    }
    // A close failure counts only when everything before it succeeded, so the first error is the
    // one kept.
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        // A failed replace removes its temporary file.
        unlink(temp.c_str());
        errno = error;
    }
    return ok;
}

void CTessaroDoc::OnFileNew() {
    // New asks without an icon, unlike loading a background.
    if (ShowMessage(IDS_BOUNDS_DESTROYED, MsgButtons::YesNo, MsgIcon::None) == MsgAnswer::No)
        return;
    // The title and name are cleared after the objects, which also disables Save.
    app_.RemoveAll();
    CurrentUi().SetTitle("Tessaro");
    app_.SetDocumentName("");
}

bool CTessaroDoc::IsEnabled(int commandId) const {
    switch (commandId) {
        case ID_FILE_NEW:
        case ID_FILE_SAVE_AS:
            // New and Save As need objects, Save needs a document name, and Open is always
            // enabled. Any other command is disabled.
            return app_.ObjectCount() > 0;
        case ID_FILE_SAVE:
            return !app_.DocumentName().empty();
        case ID_FILE_OPEN:
            return true;
    }
    return false;
}

int CTessaroDoc::SaveAioFile(bool useCurrentName, bool tellCause) {
    if (app_.ObjectCount() == 0) return 0;
    // Outside select mode nothing is saved, and no message is shown.
    if (!InSelectMode(app_.EditMode())) return 0;
    std::string path;
    if (useCurrentName) {
        if (app_.DocumentName().empty()) {
            ShowMessage(IDS_SELECT_FILE_NAME, MsgButtons::Ok, MsgIcon::Error);
            return 0;
        }
        path = app_.DocumentName();
    } else {
        // A cancelled dialog or an empty choice returns 0 without a message.
        if (!CurrentUi().ChooseDocumentFile(true, DocumentDialogDir(app_), path) || path.empty())
            return 0;
        // The directory is remembered before writing, so it is kept even when the write fails.
        RememberDocumentDir(app_, path);
    }
    return WriteDocument(path, tellCause);
}

int CTessaroDoc::WriteDocument(const std::string& path, bool tellCause) {
    // A document without its background could not be opened again.
    if (!app_.HasBackground()) {
        ShowMessage(IDS_LOAD_IMAGE, MsgButtons::Ok, MsgIcon::Warning);
        return 0;
    }
    AioContent content;
    content.backgroundPath = app_.BackgroundPath();
    content.meter = app_.AppMeter();
    content.maskedAreas = &app_.MaskedAreas();
    content.objects = &app_.Objects();
    if (!ReplaceFileContents(path, WriteAioText(content))) {
        // errno here is the value ReplaceFileContents restored. The cause is shown before the
        // general file error.
        if (tellCause) image_io::TellUnwritten(path, errno);
        ShowMessage(IDS_FILE_ERROR, MsgButtons::Ok, MsgIcon::Error);
        return 0;
    }
    // Only a successful write names the document, sets the title and marks the work saved.
    app_.SetDocumentName(path);
    CurrentUi().SetTitle(path);
    CurrentUi().SetStatusText("File saved!");
    app_.SetSaved(true);
    return 1;
}

bool CTessaroDoc::SaveModified() {
    // There is nothing to lose when the work is already saved or has no objects.
    if (app_.Saved() || app_.ObjectCount() == 0) return true;
    switch (ShowMessage(IDS_SAVE_AIO, MsgButtons::YesNoCancel, MsgIcon::Question)) {
        case MsgAnswer::Yes:
            // Under a name chosen in the save dialog, even when the document
            // has one; a save that does not happen keeps the work.
            return SaveAioFile(false) == 1;
        case MsgAnswer::No:
            return true;
        default:
            // Cancel, or any other answer, tells the caller to stop.
            return false;
    }
}

int CTessaroDoc::OpenAioFile(const std::string* path) {
    // A given path skips the select-mode check, the dialog and the save prompt.
    if (path) return Open(*path, OpenWay::kByPath);
    if (!InSelectMode(app_.EditMode())) return 0;
    std::string file;
    if (!CurrentUi().ChooseDocumentFile(false, DocumentDialogDir(app_), file) || file.empty())
        return 0;
    RememberDocumentDir(app_, file);
    if (file == app_.DocumentName()) {
        ShowError("File already open");
        return 0;
    }
    return Open(file, OpenWay::kChosen);
}

int CTessaroDoc::OpenDropped(const std::string& path) {
    // As Open: not while a bound or a vector is half drawn.
    if (!InSelectMode(app_.EditMode())) return 0;
    return Open(path, OpenWay::kDropped);
}

int CTessaroDoc::Open(const std::string& file, OpenWay way) {
    std::string text;
    switch (ReadDocumentFile(file, text)) {
        case DocumentFile::kRead:
            break;
        case DocumentFile::kCannotOpen:
            ShowMessage(IDS_FILE_ERROR, MsgButtons::Ok, MsgIcon::Error);
            return 0;
        case DocumentFile::kNoDocument:
            ShowError(file + " is not a Tessaro document");
            return 0;
    }
    // The file is read before the save prompt, so an unreadable or foreign file never prompts.
    if (way != OpenWay::kByPath && !SaveModified()) return 0;
    if (way == OpenWay::kChosen && file == app_.DocumentName()) {
        // Saved under the very name chosen: that document is the one open.
        ShowError("File already open");
        return 0;
    }
    // This is set before reading, since FindBackground and LoadPattern resolve through it, and it
    // stays set even if the open then fails.
    documentDir_ = DirName(file);

    AioReader reader(text);
    AioHeader header;
    std::string error;
    switch (reader.ReadHeader(header, error)) {
        case AIO_OK:
            break;
        case AIO_HEADER_ERROR:
            ShowMessage(IDS_HEADER_ERROR, MsgButtons::Ok, MsgIcon::Error);
            return 0;
        default:
            ShowError(error);
            return 0;
    }

    // The document chosen in the dialog takes the place of the work held.
    bool removeAll = way == OpenWay::kChosen;
    if (way == OpenWay::kDropped && app_.ObjectCount() > 0) {
        // Where loading the background asks it, but here No keeps it all:
        // nothing of the work has gone yet.
        if (ShowMessage(IDS_BOUNDS_DESTROYED, MsgButtons::YesNo, MsgIcon::Question) !=
            MsgAnswer::Yes)
            return 0;
        removeAll = true;
    }
    CImageBuffer background;
    std::string backgroundPath;
    // For a path given directly, FindBackground itself asks about replacing the work. A document
    // without a background path keeps the current background.
    if (header.backgroundPath && !FindBackground(*header.backgroundPath, way == OpenWay::kByPath,
                                                 background, backgroundPath, removeAll))
        return 0;

    // From here on the open succeeds: read into fresh state, then replace.
    const int maskedKept = removeAll ? 0 : app_.MaskedAreaCount();
    AioBody body;
    AioPatternHooks hooks;
    // Each pattern named in the body is searched for on disk and loaded into the cache, and
    // release passes a name to the cache's Release.
    hooks.acquire = [this](const std::string& written) { return LoadPattern(written); };
    hooks.release = [this](const std::string& name) { app_.Patterns().Release(name); };
    reader.ReadBody(header.objectCount, kMaxMaskedAreas - maskedKept, hooks, body);

    // The work is removed only now, after everything has been read, so any return above leaves it
    // intact.
    if (removeAll) app_.RemoveAll();
    app_.ReplaceObjects(std::move(body.objects));
    for (auto& area : body.maskedAreas) app_.AppendMaskedArea(std::move(area));
    if (body.tooManyMasked) ShowMessage(IDS_TOO_MANY_MASKED, MsgButtons::Ok, MsgIcon::Error);
    if (header.meter) app_.AppMeter() = *header.meter;
    if (!background.IsEmpty()) app_.SetBackground(std::move(background), backgroundPath);
    app_.SetDocumentName(file);
    // Fewer objects than the header announced are reported after the rest is in place.
    if (app_.ObjectCount() < header.objectCount)
        ShowMessage(IDS_OBJECTS_READ_ERROR, MsgButtons::Ok, MsgIcon::Error);
    CurrentUi().Redraw();
    CurrentUi().SetTitle(file);
    if (header.backgroundPath)
        ReportCutShort(app_.Background(), app_.BatchMode() ? app_.BackgroundPath() : "");
    return 1;
}

bool CTessaroDoc::FindBackground(const std::string& written, bool askBounds, CImageBuffer& image,
                                 std::string& loadedPath, bool& removeAll) {
    // This asks only when asked to and objects exist; otherwise removeAll keeps the caller's
    // value.
    if (askBounds && app_.ObjectCount() > 0)
        removeAll = ShowMessage(IDS_BOUNDS_DESTROYED, MsgButtons::YesNo, MsgIcon::Question) ==
                    MsgAnswer::Yes;
    const std::string base = BaseName(written);
    std::vector<std::string> candidates;
    if (app_.BatchMode()) {
        // Batch mode tries only <current dir>/models/<base name>.
        candidates.push_back(JoinPath(JoinPath(app_.CurrentDir(), "models"), base));
    } else {
        // The order is the path as written, then beside the document when it is relative, then the
        // background directory and the current directory, each with the base name.
        candidates = {written, JoinPath(app_.BackgroundDir(), base),
                      JoinPath(app_.CurrentDir(), base)};
        if (std::string beside = BesideDocument(written); !beside.empty())
            candidates.insert(candidates.begin() + 1, beside);
    }
    // A file that is there but does not load is told with its cause, the
    // last such one; "not found" only when none was there.
    std::string failure;
    bool there = false;
    auto load = [&](const std::string& path) {
        std::string why;
        if (LoadBackgroundImage(path, image, &why) == 1) {
            loadedPath = path;
            return true;
        }
        // An empty why means the file was absent, and its text is kept only until a file that
        // exists fails. For candidates that are absent, present but unloadable, then absent again,
        // the second one's text remains.
        if (!why.empty() || !there) failure = BackgroundFailureText(path, why);
        there = there || !why.empty();
        return false;
    };
    for (const std::string& candidate : candidates) {
        if (load(candidate)) return true;
    }
    if (!app_.BatchMode() && ShowMessage(IDS_BACKGROUND_NOT_FOUND, MsgButtons::YesNo,
                                         MsgIcon::Question) == MsgAnswer::Yes) {
        std::string chosen;
        // A chosen file goes through the same load, so its failure can replace the message.
        if (app_.ChooseImageFile(chosen, kChooseBackground) && !chosen.empty() && load(chosen))
            return true;
    }
    // Batch mode shows the last failure without offering a choice.
    CurrentUi().MessageText(failure, MsgButtons::Ok, MsgIcon::Error);
    return false;
}

std::string CTessaroDoc::LoadPattern(const std::string& written) {
    const std::string base = BaseName(written);
    // The first candidate that is a regular file and that the cache loads wins. The
    // beside-document path is added outside batch mode only.
    std::vector<std::string> candidates = {written,
                                           JoinPath(JoinPath(app_.CurrentDir(), "pattern"), base),
                                           JoinPath(app_.PatternDir(), base)};
    if (std::string beside = BesideDocument(written); !app_.BatchMode() && !beside.empty())
        candidates.insert(candidates.begin() + 1, beside);
    for (const std::string& candidate : candidates) {
        if (IsRegularFile(candidate) && app_.Patterns().Load(candidate, -1)) return candidate;
    }
    // The result is empty when no candidate loads.
    return {};
}

std::string CTessaroDoc::BesideDocument(const std::string& written) const {
    // Empty names, and absolute paths with either slash, get no beside-document candidate.
    if (written.empty() || written[0] == '/' || written[0] == '\\') return {};
    std::string relative = written;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    // Backslashes become slashes. Without a document directory the relative path itself is
    // returned.
    return documentDir_.empty() ? relative : JoinPath(documentDir_, relative);
}

}  // namespace tessaro

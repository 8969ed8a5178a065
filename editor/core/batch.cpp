/*
 * Runs a batch script and saves the result without a user. Each line is key=value, read in order.
 * _MODEL opens a document, _BBOX sets the output box and ends the reading, and any other key names
 * a group whose objects get the pattern file named by the value and are then applied with
 * OnApplyGroup. The image is then saved scaled into the box, and the outcome becomes a BatchResult
 * that BatchExitStatus turns into a process status. BatchUi stands in for the dialogs: messages go
 * to stderr with the answer SafeAnswer gives, and status lines go to stdout.
 */
#include "editor/core/batch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "editor/core/apply.h"
#include "editor/core/background.h"
#include "editor/core/document.h"
#include "editor/core/image_io.h"
#include "editor/core/map_modes.h"
#include "editor/core/paths.h"
#include "editor/core/strings.h"
#include "imagefmt/oxa.h"

namespace tessaro {
namespace {

const char* AnswerName(MsgAnswer a) {
    switch (a) {
        case MsgAnswer::Ok:
            return "Ok";
        case MsgAnswer::Cancel:
            return "Cancel";
        case MsgAnswer::Yes:
            return "Yes";
        // Any answer other than the three named prints as No.
        default:
            return "No";
    }
}

// Leading decimal digits (after blanks and a sign), saturating; 0 for none.
int ParseNumber(const std::string& s, size_t from, size_t to) {
    // Reads s from index from up to, not including, to. " -42x" gives -42, "abc" gives 0 and
    // "99999999999" stops at INT_MAX, so a negative value bottoms out at -INT_MAX.
    size_t i = from;
    while (i < to && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < to && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int64_t v = 0;
    for (; i < to && s[i] >= '0' && s[i] <= '9'; ++i)
        v = std::min<int64_t>(v * 10 + (s[i] - '0'), INT_MAX);
    return static_cast<int>(negative ? -v : v);
}

std::string ForwardSlashes(std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

std::string WorkingDirectory() {
    std::vector<char> buf(4096);
    // The buffer doubles while getcwd reports ERANGE: 4096, 8192 and so on up to 2 MiB, the first
    // size above 1 MiB. After that, or on any other error, the working directory is taken as ".".
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE || buf.size() > (1u << 20)) return ".";
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}

void Complain(const std::string& text) {
    CurrentUi().MessageText(text, MsgButtons::Ok, MsgIcon::Error);
}

}  // namespace

void ParseBox(const std::string& value, int& width, int& height) {
    // The first x, X or comma splits width from height: "800x600" gives 800 and 600. "800" alone
    // gives height 0, which SaveBatchImage later refuses as an empty box.
    const size_t sep = value.find_first_of("xX,");
    width = ParseNumber(value, 0, sep == std::string::npos ? value.size() : sep);
    height = sep == std::string::npos ? 0 : ParseNumber(value, sep + 1, value.size());
}

bool BoxedSize(int w, int h, int boxWidth, int boxHeight, int& outW, int& outH) {
    if (boxWidth < 1 || boxHeight < 1 || w < 1 || h < 1) return false;
    // One scale fits the larger ratio into the box, keeping the aspect. 4000x3000 into 800x800 has
    // s = 5 and gives 800x600; 400x300 into the same box has s = 0.5 and is enlarged to 800x600.
    // Truncated sides stay at least 1.
    const double s =
        std::max(static_cast<double>(w) / boxWidth, static_cast<double>(h) / boxHeight);
    outW = static_cast<int>(std::clamp(std::trunc(w / s), 1.0, static_cast<double>(INT_MAX)));
    outH = static_cast<int>(std::clamp(std::trunc(h / s), 1.0, static_cast<double>(INT_MAX)));
    return true;
}

bool SaveBatchImage(CTessaroApp& app) {
    if (app.BoxWidth() < 1 || app.BoxHeight() < 1) {
        Complain("No image saved: the box is empty");
        return false;
    }
    if (!app.HasBackground()) {
        Complain("No image saved: no background image is loaded");
        return false;
    }
    const CImageBuffer& bg = app.Background();
    int w = 0, h = 0;
    // The scaled size is checked against a quarter of the pixel-byte limit, since each pixel takes
    // four bytes.
    BoxedSize(bg.Width(), bg.Height(), app.BoxWidth(), app.BoxHeight(), w, h);
    // Both sides are below 2^31: their product fits in 64 bits.
    if (int64_t{w} * h > CImageBuffer::kMaxPixelBytes / 4) {
        Complain("No image saved: the box " + std::to_string(app.BoxWidth()) + "x" +
                 std::to_string(app.BoxHeight()) + " makes an image of " + std::to_string(w) +
                 " x " + std::to_string(h) + " pixels, more than can be saved");
        return false;
    }
    // errno is cleared so that the value read after a failed Save comes from the save.
    errno = 0;
    if (!bg.Save(app.BatchOutput(), w, h)) {
        const int error = errno;
        // The failure is told twice: first the general file error message, then the output path
        // with the host's cause.
        ShowMessage(IDS_FILE_OPEN_ERROR);
        Complain("Cannot write " + app.BatchOutput() + ": " + image_io::HostFailure(error, true));
        return false;
    }
    return true;
}

int BatchExitStatus(BatchResult result) {
    switch (result) {
        // Saved gives 0, SavedPartly 3 and any other result 1.
        case BatchResult::Saved:
            return 0;
        case BatchResult::SavedPartly:
            return 3;
        default:
            return 1;
    }
}

BatchResult RunBatch(CTessaroApp& app, const std::string& scriptPath) {
    app.SetBatchMode(true);
    // The working directory is taken before the script runs, because the pattern paths below are
    // built from it.
    app.SetCurrentDir(WorkingDirectory());
    // A directory opens as an empty stream: say what it is rather than run nothing.
    struct stat st;
    std::ifstream script;
    // stat is checked before opening. A directory would open as an empty stream and run nothing,
    // so errno is set to EISDIR to name the cause.
    if (stat(scriptPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        errno = EISDIR;
    else
        script.open(scriptPath, std::ios::binary);
    if (!script.is_open()) {
        Complain("Cannot open the batch script " + scriptPath + ": " + std::strerror(errno));
        return BatchResult::NoScript;
    }
    bool everyGroupMapped = true;
    std::string line;
    while (std::getline(script, line)) {
        // A trailing carriage return is dropped, so scripts with CRLF line ends read the same. A
        // line without "=" is a key with an empty value, and any group key with an empty value is
        // ignored.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t eq = line.find('=');
        const std::string key = line.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
        if (key == "_MODEL") {
            const std::string path = ForwardSlashes(value);
            // An empty value fails below as an unreadable document; a path that is not a readable
            // file fails here with its cause.
            const std::string notAFile = path.empty() ? "" : NotAFileToRead(path);
            if (!notAFile.empty()) {
                Complain("Cannot read the document " + value + ": " + notAFile);
                return BatchResult::ModelFailed;
            }
            // The background serial shows whether opening the document took a new background; only
            // then is a cut-short picture reported.
            const uint64_t backgroundBefore = app.BackgroundSerial();
            if (path.empty() || CTessaroDoc(app).OpenAioFile(&path) != 1) {
                Complain("Cannot read the document " + value);
                return BatchResult::ModelFailed;
            }
            // A picture with grey rows is a shortfall of the run, not only a status.
            if (app.BackgroundSerial() != backgroundBefore) {
                const std::string cut = CutShortText(app.Background(), app.BackgroundPath());
                if (!cut.empty()) Complain(cut);
            }
        } else if (key == "_BBOX") {
            int w, h;
            ParseBox(value, w, h);
            app.SetBox(w, h);
            // Reading stops at _BBOX, so later lines of the script are not run.
            break;
        } else if (!value.empty()) {
            // Pattern paths are relative to the working directory, with backslashes turned to
            // slashes.
            const std::string pattern = app.CurrentDir() + "/" + ForwardSlashes(value);
            bool loaded = true, anyObject = false;
            for (int i = 0; i < app.ObjectCount(); ++i) {
                CMapObject* o = app.Object(i);
                if (!o || !SameGroup(o->group, key)) continue;
                anyObject = true;
                // Each object of the group releases its old pattern before the new one loads. A
                // load that does not return 1 leaves the object with no pattern.
                app.Patterns().Release(o->patternFile);
                o->patternFile = app.Patterns().Load(pattern, -1) == 1 ? pattern : std::string();
                // Only the flat colour of "COLOR" maps without a pattern.
                if (o->patternFile.empty() && o->mode != MAP_COLOR) loaded = false;
            }
            // A mistyped group name maps nothing: that must not read as success.
            if (!anyObject) {
                Complain("No object is in the group " + key);
                everyGroupMapped = false;
                continue;
            }
            // A group whose pattern did not load is still applied: flat-colour objects map, the
            // rest are skipped, and the run is marked partial.
            if (!loaded) {
                Complain("Group " + key + " is not mapped: the pattern " + value + " did not load");
                everyGroupMapped = false;
            }
            app.SetBatchGroup(key);
            // A restore failure stops the run before the image is saved.
            if (!OnApplyGroup(app, key)) return BatchResult::Stopped;
        }
    }
    if (!SaveBatchImage(app)) return BatchResult::NotSaved;
    return everyGroupMapped ? BatchResult::Saved : BatchResult::SavedPartly;
}

MsgAnswer BatchUi::Message(int id, MsgButtons buttons, MsgIcon icon) {
    return MessageText(std::string(LoadString(id)), buttons, icon);
}

MsgAnswer BatchUi::MessageText(const std::string& text, MsgButtons buttons, MsgIcon) {
    // No one can answer, so the reply is whatever SafeAnswer picks for these buttons, and the icon
    // is ignored. Newlines are flattened so that each message is one line of stderr.
    const MsgAnswer a = SafeAnswer(buttons);
    std::string flat = text;
    std::replace(flat.begin(), flat.end(), '\n', ' ');
    if (buttons == MsgButtons::Ok)
        std::fprintf(stderr, "tessaro: %s\n", flat.c_str());
    else
        std::fprintf(stderr, "tessaro: %s (answered %s)\n", flat.c_str(), AnswerName(a));
    return a;
}

void BatchUi::SetStatusText(const std::string& text) {
    // Flushed at once so that each status line shows up as soon as it is set.
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

}  // namespace tessaro

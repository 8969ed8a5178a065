// The image file dialogs ("oxadlg"): open and save dialogs for image files.
//
// The calls keep their classic shape, with two changes for this platform: every
// name buffer travels with its size, and the directory the dialog starts in and
// the one the user browsed to pass through `directory` (the process's current
// directory is never changed). Behind the calls sits a backend: the GUI installs
// one that shows real dialogs; without it the headless backend answers, which
// never opens a window and plays back answers queued by tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// One entry of a filter table; a table ends with an entry whose name is null.
struct OXA_FileFilter {
    const char* name;
    const char* pattern;
};

// Size of the open dialog's state block, which the caller keeps between calls.
constexpr size_t OXA_DIALOG_STATE_SIZE = 44;

void OXA_SetOwnerWindow(void* window);

// Non-zero when the user chose a file: `name` (nameSize bytes) then holds its
// path, zero-terminated. 0 when cancelled, or when the path would not fit: the
// buffer is then empty. `directory` (directorySize bytes) holds the starting
// directory on entry and the directory browsed to on return.
int OXA_OpenFileDialog(const char* caption, char* name, size_t nameSize, uint8_t* state,
                       const OXA_FileFilter* filters, char* directory, size_t directorySize);

// On entry `name` holds a proposed name. first and second are filled by the
// dialog; flags is 0. filters may be null.
int OXA_SaveFileDialog(const char* caption, char* name, size_t nameSize, int* first, int* second,
                       int flags, const OXA_FileFilter* filters, char* directory,
                       size_t directorySize);

namespace oxadlg {

// What a dialog call asks of a backend.
struct Request {
    bool save = false;
    std::string caption;
    std::string proposedName;  // save dialogs
    std::string directory;     // where the dialog starts
    std::vector<std::pair<std::string, std::string>> filters;
};

// What the user did: a chosen path (empty = cancelled) and the directory browsed to.
struct Answer {
    std::string path;
    std::string directory;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual void SetOwnerWindow(void* window) = 0;
    // state: the open dialog's 44-byte block (null for save dialogs).
    virtual Answer Ask(const Request& request, uint8_t* state) = 0;
};

// Installs `backend` (not owned); nullptr restores the headless one.
void SetBackend(Backend* backend);

// The backend for tests and batch runs: never opens a window. Each call takes
// the next queued answer; with none queued it cancels. Every request is kept.
class Headless : public Backend {
public:
    void SetOwnerWindow(void* window) override { owner = window; }
    Answer Ask(const Request& request, uint8_t* state) override;

    // Queue a chosen path (its directory is taken as the one browsed to).
    void Choose(const std::string& path) { answers.push_back({path, {}}); }
    void Cancel() { answers.push_back({}); }

    std::deque<Answer> answers;
    std::vector<Request> requests;
    void* owner = nullptr;
};

}  // namespace oxadlg

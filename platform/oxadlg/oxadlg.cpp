/*
 * Implements the C dialog calls on top of a replaceable backend. OXA_OpenFileDialog and
 * OXA_SaveFileDialog build a Request, and Run adds the starting directory and the null-terminated
 * filter table to it. Run then asks the installed backend and copies the answer back into the
 * caller's sized buffers. Until SetBackend installs another backend, the headless one answers from
 * its queue.
 */
#include "platform/oxadlg/oxadlg.h"

#include <cstring>

namespace oxadlg {
namespace {

Headless g_headless;
// Never null: SetBackend puts &g_headless in place of nullptr, so calls go through it without a
// check.
Backend* g_backend = &g_headless;

// "/images/room.tga" gives "/images", "/room.tga" gives "/", and a bare "room.tga" gives an empty
// string.
std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string Text(const char* buffer, size_t size) {
    if (!buffer || size == 0) return {};
    // strnlen stops at size, so a buffer without a terminator is not read past its end.
    return std::string(buffer, strnlen(buffer, size));
}

// Copies `text` with its terminator when it fits; else leaves the buffer empty.
bool Put(const std::string& text, char* buffer, size_t size) {
    if (!buffer || size == 0) return false;
    if (text.size() >= size) {
        buffer[0] = '\0';
        return false;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

int Run(Request request, char* name, size_t nameSize, uint8_t* state, const OXA_FileFilter* filters,
        char* directory, size_t directorySize) {
    request.directory = Text(directory, directorySize);
    for (const OXA_FileFilter* f = filters; f && f->name; ++f)
        request.filters.emplace_back(f->name, f->pattern ? f->pattern : "");
    const Answer answer = g_backend->Ask(request, state);
    // The directory is copied only when it fits with its terminator. Otherwise the caller's
    // starting directory is kept instead of being emptied by Put.
    if (!answer.directory.empty() && answer.directory.size() < directorySize)
        Put(answer.directory, directory, directorySize);
    // A path cut to fit would name another file: it counts as cancelled.
    if (answer.path.empty() || !Put(answer.path, name, nameSize)) {
        if (name && nameSize) name[0] = '\0';
        return 0;
    }
    return 1;
}

}  // namespace

void SetBackend(Backend* backend) {
    g_backend = backend ? backend : &g_headless;
}

Answer Headless::Ask(const Request& request, uint8_t*) {
    requests.push_back(request);
    if (answers.empty()) return {};
    Answer a = answers.front();
    answers.pop_front();
    // A cancel answers the request's own directory, so Run leaves the caller's buffer unchanged.
    // Choose("/images/room.tga") answers "/images".
    if (a.directory.empty()) a.directory = a.path.empty() ? request.directory : DirectoryOf(a.path);
    return a;
}

}  // namespace oxadlg

void OXA_SetOwnerWindow(void* window) {
    oxadlg::g_backend->SetOwnerWindow(window);
}

int OXA_OpenFileDialog(const char* caption, char* name, size_t nameSize, uint8_t* state,
                       const OXA_FileFilter* filters, char* directory, size_t directorySize) {
    oxadlg::Request request;
    request.caption = caption ? caption : "";
    if (name && nameSize) name[0] = '\0';
    return oxadlg::Run(std::move(request), name, nameSize, state, filters, directory,
                       directorySize);
}

int OXA_SaveFileDialog(const char* caption, char* name, size_t nameSize, int* first, int* second,
                       int, const OXA_FileFilter* filters, char* directory, size_t directorySize) {
    oxadlg::Request request;
    request.save = true;
    request.caption = caption ? caption : "";
    // The proposed name is read before Run overwrites the same buffer. State is passed as null, so
    // a save dialog remembers no filter.
    request.proposedName = oxadlg::Text(name, nameSize);
    if (first) *first = 0;
    if (second) *second = 0;
    return oxadlg::Run(std::move(request), name, nameSize, nullptr, filters, directory,
                       directorySize);
}

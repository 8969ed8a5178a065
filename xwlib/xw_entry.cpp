// Program entry and command-line splitting.
#include "xwlib/xw_entry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kProgramName[] = "xwapp";

// Lives for the whole process: the arguments point into it.
char g_command_line[XW_COMMAND_LINE_SIZE];
// Both entry points fill this one vector, so XwMain always receives pointers into static storage.
char* g_argv[XW_MAX_ARGS];

}  // namespace

int XwSplitCommandLine(const char* command_line, char* buffer, size_t buffer_size, char** argv,
                       int slots) {
    // Two slots is the least usable vector: the program name and the closing null pointer.
    if (!buffer || buffer_size == 0 || !argv || slots < 2) return 0;
    const int formatted =
        snprintf(buffer, buffer_size, "%s %s", kProgramName, command_line ? command_line : "");
    // snprintf reports the untruncated length, so clamping to buffer_size - 1 keeps n inside a cut
    // line; a negative result yields just "xwapp".
    const size_t n = formatted < 0 ? 0 : std::min(static_cast<size_t>(formatted), buffer_size - 1);
    int count = 0;
    argv[count++] = buffer;
    char delimiter = ' ';
    size_t i = 0;
    while (i < n) {
        while (i < n && buffer[i] != delimiter) ++i;
        buffer[i] = '\0';  // i <= n, and buffer[n] is the terminating zero
        ++i;
        while (i < n && buffer[i] == ' ') ++i;
        // An opening quote makes the next word end at a quote, not a blank; for example, xwapp a
        // "b c" d gives "xwapp", "a", "b c", "d".
        if (i < n && buffer[i] == '"') {
            delimiter = '"';
            ++i;
        } else {
            delimiter = ' ';
        }
        // The last slot stays free for the null pointer; extra words are still cut but not stored.
        if (i < n && count < slots - 1) argv[count++] = buffer + i;
    }
    argv[count] = nullptr;
    return count;
}

int XwArgsFromProcess(int process_argc, char** process_argv, char** argv, int slots) {
    if (!argv || slots < 2) return 0;
    // Static, so argv[0] stays valid after return.
    static char name[] = "xwapp";
    int count = 0;
    argv[count++] = name;
    for (int i = 1; i < process_argc && process_argv && count < slots - 1; ++i)
        argv[count++] = process_argv[i];
    argv[count] = nullptr;
    return count;
}

void WinMain(void* instance, void* /*previous*/, const char* command_line, int /*show*/) {
    XwInstance = instance;
    const int argc = XwSplitCommandLine(command_line, g_command_line, sizeof g_command_line, g_argv,
                                        XW_MAX_ARGS);
    // Files are binary on this platform already: no translation mode to set.
    exit(XwMain(argc, g_argv));
}

void XwStart(int process_argc, char** process_argv) {
    const int argc = XwArgsFromProcess(process_argc, process_argv, g_argv, XW_MAX_ARGS);
    exit(XwMain(argc, g_argv));
}

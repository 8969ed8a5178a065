// XwLib program entry: the toolkit owns the process entry and calls the
// program's XwMain with an argument vector whose first entry is "xwapp".
#pragma once

#include <cstddef>

// Supplied by the program: argv[0] is "xwapp", argv[argc] is nullptr; the
// result becomes the process's exit status.
int XwMain(int argc, char** argv);

// The module handle of the running program, kept for the toolkit.
extern void* XwInstance;

// Slots of the argument vector: "xwapp", at most 28 words, the null pointer.
constexpr int XW_MAX_ARGS = 30;
// Bytes of the command-line buffer: "xwapp ", the line and a zero byte.
constexpr size_t XW_COMMAND_LINE_SIZE = 400;

// Splits "xwapp " + command_line in place in `buffer` into `argv`: words are
// separated by blanks (0x20 only); a word that begins with a double quote runs
// to the next double quote or the end of the line, without its quotes. There
// is no escape character. A line that does not fit is cut at the buffer's end;
// words beyond the vector's slots are left out. Returns the count; argv[count]
// is nullptr.
int XwSplitCommandLine(const char* command_line, char* buffer, size_t buffer_size, char** argv,
                       int slots);

// The vector for XwMain from the process's own: "xwapp" in place of the
// program's path, the other words as they are (at most 28).
int XwArgsFromProcess(int process_argc, char** process_argv, char** argv, int slots);

// The entry proper: keeps the instance handle, makes the vector from a whole
// command line and ends the process with XwMain's result.
[[noreturn]] void WinMain(void* instance, void* previous, const char* command_line, int show);
// The same for the vector the system handed to the process.
[[noreturn]] void XwStart(int process_argc, char** process_argv);

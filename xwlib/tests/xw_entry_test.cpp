#include "xwlib/xw_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_seen;

std::vector<std::string> Split(const char* line, size_t buffer_size = XW_COMMAND_LINE_SIZE,
                               int slots = XW_MAX_ARGS) {
    std::vector<char> buffer(buffer_size);
    std::vector<char*> argv(static_cast<size_t>(slots), nullptr);
    const int argc = XwSplitCommandLine(line, buffer.data(), buffer.size(), argv.data(), slots);
    EXPECT_EQ(argv[static_cast<size_t>(argc)], nullptr);
    return {argv.begin(), argv.begin() + argc};
}

using Words = std::vector<std::string>;

struct SplitCase {
    const char* line;
    Words words;  // without "xwapp"
};

TEST(XwSplitCommandLine, Table) {
    const SplitCase cases[] = {
        {"", {}},
        {nullptr, {}},
        {"-s", {"-s"}},
        {"a  b   c", {"a", "b", "c"}},
        {"a\tb", {"a\tb"}},  // a tab separates nothing
        {"\"two words\" x", {"two words", "x"}},
        {"\"runs to the end", {"runs to the end"}},
        {"ab\"cd ef", {"ab\"cd", "ef"}},  // a quote inside a word is an ordinary character
        {"\"ab\"c", {"ab", "c"}},         // a new word begins right after the closing quote
        {"\"\"", {""}},
        {"a ", {"a"}},
        {"a \"", {"a"}},
        {"C:\\dir\\file \\\"x", {"C:\\dir\\file", "\\\"x"}},
        {"  lead", {"lead"}},
    };
    for (const auto& c : cases) {
        Words expected{"xwapp"};
        expected.insert(expected.end(), c.words.begin(), c.words.end());
        EXPECT_EQ(Split(c.line), expected) << (c.line ? c.line : "(null)");
    }
}

TEST(XwSplitCommandLine, LimitsOfBufferAndVector) {
    // 40 words: "xwapp" and the first 28 fit the vector.
    std::string line;
    for (int i = 0; i < 40; ++i) line += std::to_string(i) + " ";
    const Words words = Split(line.c_str());
    ASSERT_EQ(words.size(), 29u);
    EXPECT_EQ(words.back(), "27");

    // A line beyond the buffer is cut at its end.
    const std::string long_word(500, 'w');
    const Words cut = Split(("x " + long_word).c_str());
    ASSERT_EQ(cut.size(), 3u);
    EXPECT_EQ(cut[2].size(), XW_COMMAND_LINE_SIZE - 1 - 8);
}

TEST(XwArgsFromProcess, ReplacesTheProgramPathAndKeepsWords) {
    char path[] = "/usr/bin/corvend", a[] = "-c", b[] = "with blank";
    char* process_argv[] = {path, a, b, nullptr};
    char* argv[XW_MAX_ARGS];
    ASSERT_EQ(XwArgsFromProcess(3, process_argv, argv, XW_MAX_ARGS), 3);
    EXPECT_STREQ(argv[0], "xwapp");
    EXPECT_STREQ(argv[1], "-c");
    EXPECT_STREQ(argv[2], "with blank");
    EXPECT_EQ(argv[3], nullptr);
}

TEST(XwEntryDeathTest, WinMainEndsWithMainsResult) {
    EXPECT_EXIT(WinMain(nullptr, nullptr, "one \"two three\"", 0), testing::ExitedWithCode(3), "");
    char path[] = "prog", a[] = "x";
    char* process_argv[] = {path, a, nullptr};
    EXPECT_EXIT(XwStart(2, process_argv), testing::ExitedWithCode(2), "");
}

}  // namespace

// The program's entry for these tests: the count becomes the exit status.
int XwMain(int argc, char** argv) {
    g_seen.assign(argv, argv + argc);
    return argc;
}

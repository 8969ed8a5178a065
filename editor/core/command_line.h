// What the editor's command line asks for at start-up.
#pragma once

#include <string>
#include <vector>

namespace tessaro {

// Output image of a batch run when the command line names none.
inline constexpr const char* kDefaultBatchOutput = "tessaro.jpg";

struct StartAction {
    enum Kind { kNone, kBatch, kOpen };
    Kind kind = kNone;
    std::string script;    // kBatch
    std::string output;    // kBatch
    std::string document;  // kOpen
    bool operator==(const StartAction&) const = default;
};

// `words` are the arguments after the program name. Only when some word is not
// a switch (does not begin with '-') is anything done: "-b script [output]"
// runs a batch script; otherwise the second word, or the only one, is opened.
StartAction DecideCommandLine(const std::vector<std::string>& words);

}  // namespace tessaro

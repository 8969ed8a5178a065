// Named directories and dynamic-library loading.
#include <dlfcn.h>
#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>

#include "platform/registry/registry.h"
#include "support/sys.h"

namespace {

struct NamedDir {
    std::string name;
    std::string value;
};

constexpr size_t kMaxName = 59;
constexpr size_t kMaxValue = 199;
constexpr size_t kMaxRegistryValue = 79;
// The table has 20 slots; the file may fill at most 16 of them so that the three
// built-in names always find a place.
constexpr size_t kMaxFilePairs = 16;

std::mutex g_lock;
bool g_filled = false;
// A deque keeps every stored value at its address, so the pointers handed out
// stay valid until the process ends.
std::deque<NamedDir>& Table() {
    static auto* table = new std::deque<NamedDir>;
    return *table;
}

bool EqualNoCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && b[i] == 0;
}

bool ReadToken(FILE* f, std::string& token) {
    token.clear();
    int c;
    while ((c = std::fgetc(f)) != EOF && std::isspace(c)) {
    }
    while (c != EOF && !std::isspace(c)) {
        token += static_cast<char>(c);
        c = std::fgetc(f);
    }
    return !token.empty();
}

// Whitespace-separated pairs of name and value, read until a pair is incomplete.
// A pair whose name or value is longer than its field is skipped.
void ReadKexFile() {
    FILE* f = std::fopen(kex::registry::KexFilePath().c_str(), "r");
    if (!f) return;
    std::string name, value;
    size_t stored = 0;
    while (ReadToken(f, name) && ReadToken(f, value)) {
        if (name.size() > kMaxName || value.size() > kMaxValue) continue;
        if (stored++ < kMaxFilePairs) Table().push_back({name, value});
    }
    std::fclose(f);
}

std::string HomeDir() {
    if (const char* v = std::getenv("USERPROFILE"); v && *v) return v;
    if (const char* v = std::getenv("HOME"); v && *v) return v;
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

std::string DocumentsDir() {
    auto v = kex::registry::GetString(
        kex::registry::Scope::User,
        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Personal");
    if (v && v->size() <= kMaxRegistryValue) return *v;
    return "/";
}

std::string UserName() {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) return pw->pw_name;
    if (const char* v = std::getenv("USER"); v && *v) return v;
    return "";
}

void Fill() {
    ReadKexFile();
    Table().push_back({"HOME", HomeDir()});
    Table().push_back({"DOCUMENTS", DocumentsDir()});
    Table().push_back({"USER", UserName()});
    g_filled = true;
}

}  // namespace

const char* Sys_GetNamedDir(const char* name) {
    if (!name) return nullptr;
    std::lock_guard lock(g_lock);
    if (!g_filled) Fill();
    for (const NamedDir& d : Table())
        if (EqualNoCase(d.name, name)) return d.value.c_str();
    // A miss is not remembered: the next call asks the registry again.
    auto v = kex::registry::GetString(kex::registry::Scope::Machine, "Software\\KEX", name);
    if (!v || v->size() > kMaxRegistryValue) return nullptr;
    return Table().emplace_back(NamedDir{name, *v}).value.c_str();
}

void* Sys_LoadLibrary(const char* path, int) {
    return path ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
}

void* Sys_GetSymbol(void* module, const char* name) {
    return module && name ? dlsym(module, name) : nullptr;
}

int Sys_FreeLibrary(void* module) {
    return module && dlclose(module) == 0 ? 1 : 0;
}

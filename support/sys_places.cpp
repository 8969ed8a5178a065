// The places list: documents, desktop and network mounts.
#include "support/sys_places.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/sys.h"
#include "support/sys_places_files.h"

namespace {

std::string g_mtab = "/etc/mtab";
std::string g_rfstab = "/etc/rfstab";
// Sys_GetPlaces rebuilds this table in place on each call, so every call returns the same pointer
// and overwrites the earlier contents.
Sys_Place g_places[SYS_MAX_PLACES];

// Copies a text into a field; false when it does not fit, so that no place
// points at a cut path.
template <size_t N>
bool Fits(char (&field)[N], const std::string& text) {
    if (text.size() >= N) return false;
    std::memcpy(field, text.c_str(), text.size() + 1);
    return true;
}

template <size_t N>
void CutTo(char (&field)[N], const std::string& text) {
    // snprintf cuts the text to N-1 characters and always ends it with a zero.
    std::snprintf(field, N, "%s", text.c_str());
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The mount table writes blanks and the like as octal escapes ("\040").
std::string Unescape(const std::string& word) {
    std::string out;
    for (size_t i = 0; i < word.size(); ++i) {
        // Needs three digits after the backslash, so "\040" becomes a blank. A backslash closer to
        // the end is kept as it is.
        if (word[i] == '\\' && i + 3 < word.size() &&
            std::isdigit(static_cast<unsigned char>(word[i + 1])) &&
            std::isdigit(static_cast<unsigned char>(word[i + 2])) &&
            std::isdigit(static_cast<unsigned char>(word[i + 3]))) {
            out += static_cast<char>(std::strtol(word.substr(i + 1, 3).c_str(), nullptr, 8));
            i += 3;
        } else {
            out += word[i];
        }
    }
    return out;
}

class Table {
public:
    int count = 0;

    bool Full() const { return count >= SYS_MAX_PLACES; }

    // Adds an entry unless its path does not fit; labels and servers are cut.
    bool Add(const std::string& label, const std::string& path, const std::string& server = "") {
        // Once the table is full, every Add fails. A failed Add leaves count unchanged, although
        // the slot has already been cleared.
        if (Full()) return false;
        Sys_Place& p = g_places[count];
        // Clearing first leaves no bytes of an earlier entry behind.
        p = Sys_Place{};
        if (!Fits(p.path, path)) return false;
        CutTo(p.label, label);
        CutTo(p.server, server);
        ++count;
        return true;
    }
};

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

void AddNetworkMounts(Table& table) {
    std::ifstream in(g_mtab);
    // Only the mounts added here are sorted, so LOCAL and DESKTOP stay ahead of them.
    const int first = table.count;
    for (std::string line; std::getline(in, line) && !table.Full();) {
        const std::vector<std::string> w = Words(line);
        // The fields are device, mount point and type; only nfs and smbfs mounts are kept.
        if (w.size() < 3 || (w[2] != "nfs" && w[2] != "smbfs")) continue;
        const std::string device = Unescape(w[0]), mount = Unescape(w[1]);
        const size_t colon = device.find(':');
        // Example: device "srv:/export" mounted on "/mnt/share" gives server "srv" and label
        // "MNT/SHARE:".
        const std::string server = colon == std::string::npos ? "" : device.substr(0, colon);
        std::string label = mount.empty() ? "" : mount.substr(1);
        for (char& c : label) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        table.Add(label + ":", mount, server);
    }
    std::qsort(g_places + first, static_cast<size_t>(table.count - first), sizeof(Sys_Place),
               Sys_ComparePlaces);
}

void AddRemoteTable(Table& table) {
    std::ifstream in(g_rfstab);
    for (std::string line; std::getline(in, line) && !table.Full();) {
        // Strips the carriage return that CRLF line ends leave behind.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '#') continue;
        const std::vector<std::string> w = Words(line);
        // A single word is both label and path; two words are label then path. Lines with more
        // words are ignored.
        if (w.size() == 1 || w.size() == 2) table.Add(w[0], w.back());
    }
}

}  // namespace

namespace kex::places {

void SetMountTables(const char* mtab, const char* rfstab) {
    g_mtab = mtab ? mtab : "/etc/mtab";
    g_rfstab = rfstab ? rfstab : "/etc/rfstab";
}

}  // namespace kex::places

int Sys_ComparePlaces(const void* a, const void* b) {
    return std::strcmp(static_cast<const Sys_Place*>(a)->label,
                       static_cast<const Sys_Place*>(b)->label);
}

Sys_Place* Sys_GetPlaces(int* count) {
    Table table;
    // LOCAL comes first, then DESKTOP when HOME/Desktop exists, then the sorted mounts, then the
    // remote-table entries in file order.
    if (const char* documents = Sys_GetNamedDir("DOCUMENTS")) table.Add("LOCAL", documents);
    if (const char* home = Sys_GetNamedDir("HOME")) {
        const std::string desktop = std::string(home) + "/Desktop";
        if (IsDirectory(desktop)) table.Add("DESKTOP", desktop);
    }
    // Drive letters have no counterpart here: volumes appear as mounts.
    AddNetworkMounts(table);
    AddRemoteTable(table);
    for (int i = 0; i < table.count; ++i) {
        // Example: the fourth place gets 3 << 2 = 12. With at most 50 places the index fits bits
        // 2-7.
        g_places[i].flags = static_cast<uint32_t>(i) << 2;
        // Covers the whole field, past the zero too, so remote-table paths written with '\' come
        // out with '/'.
        std::replace(std::begin(g_places[i].path), std::end(g_places[i].path), '\\', '/');
    }
    if (count) *count = table.count;
    return g_places;
}

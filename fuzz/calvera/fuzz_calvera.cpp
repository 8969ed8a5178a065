// The container reader on arbitrary bytes: open, every object, rows and blocks.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "plugins/calvera/ctn.h"

namespace {

// One in-memory file is made on the first call and reused for every input; if making it fails,
// every input is skipped.
int Memfd() {
    static const int fd = memfd_create("calvera", 0);
    return fd;
}

// Each tag's object is fetched and then freed with the count the fetch returned.
void ReadEverything(Ctn_File* f) {
    for (int tag : {0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 20, 21, 23, 24, 25}) {
        void* o = nullptr;
        const int64_t n = Ctn_GetObject(f, tag, &o);
        Ctn_FreeObject(&o, tag, n);
    }
    std::vector<uint8_t> into(4096);
    for (int tag : {2, 8, 24}) Ctn_ReadObjectInto(f, tag, into.data(), into.size());
    void* s = nullptr;
    // Rows are read only when the summary comes back with a count of one.
    if (Ctn_GetObject(f, CTN_TAG_RESOLUTION, &s) == 1) {
        const auto* sum = static_cast<Ctn_Summary*>(s);
        // The width bound keeps the row buffers at most 1 << 20 entries.
        if (sum->width > 0 && sum->width <= (1 << 20)) {
            std::vector<int32_t> row(size_t(sum->width));
            std::vector<int16_t> row16(size_t(sum->width));
            // At most 64 rows, taken from the top with the 32-bit reader and from the bottom with
            // the 16-bit one.
            for (int y = 0; y < sum->height && y < 64; ++y) {
                Ctn_ReadRow(f, y, row.data());
                Ctn_ReadRow16(f, sum->height - 1 - y, row16.data());
            }
        }
    }
    Ctn_FreeObject(&s, CTN_TAG_RESOLUTION, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = Memfd();
    // Truncating first leaves no bytes of a longer earlier input behind; a short write skips this
    // input.
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size)) return 0;
    // The /proc path lets Ctn_Open open the in-memory file by name.
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (Ctn_File* f = Ctn_Open(path.c_str(), "r")) {
        ReadEverything(f);
        Ctn_Close(f);
    }
    // Sequential blocks, as a copy reads them.
    if (Ctn_File* f = Ctn_Open(path.c_str(), "r")) {
        uint8_t block[3 * 1024];
        // Up to 16 blocks, stopping at the first call that returns zero or less.
        for (int i = 0; i < 16 && Ctn_ReadBlock(f, block, 64) > 0; ++i) {
        }
        Ctn_Close(f);
    }
    return 0;
}

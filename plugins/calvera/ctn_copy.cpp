// Copying a container into a new version-14 one.
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "plugins/calvera/ctn_file.h"
#include "support/sys_file.h"

namespace {

// Lets a unique_ptr call Ctn_Close on an open container, so every early return in Ctn_CopyFile
// closes whatever it had opened.
struct Closer {
    void operator()(Ctn_File* f) const { Ctn_Close(f); }
};
using FilePtr = std::unique_ptr<Ctn_File, Closer>;

// Copies nine tagged objects in a fixed order. Each one is got from `in`, put into `out` with the
// count the get returned, and then freed with that same tag and count, whether or not the put
// worked. A get that returns 0 is still put with a count of 0. A negative get or a nonzero put
// result stops the copy with false.
bool CopyObjects(Ctn_File* in, Ctn_File* out) {
    for (int tag :
         {CTN_TAG_RESOLUTION, CTN_TAG_PALETTE, CTN_TAG_BYTES, CTN_TAG_MAP_RECORD, CTN_TAG_BLOCKS128,
          CTN_TAG_PAIRS, CTN_TAG_INKS, CTN_TAG_INK_MAPS, CTN_TAG_COLORWAYS}) {
        void* object = nullptr;
        const int64_t n = Ctn_GetObject(in, tag, &object);
        const bool ok = n >= 0 && Ctn_PutObject(out, tag, object, n) == 0;
        Ctn_FreeObject(&object, tag, n);
        if (!ok) return false;
    }
    return true;
}

bool CopyRows(Ctn_File* in, Ctn_File* out, void (*progress)(int64_t)) {
    Ctn_Object<CTN_TAG_BLOCK_LENGTHS> lengths;
    // Ctn_GetObject refuses row tables for version 1, so `got` stays 0 there and every block is
    // read at the full buffer size.
    const int64_t got = in->layout == CTN_LAYOUT_V1 ? 0 : lengths.Get(in);
    const uint64_t b = in->blocksPerRow, h = in->height();
    // A table shorter than H x B would be indexed past its end below. For example, H = 10 and B =
    // 3 need 30 lengths.
    if (got > 0 && uint64_t(got) < h * b) return false;
    uint8_t block[3 * CTN_BLOCK_PIXELS];
    for (uint64_t r = 0; r < h; ++r) {
        for (uint64_t k = 0; k < b; ++k) {
            const uint64_t want = got > 0 ? lengths[r * b + k] : sizeof block;
            // Stops a stored length from overrunning the stack buffer of one block.
            if (want > sizeof block) return false;
            const int64_t n = Ctn_ReadBlock(in, block, want);
            if (n < 1 || Ctn_WriteBlock(out, block, uint64_t(n)) != 0) return false;
        }
        // Reports each finished row index, from 0 to H-1.
        if (progress) progress(int64_t(r));
    }
    return true;
}

}  // namespace

int Ctn_CopyFile(const char* source, const char* target, void (*progress)(int64_t row)) {
    FilePtr in(Ctn_Open(source, "r"));
    if (!in || !target) return -1;
    // The target is replaced only by a complete copy: a failed one leaves it as it was.
    std::string temp;
    const int fd = Ctn_CreateBeside(target, &temp);
    if (fd < 0) return -1;
    // Only the name is needed: Ctn_Open reopens the empty file by path.
    close(fd);
    FilePtr out(Ctn_Open(temp.c_str(), "w"));
    const bool copied =
        out && CopyObjects(in.get(), out.get()) && CopyRows(in.get(), out.get(), progress);
    // release() hands the file to an explicit Ctn_Close so its result can be checked. A null `out`
    // counts as a failed close.
    const int closed = out ? Ctn_Close(out.release()) : -1;
    if (copied && closed == 0 && Sys_DurableRenamePath(temp.c_str(), target) == 0) return 0;
    // On any failure the temporary is removed and `target` keeps its old contents.
    unlink(temp.c_str());
    return -1;
}

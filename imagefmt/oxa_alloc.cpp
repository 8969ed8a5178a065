/*
 * Holds the code-name table and the allocator shared by host and plug-ins: zeroed blocks from
 * calloc, given back through free.
 */
#include <cstdlib>

#include "imagefmt/oxa.h"

const OXA_CodeName OXA_CodeNames[OXA_MODEL_CODES + OXA_COMPRESSION_CODES] = {
    {"Bilevel", "bl"},         {"GrayScale", "gr"},   {"Palette", "pal"},
    {"Rgb 15bit", "rgb"},      {"Truecolor", "true"}, {"Cmyk", "cmyk"},
    {"MultiChannel", "multi"}, {"None", "nc"},        {"Rle", "rle"},
    {"Packbit", "pb"},         {"Lzw", "lzw"},        {"Zip", "zip"},
    {"Level 1", "Lv1"},        {"Level 2", "Lv2"},    {"Minimum", "Min"},
    {"Medium", "Med"},         {"Maximum", "Max"},
};

void* OXA_Alloc(int64_t bytes) {
    if (bytes < 0) return nullptr;
    // A request of zero bytes still gets a one-byte block, so null means only a failed allocation
    // or a negative size.
    return std::calloc(1, bytes > 0 ? static_cast<size_t>(bytes) : 1);
}

void OXA_Free(void* block) {
    std::free(block);
}

/*
 * Expands and packs run-length rows made of (count, value) byte pairs. Decoding writes exactly
 * `width` bytes and fails when the pairs run out first. Encoding splits any run longer than 255
 * bytes, so it needs at most two output bytes per input byte.
 */
#include "plugins/brenna/vemlo_runs.h"

#include <cstring>

namespace brenna {

bool Vemlo_DecodeRuns(uint8_t* destination, const uint8_t* pairs, size_t pairBytes, int width) {
    int done = 0;
    size_t at = 0;
    while (done < width) {
        // at never passes pairBytes, so the unsigned difference cannot wrap; a pair with a count
        // of 0 is consumed without adding any pixels.
        if (pairBytes - at < 2) return false;
        const int count = pairs[at];
        const uint8_t value = pairs[at + 1];
        at += 2;
        const int take = count < width - done ? count : width - done;
        std::memset(destination + done, value, static_cast<size_t>(take));
        done += take;
    }
    return true;
}

size_t Vemlo_EncodeRuns(uint8_t* destination, const uint8_t* source, size_t length) {
    if (length == 0) return 0;
    size_t out = 0;
    uint8_t value = source[0];
    int run = 1;
    for (size_t i = 1; i < length; ++i) {
        // The count is a single byte, so 300 equal bytes come out as (255, v) followed by (45, v).
        if (source[i] == value && run < 255) {
            ++run;
            continue;
        }
        destination[out++] = static_cast<uint8_t>(run);
        destination[out++] = value;
        value = source[i];
        run = 1;
    }
    destination[out++] = static_cast<uint8_t>(run);
    destination[out++] = value;
    return out;
}

}  // namespace brenna

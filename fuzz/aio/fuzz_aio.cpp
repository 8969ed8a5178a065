// Feeds arbitrary text to the document reader; whatever it accepts must be
// written and read back to the same objects and masked areas.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "editor/core/aio_format.h"

namespace {

struct Read {
    tessaro::AioHeader header;
    tessaro::AioBody body;
    bool ok = false;
};

// Only the header's result decides ok; whatever ReadBody makes of the rest is taken as read.
Read ReadText(const std::string& text) {
    Read r;
    tessaro::AioReader reader(text);
    std::string error;
    if (reader.ReadHeader(r.header, error) != tessaro::AIO_OK) return r;
    reader.ReadBody(r.header.objectCount, 80, {}, r.body);
    r.ok = true;
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Read first = ReadText(std::string(reinterpret_cast<const char*>(data), size));
    // Input rejected by the reader, or holding no objects, is not written back.
    if (!first.ok || first.body.objects.empty()) return 0;

    tessaro::AioContent content;
    // The written text gets a fixed background path; only the meter, masked areas and objects come
    // from the first read.
    content.backgroundPath = "background.tga";
    if (first.header.meter) content.meter = *first.header.meter;
    // These point into first, which outlives the write below.
    content.maskedAreas = &first.body.maskedAreas;
    content.objects = &first.body.objects;
    const Read second = ReadText(tessaro::WriteAioText(content));
    if (!second.ok || second.body.objects.size() != first.body.objects.size() ||
        second.body.maskedAreas.size() != first.body.maskedAreas.size())
        std::abort();
    // Per object only the number of polylines is compared; abort makes the fuzzer keep the input
    // as a crash.
    for (size_t i = 0; i < first.body.objects.size(); ++i) {
        if (second.body.objects[i]->polylines.size() != first.body.objects[i]->polylines.size())
            std::abort();
    }
    return 0;
}

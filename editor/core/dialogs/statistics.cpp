/*
 * Computes the Statistics figures. MeasureImage turns pixels and resolutions into millimetres.
 * UsedMemory estimates bytes from vector capacities and the background's pixel count.
 * GatherStatistics combines these with the object list and the physical memory passed in.
 */
#include "editor/core/dialogs/statistics.h"

#include <unistd.h>

#include "editor/core/int_clamp.h"

namespace tessaro {
namespace {

uint64_t ObjectMemory(const CMapObject& o) {
    // Reserved capacity, not size, is counted, and only element storage plus the grid itself,
    // never the object struct.
    uint64_t bytes = o.polylines.capacity() * sizeof(MapPolyline);
    for (const MapPolyline& p : o.polylines) bytes += p.points.capacity() * sizeof(MapPoint);
    if (o.grid) {
        bytes += sizeof(Grid) + o.grid->columns.capacity() * sizeof(std::vector<GridCell>);
        for (const auto& column : o.grid->columns) {
            bytes += column.capacity() * sizeof(GridCell);
            for (const GridCell& cell : column) bytes += cell.points.capacity() * sizeof(MapPoint);
        }
    }
    return bytes;
}

}  // namespace

ImageMeasures MeasureImage(int width, int height, double xResolution, double yResolution) {
    ImageMeasures m;
    if (KnownResolution(xResolution)) m.widthMm = ClampToInt32(width / xResolution);
    if (KnownResolution(yResolution)) {
        m.heightMm = ClampToInt32(height / yResolution);
        m.resolution = ClampToInt32(yResolution);
    }
    return m;
}

int Megabytes(uint64_t bytes) {
    // 500000 is added before dividing by 1048576, so 600000 bytes gives 1 and 500000 bytes gives
    // 0.
    return ClampToInt32(static_cast<int64_t>((bytes + 500000) / 1048576));
}

uint64_t UsedMemory(CTessaroApp& app) {
    uint64_t bytes = 0;
    // The pattern cache is counted only while objects exist.
    if (app.ObjectCount() > 0) {
        for (const auto& o : app.Objects()) bytes += ObjectMemory(*o);
        bytes += static_cast<uint64_t>(app.Patterns().MemoryUsed());
    }
    const CImageBuffer& image = app.Background();
    if (!image.IsEmpty())
        bytes += sizeof(CImageBuffer) + CImageBuffer::kHeaderSize +
                 uint64_t(image.Width()) * uint64_t(image.Height()) * 4;
    return bytes;
}

uint64_t PhysicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    // The result is 0 when sysconf cannot report either figure.
    return pages > 0 && size > 0 ? uint64_t(pages) * uint64_t(size) : 0;
}

StatisticsFigures GatherStatistics(CTessaroApp& app, uint64_t physicalMemory) {
    StatisticsFigures f;
    const CImageBuffer& image = app.Background();
    // Without a background every figure keeps its default, including the object count and memory.
    if (image.IsEmpty()) return f;
    f.image = true;
    f.path = app.BackgroundPath();
    f.width = image.Width();
    f.height = image.Height();
    const ImageMeasures m =
        MeasureImage(image.Width(), image.Height(), image.XResolution(), image.YResolution());
    f.widthMm = m.widthMm;
    f.heightMm = m.heightMm;
    f.resolution = m.resolution;
    f.objects = app.ObjectCount();
    for (const auto& o : app.Objects()) f.rows.push_back({o->name, o->group, o->patternFile});
    f.usedMb = Megabytes(UsedMemory(app));
    f.totalMb = Megabytes(physicalMemory);
    return f;
}

}  // namespace tessaro

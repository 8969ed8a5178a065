// The document writer. The text is built in memory and stored by the caller in
// one piece, so a failed write never leaves half a document behind.
#include <charconv>

#include "editor/core/aio_format.h"
#include "editor/core/strings.h"

namespace tessaro {
namespace {

// Collects the whole document text in out_. Each writer below appends to it in order, and
// WriteAioText moves the string out at the end.
class AioWriter {
public:
    // One value per line: a line end inside a name or path would shift every
    // record after it, so it is written as a blank.
    void Line(std::string_view text) {
        // Both '\r' and '\n' become blanks, so "a\r\nb" is written as "a  b" followed by the one
        // line end.
        for (char c : text) out_ += c == '\n' || c == '\r' ? ' ' : c;
        out_ += '\n';
    }
    // A record header line is the kind letter, a blank and the tag number; kind 'O' with tag 5
    // gives "O 5".
    void Record(char kind, int tag) {
        out_ += kind;
        out_ += ' ';
        out_ += std::to_string(tag);
        out_ += '\n';
    }
    // "%f": six decimals, whatever the user's locale.
    static std::string Fixed(double v) {
        char buf[400];
        // to_chars ignores the locale, so 2.5 always becomes "2.500000". If the conversion fails,
        // the text falls back to "0.000000".
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
        return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0.000000");
    }
    // Every number followed by a blank, all on one line.
    void Points(const std::vector<MapPoint>& points) {
        for (const MapPoint& p : points) {
            // Points (1,2) and (3,4) give "1 2 3 4 " and a line end. An empty vector gives an
            // empty line.
            out_ += std::to_string(p.x);
            out_ += ' ';
            out_ += std::to_string(p.y);
            out_ += ' ';
        }
        out_ += '\n';
    }
    std::string& text() { return out_; }

private:
    std::string out_;
};

std::string MeterText(const Meter& m) {
    // A meter that is not complete is written as "0 0".
    if (m.GetState() != Meter::kComplete) return "0 0";
    return std::to_string(m.pixelLength) + " " + AioWriter::Fixed(m.realLength);
}

std::string ColorText(const ColorTriple& c) {
    // Stored blue, green, red; written red, green, blue.
    return std::to_string(c[2]) + " " + std::to_string(c[1]) + " " + std::to_string(c[0]);
}

// Most polylines an object block is written with.
constexpr int kWrittenPolylinesMax = 200;

// Keeps n only inside 0..max. With max 10, both 11 and -1 become 0.
int CountOr0(int n, int max) {
    return n >= 0 && n <= max ? n : 0;
}

void WritePolyline(AioWriter& w, const MapPolyline& p) {
    // A polyline whose type is outside 0..11 writes no records at all.
    if (p.type < 0 || p.type > 11) return;
    w.Record('P', TAG_POLY_TYPE);
    w.Line(std::to_string(p.type));
    w.Record('P', TAG_POLY_COUNT);
    // With too many points, the count is written as 0 and the points line is empty, so all three
    // records still appear.
    if (p.count() > kAioMaxPoints) {
        w.Line("0");
        w.Record('P', TAG_POLY_POINTS);
        w.Line("");
        return;
    }
    w.Line(std::to_string(p.count()));
    w.Record('P', TAG_POLY_POINTS);
    w.Points(p.points);
}

void WriteObject(AioWriter& w, const CMapObject& o) {
    w.Line("NEWOBJ");
    const int count = o.PolylineCount();
    // An out-of-range polyline count leaves the object as a bare NEWOBJ line, with no records, no
    // ENDOBJ and no polylines.
    if (count < 0 || count > kWrittenPolylinesMax) return;
    w.Record('O', TAG_POLYLINE_COUNT);
    w.Line(std::to_string(count));
    w.Record('O', TAG_HORIZONTAL_COUNT);
    w.Line(std::to_string(CountOr0(o.HorizontalCount(), kAioMaxVectors)));
    w.Record('O', TAG_VERTICAL_COUNT);
    w.Line(std::to_string(CountOr0(o.VerticalCount(), kAioMaxVectors)));
    w.Record('O', TAG_NAME);
    w.Line(o.name.substr(0, kAioMaxName));
    w.Record('O', TAG_GROUP);
    w.Line(o.group.substr(0, kAioMaxName));
    w.Record('O', TAG_SCALE);
    // A scale that is not above 0 and at most kAioMaxScale is written as "1".
    w.Line(o.scale > 0 && o.scale <= kAioMaxScale ? AioWriter::Fixed(o.scale) : "1");
    w.Record('O', TAG_ROTATION);
    w.Line(std::to_string(o.rotation));
    w.Record('O', TAG_MAP_MODE);
    // A mode above 7 is written as 0.
    w.Line(std::to_string(o.mode <= 7 ? o.mode : 0));
    w.Record('O', TAG_REF_COLOR);
    w.Line(ColorText(o.refColor));
    w.Record('O', TAG_COLOR);
    w.Line(ColorText(o.color));
    w.Record('O', TAG_PATTERN);
    w.Line(o.patternFile.empty() ? "none" : o.patternFile.substr(0, kAioMaxPath));
    w.Record('O', TAG_PATTERN_PIVOT);
    // If either pattern pivot coordinate is unset, both are written as "0 0".
    if (o.patternPivotX == kPivotUnset || o.patternPivotY == kPivotUnset)
        w.Line("0 0");
    else
        w.Line(std::to_string(o.patternPivotX) + " " + std::to_string(o.patternPivotY));
    w.Record('O', TAG_IMAGE_PIVOT);
    // An unset image pivot writes three values: the unset marker twice, then 0. A set pivot writes
    // only its two coordinates.
    if (o.imagePivotX == kPivotUnset || o.imagePivotY == kPivotUnset)
        w.Line(std::to_string(kPivotUnset) + " " + std::to_string(kPivotUnset) + " 0");
    else
        w.Line(std::to_string(o.imagePivotX) + " " + std::to_string(o.imagePivotY));
    w.Record('O', TAG_OBJECT_METER);
    w.Line(MeterText(o.meter));
    w.Record('O', TAG_LIGHT);
    w.Line(std::to_string(o.lightLevel));
    w.Line("ENDOBJ");
    // The polyline blocks follow ENDOBJ. Slot 0 is written only when it is the bound; slots 1
    // onward go through WritePolyline's type check.
    if (count > 0 && o.polylines[0].type == PL_BOUND) WritePolyline(w, o.polylines[0]);
    for (int i = 1; i < count; ++i) WritePolyline(w, o.polylines[i]);
}

}  // namespace

std::string WriteAioText(const AioContent& content) {
    AioWriter w;
    w.Line(std::string(kAioVersionPrefix) + " " + std::string(LoadString(IDS_VERSION)));
    // Without a background path, the document is only the version line.
    if (content.backgroundPath.empty()) return std::move(w.text());
    w.Record('H', TAG_BACKGROUND);
    w.Line(content.backgroundPath);
    const size_t objectCount = content.objects ? content.objects->size() : 0;
    // A background with no objects writes the version line and the background record only, with no
    // header end or masked-area section.
    if (objectCount == 0) return std::move(w.text());
    w.Record('H', TAG_OBJECT_COUNT);
    w.Line(std::to_string(objectCount));
    w.Record('H', TAG_METER);
    w.Line(MeterText(content.meter));
    w.Line("ENDHEADER");

    // Once objects exist, this section is always written, even when there are no areas and
    // ENDMASKEDAREA directly follows.
    w.Line("MASKEDAREA");
    if (content.maskedAreas) {
        for (const auto& area : *content.maskedAreas) {
            // Each area is an "M" line with its point count, then all its points on one line.
            w.Line("M " + std::to_string(area->count()));
            w.Points(area->points);
        }
    }
    w.Line("ENDMASKEDAREA");
    // Objects are written in table order.
    for (const auto& object : *content.objects) WriteObject(w, *object);
    return std::move(w.text());
}

}  // namespace tessaro

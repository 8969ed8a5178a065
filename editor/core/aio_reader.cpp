// The document reader. Every read is checked against what the text holds: lines
// of any length with LF or CRLF ends, the end of the text anywhere, numbers in
// the C locale. A record that fails drops its object (or ends the header).
#include <charconv>
#include <cmath>
#include <limits>

#include "editor/core/aio_format.h"
#include "editor/core/strings.h"
#include "editor/core/ui.h"

namespace tessaro {
namespace {

// Far beyond every limit, small enough never to overflow.
constexpr int64_t kSaturate = int64_t{1} << 50;

// The same six characters as the C-locale isspace, whatever the current locale.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The line without trailing blanks equals `word`.
bool IsKeyword(std::string_view line, std::string_view word) {
    while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
    // Only trailing blanks are removed, so a leading blank fails the match; "ENDOBJ\r" matches
    // "ENDOBJ", and an empty word matches lines that hold only blanks.
    return line == word;
}

std::string Cut(std::string_view text, size_t max) {
    return std::string(text.substr(0, max));
}

// The tag of a head line such as "O 13": the number after its letter.
bool HeadTag(std::string_view line, char letter, int64_t& tag) {
    // ParseInt skips blanks and ignores trailing text, so "O 13", "O13" and "O 13 x" all give 13.
    return !line.empty() && line[0] == letter && ParseInt(line.substr(1), tag);
}

// "%d %f": a meter that is complete when its lengths are in range, else cleared.
bool ParseMeter(std::string_view text, Meter& meter) {
    int64_t pixels;
    size_t used;
    double millimetres;
    // This fails only when the numbers cannot be parsed; out-of-range lengths still return true
    // but leave the meter cleared, so "0 25.4" yields an empty meter.
    if (!ParseInt(text, pixels, &used) || !ParseDouble(text.substr(used), millimetres))
        return false;
    meter.Clear();
    if (pixels >= 1 && pixels <= 10000 && millimetres >= 1.0 && millimetres <= 100000.0) {
        // A meter read back has no real points; (1, 0) makes it complete.
        meter.SetStart(1, 0);
        meter.SetEnd(1, 0);
        meter.pixelLength = static_cast<int32_t>(pixels);
        meter.realLength = millimetres;
    }
    return true;
}

// Each number is read from where the previous one ended; fewer than `count` numbers fail.
bool ParseInts(std::string_view text, int64_t* values, int count) {
    for (int i = 0; i < count; ++i) {
        size_t used;
        if (!ParseInt(text, values[i], &used)) return false;
        text.remove_prefix(used);
    }
    return true;
}

bool InPivotRange(int64_t v) {
    return v >= 0 && v <= kAioMaxPivot;
}

// Areas beyond `room` are discarded, and only the flag records that they existed.
void AddMaskedArea(std::unique_ptr<MapPolyline> area, int room, AioBody& body) {
    if (static_cast<int>(body.maskedAreas.size()) < room)
        body.maskedAreas.push_back(std::move(area));
    else
        body.tooManyMasked = true;
}

}  // namespace

bool ParseInt(std::string_view text, int64_t& value, size_t* used) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    // A sign with no digit after it fails below, because `digits` is taken after the sign.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const size_t digits = i;
    int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        v = std::min(v * 10 + (text[i] - '0'), kSaturate);
    if (i == digits) return false;
    value = negative ? -v : v;
    // `used` counts from the start of the text, leading blanks and sign included.
    if (used) *used = i;
    return true;
}

bool ParseDouble(std::string_view text, double& value, size_t* used) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // from_chars accepts a leading '-' but no '+', so the sign is taken here and a second sign is
    // rejected; otherwise "--1" would read as 1.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) return false;
    double v = 0;
    const auto r = std::from_chars(text.data() + i, text.data() + text.size(), v);
    if (r.ec == std::errc::invalid_argument) return false;
    // A value that from_chars reports as out of range is read as infinity, with its sign applied
    // after.
    if (r.ec == std::errc::result_out_of_range) v = std::numeric_limits<double>::infinity();
    value = negative ? -v : v;
    if (used) *used = static_cast<size_t>(r.ptr - text.data());
    return true;
}

// This fails only at the end of the text; a last line without an LF is still returned, and a CR
// before the LF is dropped.
bool AioReader::ReadLine(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    line = text_.substr(pos_, end - pos_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos_ = end < text_.size() ? end + 1 : end;
    return true;
}

void AioReader::Unread(std::string_view line) {
    // `line` must be a view returned by ReadLine on this text; the next ReadLine then returns it
    // again.
    pos_ = static_cast<size_t>(line.data() - text_.data());
}

bool AioReader::ReadNonBlankLine(std::string_view& line) {
    while (ReadLine(line)) {
        if (!IsKeyword(line, "")) return true;
    }
    return false;
}

// Blanks include line ends, so point numbers may be spread over lines in any layout.
bool AioReader::ReadNumber(int64_t& value) {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    size_t used;
    if (!ParseInt(text_.substr(pos_), value, &used)) return false;
    pos_ += used;
    return true;
}

// This compares whole blank-separated words and stops just past the match, or at the end of the
// text when there is none.
void AioReader::SkipToWord(std::string_view word) {
    while (pos_ < text_.size()) {
        while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
        const size_t start = pos_;
        while (pos_ < text_.size() && !IsBlank(text_[pos_])) ++pos_;
        if (text_.substr(start, pos_ - start) == word) return;
    }
}

AioResult AioReader::ReadHeader(AioHeader& header, std::string& error) {
    std::string_view line, value;
    // Lines not starting with 'H' are ignored; without ENDHEADER the whole text is consumed and
    // the result is still AIO_OK, and a repeated record overwrites the earlier one.
    while (ReadLine(line)) {
        if (IsKeyword(line, "ENDHEADER")) return AIO_OK;
        if (line.empty() || line[0] != 'H') continue;
        int64_t tag, n;
        if (!HeadTag(line, 'H', tag)) return AIO_HEADER_ERROR;
        // A skipped record consumes no value line.
        if (tag == TAG_SKIPPED) continue;
        if (tag != TAG_BACKGROUND && tag != TAG_OBJECT_COUNT && tag != TAG_METER) {
            // Object records have no object in the header.
            error = "TAG " + std::to_string(tag) + " unknown";
            return AIO_OTHER_ERROR;
        }
        if (!ReadLine(value)) return AIO_HEADER_ERROR;
        if (tag == TAG_BACKGROUND) {
            header.backgroundPath = Cut(value, kAioMaxBackgroundPath);
        } else if (tag == TAG_OBJECT_COUNT) {
            // An object count must lie between 1 and 200.
            if (!ParseInt(value, n) || n < 1 || n > kAioMaxObjects) return AIO_HEADER_ERROR;
            header.objectCount = static_cast<int>(n);
        } else {
            Meter meter;
            if (!ParseMeter(value, meter)) return AIO_HEADER_ERROR;
            header.meter = meter;
        }
    }
    return AIO_OK;
}

bool AioReader::ReadPoints(int64_t count, int32_t minCoord, std::vector<MapPoint>& points) {
    // Callers limit count to 1502, which bounds the reservation.
    points.reserve(static_cast<size_t>(count));
    // A coordinate out of range becomes 0 instead of failing: with minCoord −4999, −5000 is read
    // as 0.
    auto coord = [&](int64_t v) { return v >= minCoord && v <= kAioMaxPoint ? int32_t(v) : 0; };
    for (int64_t i = 0; i < count; ++i) {
        int64_t x, y;
        if (!ReadNumber(x) || !ReadNumber(y)) return false;
        points.push_back({coord(x), coord(y)});
    }
    return true;
}

void AioReader::ReadMaskedBlock(int maskedRoom, AioBody& body) {
    std::string_view line;
    // Without the block, the line read in its place is lost.
    if (!ReadLine(line) || !IsKeyword(line, "MASKEDAREA")) return;
    while (ReadLine(line)) {
        if (IsKeyword(line, "ENDMASKEDAREA")) return;
        int64_t n;
        // A bad head is passed over, and its point lines then fall through the same test, since
        // they cannot form a valid M head.
        if (!HeadTag(line, 'M', n) || n < 1 || n > kAioMaxPoints) continue;
        auto area = std::make_unique<MapPolyline>();
        area->type = PL_MASKED;
        // An area whose points fail to read is discarded, and reading resumes wherever the parse
        // stopped.
        if (ReadPoints(n, kAioMinMaskedPoint, area->points))
            AddMaskedArea(std::move(area), maskedRoom, body);
    }
}

void AioReader::ReadBody(int objectCount, int maskedRoom, const AioPatternHooks& hooks,
                         AioBody& body) {
    ReadMaskedBlock(maskedRoom, body);
    for (int k = 0; k < objectCount && k < kAioMaxObjects; ++k) {
        std::unique_ptr<CMapObject> object;
        const ObjectRead r = ReadObject(hooks, maskedRoom, body, object);
        if (r == ObjectRead::kRead) {
            body.objects.push_back(std::move(object));
        } else if (r == ObjectRead::kDropped) {
            // The pattern use acquired for the dropped object is returned before skipping; if no
            // NEWOBJ remains, the text is used up and each later object reads as kNone.
            if (object && !object->patternFile.empty() && hooks.release)
                hooks.release(object->patternFile);
            SkipToWord("NEWOBJ");
        }
    }
}

AioReader::ObjectRead AioReader::ReadObject(const AioPatternHooks& hooks, int maskedRoom,
                                            AioBody& body, std::unique_ptr<CMapObject>& out) {
    int count = 0, horizontal = 0, vertical = 0;
    std::string_view line, value;
    for (;;) {
        // A document that ends inside an object's records loses that object.
        if (!ReadLine(line)) return out ? ObjectRead::kDropped : ObjectRead::kNone;
        if (IsKeyword(line, "ENDOBJ")) break;
        // NEWOBJ before O 13 falls through to the letter test and is skipped; after it, the word
        // begins the next object.
        if (out && IsKeyword(line, "NEWOBJ")) {
            Unread(line);
            return ObjectRead::kDropped;
        }
        if (line.empty() || line[0] != 'O') continue;
        int64_t tag, n;
        if (!HeadTag(line, 'O', tag)) return ObjectRead::kDropped;
        if (tag == TAG_SKIPPED) continue;
        if (tag == TAG_POLYLINE_COUNT) {
            // A non-null `out` means a second count record.
            if (out || !ReadLine(value) || !ParseInt(value, n)) return ObjectRead::kDropped;
            if (n < 1 || n > kAioMaxPolylines) return ObjectRead::kDropped;
            count = static_cast<int>(n);
            out = std::make_unique<CMapObject>();
            continue;
        }
        // Clamping keeps huge or negative tags from wrapping, so they reach the unknown-tag path.
        if (!out || !ReadObjectRecord(static_cast<int>(std::clamp<int64_t>(tag, -1, INT32_MAX)),
                                      *out, hooks, horizontal, vertical))
            return ObjectRead::kDropped;
    }
    if (!out) return ObjectRead::kNone;
    // Room for the bound, the vectors and legacy masked areas only.
    if (count > horizontal + vertical + 81) return ObjectRead::kDropped;
    return ReadPolylines(*out, count, maskedRoom, body, horizontal, vertical);
}

bool AioReader::ReadObjectRecord(int tag, CMapObject& object, const AioPatternHooks& hooks,
                                 int& horizontal, int& vertical) {
    auto unknown = [&] {
        CurrentUi().MessageText("Error: TAG " + std::to_string(tag) + " unknown", MsgButtons::Ok,
                                MsgIcon::Error);
        return false;
    };
    // Known tags are checked before the value line is read, so an unknown tag shows its message
    // and drops the object with its value unread.
    switch (tag) {
        case TAG_HORIZONTAL_COUNT:
        case TAG_VERTICAL_COUNT:
        case TAG_NAME:
        case TAG_GROUP:
        case TAG_SCALE:
        case TAG_ROTATION:
        case TAG_MAP_MODE:
        case TAG_REF_COLOR:
        case TAG_COLOR:
        case TAG_PATTERN:
        case TAG_IMAGE_PIVOT:
        case TAG_PATTERN_PIVOT:
        case TAG_OBJECT_METER:
        case TAG_LIGHT:
            break;
        default:
            return unknown();
    }
    std::string_view value;
    if (!ReadLine(value)) return false;
    int64_t v[3];
    double d;
    switch (tag) {
        case TAG_HORIZONTAL_COUNT:
        case TAG_VERTICAL_COUNT:
            if (!ParseInt(value, v[0]) || v[0] < 0 || v[0] > kAioMaxVectors) return false;
            (tag == TAG_HORIZONTAL_COUNT ? horizontal : vertical) = static_cast<int>(v[0]);
            return true;
        case TAG_NAME:
            object.name = Cut(value, kAioMaxName);
            return true;
        case TAG_GROUP:
            object.group = Cut(value, kAioMaxName);
            return true;
        case TAG_SCALE:
            if (!ParseDouble(value, d)) return false;
            // Out-of-range values, NaN and infinity included, are stored as 0 and the record is
            // still accepted.
            object.scale = d >= 0 && d <= kAioMaxScale ? d : 0;
            return true;
        case TAG_ROTATION:
            if (!ParseInt(value, v[0])) return false;
            object.rotation = static_cast<uint8_t>(v[0] >= 0 && v[0] <= 5 ? v[0] : 0);
            return true;
        case TAG_MAP_MODE:
            if (!ParseInt(value, v[0])) return false;
            // Modes outside 0 to 6 fall back to 0, as rotations outside 0 to 5 do above.
            object.mode = static_cast<uint8_t>(v[0] >= 0 && v[0] <= 6 ? v[0] : 0);
            return true;
        case TAG_REF_COLOR:
        case TAG_COLOR: {
            if (!ParseInts(value, v, 3)) return false;
            ColorTriple& c = tag == TAG_REF_COLOR ? object.refColor : object.color;
            // The three numbers are stored in reverse order, and each keeps only its low byte:
            // "300 20 10" becomes {10, 20, 44}.
            c = {static_cast<uint8_t>(v[2]), static_cast<uint8_t>(v[1]),
                 static_cast<uint8_t>(v[0])};
            return true;
        }
        case TAG_PATTERN: {
            // A repeated pattern record returns the earlier use first, so an object holds at most
            // one.
            if (!object.patternFile.empty() && hooks.release) hooks.release(object.patternFile);
            object.patternFile.clear();
            if (IsKeyword(value, "none")) return true;
            const std::string written = Cut(value, kAioMaxPath);
            // Without an acquire hook, the path is stored as written.
            object.patternFile = hooks.acquire ? hooks.acquire(written) : written;
            return true;
        }
        case TAG_PATTERN_PIVOT:
        case TAG_IMAGE_PIVOT: {
            if (!ParseInts(value, v, 2)) return false;
            // Unless both coordinates lie within 0 to 34999, both are stored as unset.
            bool set = InPivotRange(v[0]) && InPivotRange(v[1]);
            // "0 0" is how an unset pattern pivot is written.
            if (tag == TAG_PATTERN_PIVOT && v[0] == 0 && v[1] == 0) set = false;
            int32_t& x = tag == TAG_PATTERN_PIVOT ? object.patternPivotX : object.imagePivotX;
            int32_t& y = tag == TAG_PATTERN_PIVOT ? object.patternPivotY : object.imagePivotY;
            x = set ? static_cast<int32_t>(v[0]) : kPivotUnset;
            y = set ? static_cast<int32_t>(v[1]) : kPivotUnset;
            return true;
        }
        case TAG_OBJECT_METER:
            return ParseMeter(value, object.meter);
        case TAG_LIGHT:
            if (!ParseInt(value, v[0])) return false;
            // Only the low byte is kept, as a signed value: 200 becomes −56.
            object.lightLevel = static_cast<int8_t>(v[0]);
            return true;
    }
    return false;
}

AioReader::ObjectRead AioReader::ReadPolylines(CMapObject& object, int count, int maskedRoom,
                                               AioBody& body, int horizontal, int vertical) {
    std::vector<MapPolyline> polylines;
    bool cutShort = false;
    std::string_view line, value;
    // Masked areas count toward `count` but do not join the object's polylines.
    for (int i = 0; i < count; ++i) {
        // Running out of text or meeting NEWOBJ ends the object early; the polylines read so far
        // are still checked below.
        if (!ReadNonBlankLine(line)) {
            cutShort = true;
            break;
        }
        if (IsKeyword(line, "NEWOBJ")) {
            // NEWOBJ is put back so that the next ReadObject starts on it.
            Unread(line);
            cutShort = true;
            break;
        }
        int64_t tag, type;
        if (!HeadTag(line, 'P', tag) || tag != TAG_POLY_TYPE) return ObjectRead::kDropped;
        if (!ReadLine(value) || !ParseInt(value, type)) return ObjectRead::kDropped;
        if (type == PL_MASKED) {
            // A masked area kept with an object by older files: it joins the list.
            auto area = std::make_unique<MapPolyline>();
            area->type = PL_MASKED;
            if (!ReadPolylineBody(kAioMinMaskedPoint, *area)) return ObjectRead::kDropped;
            AddMaskedArea(std::move(area), maskedRoom, body);
            continue;
        }
        if (type != PL_BOUND && type != PL_VERTICAL && type != PL_HORIZONTAL)
            return ObjectRead::kDropped;
        // The bound comes first, and only once.
        if ((type == PL_BOUND) != polylines.empty()) return ObjectRead::kDropped;
        MapPolyline polyline;
        polyline.type = static_cast<int32_t>(type);
        if (!ReadPolylineBody(kAioMinPoint, polyline)) return ObjectRead::kDropped;
        polylines.push_back(std::move(polyline));
    }
    // An object is dropped when no bound was read.
    if (polylines.empty()) return ObjectRead::kDropped;
    object.polylines = std::move(polylines);
    // The vectors must be those the counts announced (fewer when cut short).
    const int v = object.VerticalCount(), h = object.HorizontalCount();
    if (v > vertical || h > horizontal) return ObjectRead::kDropped;
    // With H 14 = 3 and V 15 = 2, a text that ends after the bound and two horizontal vectors
    // keeps the object, but the same two vectors followed by ENDOBJ drop it.
    if (!cutShort && (v != vertical || h != horizontal)) return ObjectRead::kDropped;
    return ObjectRead::kRead;
}

// The polyline body is a P 17 head, a point count from 1 to 1502, a P 18 head, and then the
// points, read as numbers whatever their line layout.
bool AioReader::ReadPolylineBody(int32_t minCoord, MapPolyline& polyline) {
    std::string_view line, value;
    int64_t tag, n;
    if (!ReadNonBlankLine(line) || !HeadTag(line, 'P', tag) || tag != TAG_POLY_COUNT) return false;
    if (!ReadLine(value) || !ParseInt(value, n) || n < 1 || n > kAioMaxPoints) return false;
    if (!ReadNonBlankLine(line) || !HeadTag(line, 'P', tag) || tag != TAG_POLY_POINTS) return false;
    return ReadPoints(n, minCoord, polyline.points);
}

}  // namespace tessaro

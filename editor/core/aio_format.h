// The document file (.aio): its record tags and limits, the writer and the reader.
//
// A line-oriented text: a header of H records, a block of masked areas, then
// one block of O records per object followed by its polylines as P records.
// Each record is a head line (letter, blank, tag) and a value line.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/core/map_object.h"
#include "editor/core/meter.h"

namespace tessaro {

enum AioTag : int {
    TAG_BACKGROUND = 0,
    TAG_OBJECT_COUNT = 1,
    TAG_METER = 2,
    TAG_NAME = 3,
    TAG_GROUP = 4,
    TAG_SCALE = 5,
    TAG_ROTATION = 6,
    TAG_MAP_MODE = 7,
    TAG_REF_COLOR = 8,
    TAG_COLOR = 9,
    TAG_PATTERN = 10,
    TAG_IMAGE_PIVOT = 11,
    TAG_PATTERN_PIVOT = 12,
    TAG_POLYLINE_COUNT = 13,
    TAG_HORIZONTAL_COUNT = 14,
    TAG_VERTICAL_COUNT = 15,
    TAG_POLY_TYPE = 16,
    TAG_POLY_COUNT = 17,
    TAG_POLY_POINTS = 18,
    TAG_SKIPPED = 20,
    TAG_OBJECT_METER = 21,
    TAG_LIGHT = 23,
};

// Limits of what is written and read back.
constexpr int kAioMaxObjects = 200;
constexpr int kAioMaxPolylines = 101;  // the bound and 50 vectors of each kind
constexpr int kAioMaxVectors = 50;
constexpr int kAioMaxPoints = 1502;  // a full bound or area, closed
constexpr int kAioMaxName = 79;      // object and group names
constexpr int kAioMaxPath = 255;     // pattern paths
constexpr int kAioMaxBackgroundPath = 4095;
constexpr double kAioMaxScale = 50.0;
constexpr int kAioMaxPivot = 34999;
constexpr int kAioMinPoint = -4999, kAioMaxPoint = 34999;
constexpr int kAioMinMaskedPoint = -1999;

// Every document begins with this: its first line is the version line.
constexpr std::string_view kAioVersionPrefix = "File version:";

// Everything a document holds.
struct AioContent {
    std::string backgroundPath;  // empty: no background
    Meter meter;                 // the application meter
    const std::vector<std::unique_ptr<MapPolyline>>* maskedAreas = nullptr;
    const std::vector<std::unique_ptr<CMapObject>>* objects = nullptr;
};

// The document's text, exactly as stored (LF line ends, C-locale numbers).
std::string WriteAioText(const AioContent& content);

// Reader results (the codes of the reader's messages).
enum AioResult : int {
    AIO_OK = 0,
    AIO_HEADER_ERROR = 1,  // "Header file error!"
    AIO_NOT_FOUND = 4,     // "%s not found"
    AIO_OTHER_ERROR = 5,   // "Error: %s"
    AIO_FILE_ERROR = 6,    // "File error"
};

struct AioHeader {
    std::optional<std::string> backgroundPath;  // as written
    int objectCount = 0;
    std::optional<Meter> meter;  // set or cleared by H 2
};

// How the reader gets patterns: acquire takes a written path and returns the
// name the cache now holds a use of (empty when none loaded); release gives
// back a use of a dropped object.
struct AioPatternHooks {
    std::function<std::string(const std::string&)> acquire;
    std::function<void(const std::string&)> release;
};

struct AioBody {
    std::vector<std::unique_ptr<MapPolyline>> maskedAreas;
    std::vector<std::unique_ptr<CMapObject>> objects;
    bool tooManyMasked = false;  // areas beyond the limit were left out
};

// Reads a document from its text in two steps, so that the caller can look up
// the background between them. Messages of dropped records go through the UI.
class AioReader {
public:
    explicit AioReader(std::string_view text) : text_(text) {}
    // AIO_OK, or a result code with `error` holding the text of "Error: %s".
    AioResult ReadHeader(AioHeader& header, std::string& error);
    // The masked areas (at most `maskedRoom`) and `objectCount` objects.
    void ReadBody(int objectCount, int maskedRoom, const AioPatternHooks& hooks, AioBody& body);

private:
    enum class ObjectRead { kRead, kDropped, kNone };
    bool ReadLine(std::string_view& line);
    // Steps back to the start of `line`, the last line read, for the next
    // object to read it.
    void Unread(std::string_view line);
    bool ReadNonBlankLine(std::string_view& line);
    bool ReadNumber(int64_t& value);
    void SkipToWord(std::string_view word);
    void ReadMaskedBlock(int maskedRoom, AioBody& body);
    bool ReadPoints(int64_t count, int32_t minCoord, std::vector<MapPoint>& points);
    ObjectRead ReadObject(const AioPatternHooks& hooks, int maskedRoom, AioBody& body,
                          std::unique_ptr<CMapObject>& out);
    bool ReadObjectRecord(int tag, CMapObject& object, const AioPatternHooks& hooks,
                          int& horizontal, int& vertical);
    ObjectRead ReadPolylines(CMapObject& object, int count, int maskedRoom, AioBody& body,
                             int horizontal, int vertical);
    bool ReadPolylineBody(int32_t minCoord, MapPolyline& polyline);

    std::string_view text_;
    size_t pos_ = 0;
};

// Parsing helpers shared by the reader's records (C locale; leading blanks
// skipped, trailing text ignored).
bool ParseInt(std::string_view text, int64_t& value, size_t* used = nullptr);
bool ParseDouble(std::string_view text, double& value, size_t* used = nullptr);

}  // namespace tessaro

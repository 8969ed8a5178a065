// The plug-in interface: the records shared by the image-format host and every
// format plug-in, the code sets, the error numbers and the entry-point types.
//
// Field order and widths are fixed; pointer fields are native width, so on a
// 64-bit build the offsets after the first pointer differ from the 32-bit ones.
// Host and plug-ins of one build share this one definition.
#pragma once

#include <cstddef>
#include <cstdint>

// Error numbers, carried in errno (one per thread, shared by host and plug-ins).
constexpr int OXA_ERR_UNSUPPORTED = 3001;
constexpr int OXA_ERR_READ = 3002;
constexpr int OXA_ERR_NO_FORMAT = 3003;
constexpr int OXA_ERR_COLORS = 3004;
constexpr int OXA_ERR_REPEAT = 3005;

enum OXA_ColorModel : int32_t {
    OXA_CM_BILEVEL = 1,
    OXA_CM_GRAYSCALE = 2,
    OXA_CM_PALETTE = 3,
    OXA_CM_RGB15 = 4,
    OXA_CM_TRUECOLOR = 5,
    OXA_CM_CMYK = 6,
    OXA_CM_MULTICHANNEL = 7,
};

enum OXA_Compression : int32_t {
    OXA_CMP_NONE = 1,
    OXA_CMP_RLE = 2,
    OXA_CMP_PACKBIT = 3,
    OXA_CMP_LZW = 4,
    OXA_CMP_ZIP = 5,
    OXA_CMP_LEVEL1 = 6,
    OXA_CMP_LEVEL2 = 7,
    OXA_CMP_MINIMUM = 8,
    OXA_CMP_MEDIUM = 9,
    OXA_CMP_MAXIMUM = 10,
};

constexpr int OXA_MODEL_CODES = 7;
constexpr int OXA_COMPRESSION_CODES = 10;

struct OXA_CodeName {
    const char* longName;
    const char* shortName;
};
// Colour models 1..7 first, then compressions 1..10.
extern const OXA_CodeName OXA_CodeNames[OXA_MODEL_CODES + OXA_COMPRESSION_CODES];

// The record every plug-in exports as OXA_format. A plug-in fills the part up to
// maxPalette; the host fills the rest in its own copy.
struct OXA_FormatDescriptor {
    char longName[40];
    uint8_t canRead;
    uint8_t canWrite;
    char key[10];
    char patterns[80];        // "*.tga|*.vst"
    char sideExtensions[80];  // "hdr|ind", no dots
    uint8_t magicLength;      // 0: no magic
    uint8_t magic1[20];
    uint8_t magic2[20];
    uint8_t modelCount;
    uint8_t models[10];  // OXA_ColorModel codes
    uint8_t compressionCount;
    uint8_t compressions[10];  // OXA_Compression codes
    uint8_t reserved;
    int32_t maxPalette;
    // Host part.
    const char* modelNames[10];
    const char* compressionNames[10];
    const char* modelShortNames[10];
    const char* compressionShortNames[10];
    char path[100];
};

struct OXA_PaletteEntry {
    uint8_t reserved;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};
static_assert(sizeof(OXA_PaletteEntry) == 4);

// One ink; record 0 of an image's inks is the paper.
struct OXA_Ink {
    int16_t levelCount;  // at most 256
    uint8_t rgb[3];      // colour at full strength
    uint8_t reserved;
    char name[40];
    uint8_t levelValue[256];     // value 0..255 of each level
    uint8_t levelCoverage[256];  // coverage 0..255 of each level, for colorways
    char name2[40];
    int8_t strength;  // -100..100
    uint8_t reserved2[5];
    uint8_t* levelMap;  // one level per palette entry
};

// What `OXA_ColorwayInk::value` holds, by the item's `kind` (0..7); the kinds
// not named here hold nothing.
enum OXA_ColorwayInkKind : uint8_t {
    OXA_INK_PLAIN = 0,
    OXA_INK_BYTES = 1,        // value.bytes
    OXA_INK_COORDS = 2,       // value.coords, three colour coordinates
    OXA_INK_LEVEL_NAMES = 4,  // value.levelNames, a block of its own
};

// The colour of one ink (or palette entry) in one colorway.
struct OXA_ColorwayInk {
    char text[200];
    uint8_t rgb[3];
    uint8_t kind;  // an OXA_ColorwayInkKind: what `value` holds
    char colorName[32];
    union {
        uint8_t bytes[3];  // OXA_INK_BYTES
        float coords[3];   // OXA_INK_COORDS
        struct {
            int32_t count;
            char (*names)[64];
        } levelNames;  // OXA_INK_LEVEL_NAMES
    } value;
};

struct OXA_Colorway {
    char name[256];
    OXA_ColorwayInk* items;  // one per ink record, else one per palette entry
};

struct OXA_NamedValue {
    char name[16];
    float value;
};
static_assert(sizeof(OXA_NamedValue) == 20);

struct OXA_InkDetail {
    char text[200];
    char field200[20];
    char field220[14];
    uint8_t reserved[2];
    float value;
    char valueText[12];
    float spectrum[16];
    uint8_t reserved2[4];
    OXA_NamedValue* namedValues;
};

struct OXA_ColorwayDetail {
    char name[100];
    char name2[100];
    char field200[20];
    char field220[50];
    char field270[20];
    char fields290[5][12];
    int16_t value350;
    int16_t value352;
    uint8_t reserved[2];
    uint32_t values[64];
    OXA_InkDetail* inkDetails;  // one per ink record
};

// Description of one image: filled by the reader, or by the caller before a write.
struct OXA_ImageInfo {
    char name[40];
    char formatName[40];
    uint8_t sampleSize;
    uint8_t reserved1[3];
    int32_t fileSize;
    int32_t colorModel;   // read: code; write: 1-based position in the model list, 0 = choose
    int32_t writeOption;  // write: 1-based position in the compression list, 0 = default
    int32_t compression;
    int32_t width;
    int32_t height;
    int32_t repeatWidth;
    int32_t repeatHeight;
    int32_t dropX;
    int32_t dropY;
    uint8_t reserved2[4];
    double resolutionX;  // pixels per millimetre, 0 = unknown
    double resolutionY;
    int32_t formatValue1;
    int32_t formatValue2;
    int32_t paletteCount;
    int32_t inkCount;  // the paper record included
    int32_t colorwayCount;
    int32_t repeatFlag;
    int32_t wideIndex;
    OXA_PaletteEntry* palette;
    OXA_Ink* inks;
    OXA_Colorway* colorways;
    OXA_ColorwayDetail* colorwayDetails;
    int16_t morrelTableOption;
    int16_t morrelLineSpacing;
    uint8_t reserved3[320];
};

struct OXA_Handle;

using OXA_OpenFn = void* (*)(OXA_Handle*);
using OXA_ReadInfoFn = int (*)(OXA_Handle*, int headerOnly);
using OXA_ReadRgbFn = int (*)(OXA_Handle*, int row, uint8_t* rgb);
using OXA_ReadIndexFn = int (*)(OXA_Handle*, int row, int32_t* indices);
using OXA_ReadMultiFn = int (*)(OXA_Handle*, int row, uint8_t* levels);
using OXA_SetColorwaysFn = int (*)(OXA_Handle*, int colorway);
using OXA_WriteInfoFn = int (*)(OXA_Handle*);
using OXA_WriteRgbFn = int (*)(OXA_Handle*, const uint8_t* rgb);
using OXA_WriteRawFn = int (*)(OXA_Handle*, void* arg);
using OXA_WriteIndexFn = int (*)(OXA_Handle*, const uint16_t* indices);
using OXA_WriteRleFn = int (*)(OXA_Handle*, const uint16_t* runs, int shift);
using OXA_CloseFn = int (*)(OXA_Handle*);

// The host's record of one open image, passed first to every entry point.
struct OXA_Handle {
    OXA_ImageInfo* info;
    void* state;  // the plug-in's, from OXAopen
    void* module;
    void* lineBuffer;    // the plug-in's row buffer, when it needs one
    void* expandBuffer;  // for run-word rows through a plug-in without OXAwriterle
    OXA_OpenFn open;
    OXA_ReadInfoFn readInfo;
    OXA_ReadRgbFn readRgb;
    OXA_ReadMultiFn readMulti;
    OXA_ReadIndexFn readIndex;
    OXA_WriteInfoFn writeInfo;
    OXA_WriteRgbFn writeRgb;
    OXA_WriteRawFn writeRaw;
    OXA_WriteIndexFn writeIndex;
    OXA_WriteRleFn writeRle;
    OXA_CloseFn close;
    char workName[256];   // the file the plug-in opens
    char mode[30];        // "rb" or "wb"
    char finalName[258];  // the caller's path; a writer may change its extension
    int32_t rowsWritten;
    uint32_t reserved;
    OXA_SetColorwaysFn setColorways;
};

// Who allocates and who frees. Every block named here is taken with OXA_Alloc
// and given back with OXA_Free, so it may cross between host and plug-in. The
// host frees an image's blocks at OXA_Close, only after OXAclose returned: a
// plug-in may still read them (the palette, say) while it finishes the file.
//
//   OXA_Handle                        the host's, from OXA_Open to OXA_Close
//     info                            host allocates at the open, frees at the close
//     state                           plug-in: made by OXAopen, freed by OXAclose
//     module                          host loads it at the open, unloads at the close
//     lineBuffer                      plug-in allocates (OXAreadinfo, OXAwriteinfo); host frees
//     expandBuffer                    host allocates (OXA_WriteInfo); host frees
//   OXA_ImageInfo blocks: allocated by whoever fills the record (the plug-in in
//   OXAreadinfo; the caller before OXA_WriteInfo), freed by the host:
//     palette                         paletteCount entries
//     inks                            inkCount records, the paper first
//     inks[i].levelMap                one level per palette entry
//     colorways                       colorwayCount records
//     colorways[c].items              one per ink record, else one per palette entry
//     items[i].value.levelNames.names only in OXA_INK_LEVEL_NAMES items
//     colorwayDetails                 colorwayCount records
//     colorwayDetails[c].inkDetails   one per ink record
//     inkDetails[i].namedValues       any number
//   OXA_FormatDescriptor              the plug-in's exported record is never freed;
//                                     the host's copy is the host's, its name
//                                     pointers lead into OXA_CodeNames
// A plug-in frees only its state, and blocks it never handed over.
//
// Zero-filled blocks that any module of the process may release with OXA_Free.
void* OXA_Alloc(int64_t bytes);
void OXA_Free(void* block);

// Symbols a plug-in exports (C linkage, no decoration).
#define OXA_EXPORT extern "C" __attribute__((visibility("default")))

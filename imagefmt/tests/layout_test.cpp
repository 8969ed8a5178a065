// Pins the byte layout of every interface record on this build. Non-pointer
// fields keep the order and widths of the 32-bit layout; from the first pointer
// on, offsets follow the native pointer width.
#include <gtest/gtest.h>

#include <cstddef>

#include "imagefmt/oxa.h"

// Every expected offset and size below assumes 8-byte pointers; on any other build this stops
// compilation instead of failing dozens of checks.
static_assert(sizeof(void*) == 8, "the offsets below are those of a 64-bit build");

namespace {

// One row of the offset table: a printable label, the offset the compiler gave, and the offset
// pinned here.
struct Field {
    const char* name;
    size_t offset;
    size_t expected;
};

// Builds a row from a type and field name. For example, F(OXA_Handle, mode, 384) gives
// {"OXA_Handle.mode", offsetof(OXA_Handle, mode), 384}, so a failure names the field it concerns.
#define F(T, f, e)                   \
    Field {                          \
#T "." #f, offsetof(T, f), e \
    }

}  // namespace

TEST(Layout, EveryFieldOffset) {
    // Adjacent offsets show each field's room. OXA_Handle's entries from info to close sit 8 bytes
    // apart, the width pinned above. workName at 128 and mode at 384 leave 256 bytes between them.
    // OXA_ImageInfo's palette through colorwayDetails also step by 8.
    const Field fields[] = {
        F(OXA_FormatDescriptor, longName, 0),
        F(OXA_FormatDescriptor, canRead, 40),
        F(OXA_FormatDescriptor, canWrite, 41),
        F(OXA_FormatDescriptor, key, 42),
        F(OXA_FormatDescriptor, patterns, 52),
        F(OXA_FormatDescriptor, sideExtensions, 132),
        F(OXA_FormatDescriptor, magicLength, 212),
        F(OXA_FormatDescriptor, magic1, 213),
        F(OXA_FormatDescriptor, magic2, 233),
        F(OXA_FormatDescriptor, modelCount, 253),
        F(OXA_FormatDescriptor, models, 254),
        F(OXA_FormatDescriptor, compressionCount, 264),
        F(OXA_FormatDescriptor, compressions, 265),
        F(OXA_FormatDescriptor, reserved, 275),
        F(OXA_FormatDescriptor, maxPalette, 276),
        F(OXA_FormatDescriptor, modelNames, 280),
        F(OXA_FormatDescriptor, compressionNames, 360),
        F(OXA_FormatDescriptor, modelShortNames, 440),
        F(OXA_FormatDescriptor, compressionShortNames, 520),
        F(OXA_FormatDescriptor, path, 600),

        F(OXA_Handle, info, 0),
        F(OXA_Handle, state, 8),
        F(OXA_Handle, module, 16),
        F(OXA_Handle, lineBuffer, 24),
        F(OXA_Handle, expandBuffer, 32),
        F(OXA_Handle, open, 40),
        F(OXA_Handle, readInfo, 48),
        F(OXA_Handle, readRgb, 56),
        F(OXA_Handle, readMulti, 64),
        F(OXA_Handle, readIndex, 72),
        F(OXA_Handle, writeInfo, 80),
        F(OXA_Handle, writeRgb, 88),
        F(OXA_Handle, writeRaw, 96),
        F(OXA_Handle, writeIndex, 104),
        F(OXA_Handle, writeRle, 112),
        F(OXA_Handle, close, 120),
        F(OXA_Handle, workName, 128),
        F(OXA_Handle, mode, 384),
        F(OXA_Handle, finalName, 414),
        F(OXA_Handle, rowsWritten, 672),
        F(OXA_Handle, reserved, 676),
        F(OXA_Handle, setColorways, 680),

        F(OXA_ImageInfo, name, 0),
        F(OXA_ImageInfo, formatName, 40),
        F(OXA_ImageInfo, sampleSize, 80),
        F(OXA_ImageInfo, reserved1, 81),
        F(OXA_ImageInfo, fileSize, 84),
        F(OXA_ImageInfo, colorModel, 88),
        F(OXA_ImageInfo, writeOption, 92),
        F(OXA_ImageInfo, compression, 96),
        F(OXA_ImageInfo, width, 100),
        F(OXA_ImageInfo, height, 104),
        F(OXA_ImageInfo, repeatWidth, 108),
        F(OXA_ImageInfo, repeatHeight, 112),
        F(OXA_ImageInfo, dropX, 116),
        F(OXA_ImageInfo, dropY, 120),
        F(OXA_ImageInfo, reserved2, 124),
        F(OXA_ImageInfo, resolutionX, 128),
        F(OXA_ImageInfo, resolutionY, 136),
        F(OXA_ImageInfo, formatValue1, 144),
        F(OXA_ImageInfo, formatValue2, 148),
        F(OXA_ImageInfo, paletteCount, 152),
        F(OXA_ImageInfo, inkCount, 156),
        F(OXA_ImageInfo, colorwayCount, 160),
        F(OXA_ImageInfo, repeatFlag, 164),
        F(OXA_ImageInfo, wideIndex, 168),
        F(OXA_ImageInfo, palette, 176),
        F(OXA_ImageInfo, inks, 184),
        F(OXA_ImageInfo, colorways, 192),
        F(OXA_ImageInfo, colorwayDetails, 200),
        F(OXA_ImageInfo, morrelTableOption, 208),
        F(OXA_ImageInfo, morrelLineSpacing, 210),
        F(OXA_ImageInfo, reserved3, 212),

        F(OXA_PaletteEntry, reserved, 0),
        F(OXA_PaletteEntry, red, 1),
        F(OXA_PaletteEntry, green, 2),
        F(OXA_PaletteEntry, blue, 3),

        F(OXA_Ink, levelCount, 0),
        F(OXA_Ink, rgb, 2),
        F(OXA_Ink, reserved, 5),
        F(OXA_Ink, name, 6),
        F(OXA_Ink, levelValue, 46),
        F(OXA_Ink, levelCoverage, 302),
        F(OXA_Ink, name2, 558),
        F(OXA_Ink, strength, 598),
        F(OXA_Ink, reserved2, 599),
        F(OXA_Ink, levelMap, 608),

        F(OXA_Colorway, name, 0),
        F(OXA_Colorway, items, 256),

        F(OXA_ColorwayInk, text, 0),
        F(OXA_ColorwayInk, rgb, 200),
        F(OXA_ColorwayInk, kind, 203),
        F(OXA_ColorwayInk, colorName, 204),
        F(OXA_ColorwayInk, value, 240),

        F(OXA_ColorwayDetail, name, 0),
        F(OXA_ColorwayDetail, name2, 100),
        F(OXA_ColorwayDetail, field200, 200),
        F(OXA_ColorwayDetail, field220, 220),
        F(OXA_ColorwayDetail, field270, 270),
        F(OXA_ColorwayDetail, fields290, 290),
        F(OXA_ColorwayDetail, value350, 350),
        F(OXA_ColorwayDetail, value352, 352),
        F(OXA_ColorwayDetail, reserved, 354),
        F(OXA_ColorwayDetail, values, 356),
        F(OXA_ColorwayDetail, inkDetails, 616),

        F(OXA_InkDetail, text, 0),
        F(OXA_InkDetail, field200, 200),
        F(OXA_InkDetail, field220, 220),
        F(OXA_InkDetail, reserved, 234),
        F(OXA_InkDetail, value, 236),
        F(OXA_InkDetail, valueText, 240),
        F(OXA_InkDetail, spectrum, 252),
        F(OXA_InkDetail, reserved2, 316),
        F(OXA_InkDetail, namedValues, 320),

        F(OXA_NamedValue, name, 0),
        F(OXA_NamedValue, value, 16),
    };
    // EXPECT rather than ASSERT, so one run reports every field that moved, each tagged with its
    // label.
    for (const Field& f : fields) EXPECT_EQ(f.offset, f.expected) << f.name;

    // A second table pins whole-record sizes, which catches trailing padding that the field
    // offsets cannot show.
    const struct {
        const char* name;
        size_t size, expected;
    } sizes[] = {
        {"OXA_FormatDescriptor", sizeof(OXA_FormatDescriptor), 704},
        {"OXA_Handle", sizeof(OXA_Handle), 688},
        {"OXA_ImageInfo", sizeof(OXA_ImageInfo), 536},
        {"OXA_PaletteEntry", sizeof(OXA_PaletteEntry), 4},
        {"OXA_Ink", sizeof(OXA_Ink), 616},
        {"OXA_Colorway", sizeof(OXA_Colorway), 264},
        {"OXA_ColorwayInk", sizeof(OXA_ColorwayInk), 256},
        {"OXA_ColorwayDetail", sizeof(OXA_ColorwayDetail), 624},
        {"OXA_InkDetail", sizeof(OXA_InkDetail), 328},
        {"OXA_NamedValue", sizeof(OXA_NamedValue), 20},
    };
    // OXA_PaletteEntry's four one-byte fields at 0 to 3 add up to exactly 4. OXA_NamedValue ends
    // at 20, 4 bytes past value at 16, so nothing rounds it up to a multiple of 8.
    for (const auto& s : sizes) EXPECT_EQ(s.size, s.expected) << s.name;
}

// OXA_CodeNames is indexed by code minus one. Colour-model entries come first, and compression
// entries follow after OXA_MODEL_CODES of them.
TEST(Layout, CodeNames) {
    EXPECT_STREQ(OXA_CodeNames[OXA_CM_RGB15 - 1].longName, "Rgb 15bit");
    EXPECT_STREQ(OXA_CodeNames[OXA_CM_MULTICHANNEL - 1].shortName, "multi");
    // A compression code is shifted past the model entries before the minus one, so OXA_CMP_LEVEL1
    // lands on the first compression entry.
    EXPECT_STREQ(OXA_CodeNames[OXA_MODEL_CODES + OXA_CMP_LEVEL1 - 1].longName, "Level 1");
    EXPECT_STREQ(OXA_CodeNames[OXA_MODEL_CODES + OXA_CMP_MAXIMUM - 1].shortName, "Max");
}

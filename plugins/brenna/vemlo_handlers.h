// Vemlo plug-in: the members of the handler family that the variant table
// installs (headers in vemlo_header.cpp, rows in vemlo_rows.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "imagefmt/oxa.h"
#include "imagefmt/plugin_kit.h"
#include "plugins/brenna/brenna_state.h"

namespace brenna {

constexpr size_t kShortHeaderBytes = 54;
constexpr size_t kLongHeaderBytes = 1312;

void ReleaseBuffers(BrennaState& s);

// The 54-byte header of versions from 404.
oxa::Status ReadShortHeader(OXA_Handle* h, int compression, int sampleSize);
// The 1312-byte header of versions 402 and 403.
oxa::Status ReadLongHeader(OXA_Handle* h, int compression);
// The 1312-byte header of version 401 and older.
oxa::Status ReadOldHeader(OXA_Handle* h, int compression, bool runLength, int sampleSize,
                          int colorModel);

oxa::Status LocateRawRow(BrennaState& s, int line, int64_t& offset, int64_t& length);
oxa::Status LocateRunRow(BrennaState& s, int line, int64_t& offset, int64_t& length);
oxa::Status ReadRawRow(BrennaState& s, int line);
oxa::Status ReadRunRow(BrennaState& s, int line);

// Stored pixels of `bytes` bytes each (1, 2 or 4), looked up in the palette.
void PaletteRowToRgb(const BrennaState& s, uint8_t* rgb, const uint8_t* row, int bytes);
void CopyRowToRgb(const BrennaState& s, uint8_t* rgb, const uint8_t* row);
// Stored indices of `bytes` bytes each (1, 2 or 4) as 32-bit values.
void WidenRowToIndex(const BrennaState& s, int32_t* indices, const uint8_t* row, int bytes);

}  // namespace brenna

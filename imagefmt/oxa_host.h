// The image-format host ("OXA Library"): finds the format plug-ins once per
// process, chooses one for a file, and opens, reads, writes and closes images
// through it. A write goes to a working file beside the target that takes the
// target's place at close only when the image is complete.
#pragma once

#include <cstdint>

#include "imagefmt/oxa.h"

// Number of slots of the format table.
constexpr int OXA_MAX_FORMATS = 20;
// A file to read is matched to a plug-in by its first OXA_PROBE_BYTES bytes;
// a shorter one is refused as unreadable (OXA_ERR_READ).
constexpr int OXA_PROBE_BYTES = 128;

// The table of formats (Dorvik first, then by long name); owned by the host.
const OXA_FormatDescriptor* OXA_GetFormatList(int* count);

// mode: 'r' read, 'w' write, 'i' header only; further characters go to the
// plug-in's file open; ",ext" chooses the plug-in by that extension.
OXA_Handle* OXA_Open(const char* path, const char* mode);
// Non-zero when the image could not be closed or, for a write, did not take
// the target's place; errno then holds the cause: that of the first write
// step that failed when the image was not written whole.
int OXA_Close(OXA_Handle* handle);

int OXA_ReadRgbLine(OXA_Handle* handle, int row, uint8_t* rgb);
int OXA_ReadIndexLine(OXA_Handle* handle, int row, int32_t* indices);
int OXA_ReadMultiLine(OXA_Handle* handle, int row, uint8_t* levels);
void OXA_SetColorways(OXA_Handle* handle, int colorway);

int OXA_WriteInfo(OXA_Handle* handle);
int OXA_WriteRgbLine(OXA_Handle* handle, const uint8_t* rgb);
int OXA_WriteIndexLine(OXA_Handle* handle, const uint16_t* indices);
int OXA_WriteRawLine(OXA_Handle* handle, void* arg);
int OXA_WriteRleLine(OXA_Handle* handle, const uint16_t* runs, int shift);

namespace oxa::testing {
// Forget the format table and take plug-ins from `dir` at the next scan
// (nullptr: the usual directory). Returns how often the directory was scanned.
int ResetFormatTable(const char* dir);
int ScanCount();
// Source of the working file's name parts (seconds, random); fixed in tests.
void SetNameSource(uint32_t (*seconds)(), uint32_t (*random)());
}  // namespace oxa::testing

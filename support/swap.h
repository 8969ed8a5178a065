// Byte-order helpers shared by the container, several plug-ins and the service.
#pragma once

#include <cstddef>
#include <cstdint>

// Exchange the two bytes at p.
void swap16(void* p);
// Reverse the four bytes at p.
void swap32(void* p);
// Apply swap16 / swap32 to n consecutive values starting at p.
void swap16_array(void* p, size_t n);
void swap32_array(void* p, size_t n);

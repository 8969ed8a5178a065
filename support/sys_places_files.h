// Where the places list reads the system's mount tables (tests point it at
// files of their own).
#pragma once

namespace kex::places {

void SetMountTables(const char* mtab, const char* rfstab);

}  // namespace kex::places

// Places to browse from (documents, desktop, network mounts) and a directory
// tree loaded level by level.
#pragma once

#include <cstdint>

// One entry of the places list.
struct Sys_Place {
    char label[40];   // shown to the user
    char path[87];    // '/' as separator
    char server[65];  // server of a network mount, else empty
    uint32_t flags;   // bits 2-7: the entry's index
};

constexpr int SYS_MAX_PLACES = 50;

// Rebuilds the process-wide table (not for concurrent use) and returns it.
Sys_Place* Sys_GetPlaces(int* count);
// Byte-wise order of two places' labels, for qsort.
int Sys_ComparePlaces(const void* a, const void* b);

// One directory of a tree.
struct Sys_DirNode {
    uint8_t open;   // its children are shown
    uint8_t depth;  // 0 for the root
    uint8_t mark;   // kept for the caller
    char path[253];
    char* name;  // the last component inside path; the root's whole path
    int16_t child_count;
    Sys_DirNode* children;  // one block of child_count nodes, or none
};

// A root with two levels of sub-directories loaded; the caller frees it.
Sys_DirNode* Sys_CreateDirTree(const char* root);
// (Re)loads the node's sub-directories, sorted by name without regard to case.
void Sys_ExpandDirNode(Sys_DirNode* node);
// Writes the rows a tree view shows below the node (open children followed by
// their own rows) and returns their number; with no array, only counts them.
int Sys_FlattenDirTree(Sys_DirNode* node, Sys_DirNode** out);
void Sys_ClearDirMarks(Sys_DirNode* node);
int Sys_HasDirMark(Sys_DirNode* node);
// Frees the node's branch, and the node itself when it is a root.
void Sys_FreeDirTree(Sys_DirNode* node);

// Directory trees, loaded one level at a time.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/sys.h"
#include "support/sys_places.h"

namespace {

// The longest path a node can hold, leaving one byte of the path array for the terminator.
constexpr size_t kPathMax = sizeof(Sys_DirNode::path) - 1;

// Frees the children's branches and their block.
void FreeChildren(Sys_DirNode* node) {
    for (int i = 0; i < node->child_count; ++i) FreeChildren(&node->children[i]);
    std::free(node->children);
    node->children = nullptr;
    node->child_count = 0;
}

}  // namespace

// Replaces the node's children with its sub-directories, sorted by name. An empty or failed
// listing returns early and leaves the node as it was.
void Sys_ExpandDirNode(Sys_DirNode* node) {
    if (!node) return;
    // Whole names: an entry keeps only the first 39 characters of one.
    const std::vector<Sys_ListedEntry> list =
        Sys_ListDirNamed(node->path, "*", SYS_LIST_DIRS, SYS_SORT_NAME);
    if (list.empty()) return;
    const std::string base = node->path;
    const std::string prefix = !base.empty() && base.back() == '/' ? base : base + "/";
    std::vector<std::string> paths;
    for (size_t i = 0; i < list.size(); ++i) {
        // The parent entry, when present, comes first in a directory listing and is no child.
        if (i == 0 && list[i].name == "..") continue;
        const std::string path = prefix + list[i].name;
        // A path too long for the node is no directory the node could name.
        if (path.size() > kPathMax) continue;
        paths.push_back(path);
    }
    FreeChildren(node);
    // child_count is stored as int16_t, so at most 32767 children are kept.
    const size_t n = std::min<size_t>(paths.size(), INT16_MAX);
    if (n > 0) {
        node->children = static_cast<Sys_DirNode*>(std::calloc(n, sizeof(Sys_DirNode)));
        // If the allocation fails, the node is left with no children and a count of zero.
        if (!node->children) return;
    }
    for (size_t i = 0; i < n; ++i) {
        Sys_DirNode& child = node->children[i];
        std::memcpy(child.path, paths[i].c_str(), paths[i].size() + 1);
        // name points into the child's own path just past the parent prefix: root "/r" gives
        // prefix "/r/", so path "/r/A" gets the name "A".
        child.name = child.path + prefix.size();
        child.depth = static_cast<uint8_t>(node->depth + 1);
    }
    node->child_count = static_cast<int16_t>(n);
    // A reloaded node starts collapsed, so its fresh children are not flattened until it is opened
    // again.
    node->open = 0;
}

Sys_DirNode* Sys_CreateDirTree(const char* root) {
    if (!root || std::strlen(root) > kPathMax) return nullptr;
    auto* node = static_cast<Sys_DirNode*>(std::calloc(1, sizeof(Sys_DirNode)));
    if (!node) return nullptr;
    std::strcpy(node->path, root);
    node->name = node->path;
    // Two levels are loaded up front: the root's children, then each child's children, so each
    // first-level node can show at once whether it has sub-directories.
    Sys_ExpandDirNode(node);
    for (int i = 0; i < node->child_count; ++i) Sys_ExpandDirNode(&node->children[i]);
    return node;
}

// Returns the number of visible rows below the node, in display order, descending only into open
// children. With out null it only counts, so the caller can size the array first. When out is
// given, each recursive call writes just after the rows placed so far.
int Sys_FlattenDirTree(Sys_DirNode* node, Sys_DirNode** out) {
    if (!node) return 0;
    int rows = 0;
    for (int i = 0; i < node->child_count; ++i) {
        Sys_DirNode* child = &node->children[i];
        if (out) out[rows] = child;
        ++rows;
        if (child->open) rows += Sys_FlattenDirTree(child, out ? out + rows : nullptr);
    }
    return rows;
}

void Sys_ClearDirMarks(Sys_DirNode* node) {
    if (!node) return;
    node->mark = 0;
    for (int i = 0; i < node->child_count; ++i) Sys_ClearDirMarks(&node->children[i]);
}

int Sys_HasDirMark(Sys_DirNode* node) {
    if (!node) return 0;
    if (node->mark) return 1;
    for (int i = 0; i < node->child_count; ++i)
        if (Sys_HasDirMark(&node->children[i])) return 1;
    return 0;
}

void Sys_FreeDirTree(Sys_DirNode* node) {
    if (!node) return;
    FreeChildren(node);
    // Only a root, at depth 0, was allocated by itself; a branch lives inside its parent's
    // children block, so it loses only its children.
    if (node->depth == 0) std::free(node);
}

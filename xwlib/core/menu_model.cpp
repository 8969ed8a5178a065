// Menu tables and the menus built from them.
#include "xwlib/core/menu_model.h"

#include <cstring>

namespace xw {

namespace {

// Tables nest this deep at most: a table that holds itself ends here.
constexpr int kMaxDepth = 16;

bool IsColour(const XwMenuItem& entry) {
    return (entry.flags & XW_MENU_COLOR) != 0;
}

std::string Shown(const char* label, uint32_t flags, size_t max) {
    std::string text = label ? label : "";
    // The dots are added before truncating, so a long label can lose them.
    if (flags & XW_MENU_DOTS) text += "...";
    if (text.size() > max) text.resize(max);
    return text;
}

// Fills the item from the entry: the common part of building and XwMenuModify.
void Describe(BuiltItem& item, XwMenuItem* entry, int index, size_t max, int depth);

BuiltMenu* Build(XwMenuItem* table, int depth) {
    if (!table) return nullptr;
    // table[0] carries the built menu and its mark for the whole table, so a table is built once
    // and later calls return the same menu.
    if ((table[0].flags & XW_MENU_BUILT) && table[0].menu)
        return static_cast<BuiltMenu*>(table[0].menu);
    // Deeper tables get no menu; the entry holding them still appears, with no sub-menu.
    if (depth > kMaxDepth) return nullptr;
    auto* menu = new BuiltMenu;
    menu->table = table;
    // Marked first, so that a table holding itself is not built twice.
    table[0].menu = menu;
    table[0].flags |= XW_MENU_BUILT;
    // A table ends at the first entry with a null label.
    for (int i = 0; table[i].label; ++i) {
        XwMenuItem& entry = table[i];
        // Hidden entries get no item and their position field keeps its old value.
        if (entry.flags & XW_MENU_HIDDEN) continue;
        BuiltItem item;
        Describe(item, &entry, i, kMenuLabelMax, depth);
        // position is the entry's index among the visible items.
        entry.position = static_cast<int>(menu->items.size());
        menu->items.push_back(item);
        if ((entry.flags & XW_MENU_RADIO) && (entry.flags & XW_MENU_CHECKED)) {
            const size_t last = std::min(static_cast<size_t>(i), menu->items.size() - 1);
            // A checked radio entry unchecks every item built before it in this menu, so the last
            // checked one wins.
            for (size_t p = 0; p <= last; ++p) menu->items[p].checked = false;
            menu->items.back().checked = true;
            menu->items.back().radio = true;
        }
    }
    return menu;
}

void Describe(BuiltItem& item, XwMenuItem* entry, int index, size_t max, int depth) {
    // The item is reset first, so XwMenuModify drops sub-menu, separator and colour state the
    // entry no longer has.
    item = BuiltItem{};
    item.entry = entry;
    item.greyed = (entry->flags & XW_MENU_DISABLED) != 0;
    // An id above 65535 is read as a pointer to a sub-table; its label is shown without dots.
    if (IsSubTable(*entry)) {
        item.text = Shown(entry->label, 0, max);
        item.sub = Build(reinterpret_cast<XwMenuItem*>(entry->id), depth + 1);
        return;
    }
    item.text = Shown(entry->label, entry->flags, max);
    // An empty or null label makes a separator.
    item.separator = !entry->label || !*entry->label;
    item.checked = (entry->flags & XW_MENU_CHECKED) != 0;
    item.colour = IsColour(*entry);
    // A colour entry's platform id is the complement of its index; the event
    // carries its low 16 bits.
    item.command = item.colour ? (~index & 0xFFFF) : static_cast<int>(entry->id);
}

void Destroy(BuiltMenu* menu, int depth) {
    if (!menu || depth > kMaxDepth) return;
    XwMenuItem* table = menu->table;
    // The mark is cleared before deleting, so BuiltOf reports the table as unbuilt afterwards.
    table[0].menu = nullptr;
    table[0].flags &= ~XW_MENU_BUILT;
    for (BuiltItem& item : menu->items) {
        // Skipping a sub-menu equal to this menu keeps a self-holding table from being deleted
        // twice.
        if (!item.sub || item.sub == menu || !item.entry) continue;
        // A table shared by two entries is destroyed through the first one only.
        const auto* sub_table = reinterpret_cast<const XwMenuItem*>(item.entry->id);
        if (sub_table[0].menu == item.sub) Destroy(item.sub, depth + 1);
    }
    delete menu;
}

bool Locate(XwMenuItem* table, intptr_t id, XwMenuItem** holder, int* index, int depth) {
    if (!table || depth > kMaxDepth) return false;
    // Ids above 65535 are pointers, so they match only sub-table entries and small ids only
    // commands; the search is depth-first and the first match wins.
    const bool pointer = id > 65535;
    for (int i = 0; table[i].label; ++i) {
        XwMenuItem& entry = table[i];
        if (IsColour(entry)) continue;
        if (entry.id == id && (pointer == IsSubTable(entry))) {
            *holder = table;
            *index = i;
            return true;
        }
        if (IsSubTable(entry) &&
            Locate(reinterpret_cast<XwMenuItem*>(entry.id), id, holder, index, depth + 1))
            return true;
    }
    return false;
}

BuiltItem* ByCommand(BuiltMenu* menu, int command, int depth) {
    if (!menu || depth > kMaxDepth) return nullptr;
    for (BuiltItem& item : menu->items) {
        // Sub-menus are searched depth-first in item order; colour items never match, since their
        // command is a complemented index.
        if (item.sub) {
            if (BuiltItem* found = ByCommand(item.sub, command, depth + 1)) return found;
        } else if (!item.colour && item.command == command) {
            return &item;
        }
    }
    return nullptr;
}

XwMenuItem* TableOf(XwMenuItem* table, const BuiltMenu* menu, int depth) {
    if (!table || depth > kMaxDepth) return nullptr;
    // Found when the table's first entry caches that menu.
    if (table[0].menu == menu) return table;
    for (int i = 0; table[i].label; ++i)
        if (IsSubTable(table[i]))
            if (XwMenuItem* found =
                    TableOf(reinterpret_cast<XwMenuItem*>(table[i].id), menu, depth + 1))
                return found;
    return nullptr;
}

// Checks the entry `id` and clears the others among the commands first..last,
// in the table and its sub-tables.
void RadioRange(XwMenuItem* table, int first, int last, int id, int depth) {
    if (!table || depth > kMaxDepth) return;
    for (int i = 0; table[i].label; ++i) {
        XwMenuItem& e = table[i];
        if (IsSubTable(e)) {
            RadioRange(reinterpret_cast<XwMenuItem*>(e.id), first, last, id, depth + 1);
            continue;
        }
        // Colour entries and commands outside first..last keep their state.
        if (IsColour(e) || e.id < first || e.id > last) continue;
        const bool chosen = e.id == id;
        if (chosen)
            e.flags |= XW_MENU_CHECKED;
        else
            e.flags &= ~XW_MENU_CHECKED;
        // The table flag always changes; the built item only when this table has been built.
        if (BuiltItem* item = ItemOf(table, i)) {
            item->checked = chosen;
            item->radio = chosen;
        }
    }
}

}  // namespace

bool IsSubTable(const XwMenuItem& entry) {
    return !IsColour(entry) && entry.id > 65535;
}

BuiltMenu* BuildMenu(XwMenuItem* table) {
    return Build(table, 0);
}

BuiltMenu* BuiltOf(const XwMenuItem* table) {
    // A table without the mark has no menu, whatever its menu field holds.
    if (!table || !(table[0].flags & XW_MENU_BUILT)) return nullptr;
    return static_cast<BuiltMenu*>(table[0].menu);
}

bool LocateEntry(XwMenuItem* table, intptr_t id, XwMenuItem** holder, int* index) {
    return Locate(table, id, holder, index, 0);
}

BuiltItem* ItemOf(XwMenuItem* holder, int index) {
    BuiltMenu* menu = BuiltOf(holder);
    if (!menu) return nullptr;
    // Matched by entry address, so the index must be into the same holder table.
    for (BuiltItem& item : menu->items)
        if (item.entry == &holder[index]) return &item;
    return nullptr;
}

BuiltItem* ItemByCommand(BuiltMenu* menu, int command) {
    return ByCommand(menu, command, 0);
}

BuiltMenu* PlaceholderMenu() {
    // Built once on first use and never freed: a single blank item, shared by every caller.
    static BuiltMenu* menu = [] {
        auto* m = new BuiltMenu;
        BuiltItem item;
        item.text.assign(1, ' ');
        m->items.push_back(item);
        return m;
    }();
    return menu;
}

XwMenuItem* TableOfMenu(XwMenuItem* table, const BuiltMenu* menu) {
    return TableOf(table, menu, 0);
}

}  // namespace xw

using xw::BuiltItem;
using xw::BuiltMenu;

void XwFreeMenu(XwMenuItem* table) {
    xw::Destroy(xw::BuiltOf(table), 0);
}

XwMenuItem* XwMenuFind(XwMenuItem* table, intptr_t id) {
    XwMenuItem* holder = nullptr;
    int index = 0;
    return xw::LocateEntry(table, id, &holder, &index) ? &holder[index] : nullptr;
}

void XwMenuEnable(XwMenuItem* table, intptr_t id, int enable) {
    XwMenuItem* holder = nullptr;
    int index = 0;
    if (!xw::LocateEntry(table, id, &holder, &index)) return;
    XwMenuItem& entry = holder[index];
    if (enable)
        entry.flags &= ~XW_MENU_DISABLED;
    else
        entry.flags |= XW_MENU_DISABLED;
    // Builds the table if needed so that the item below can be found; an already built table is
    // reused.
    xw::BuildMenu(table);
    // The item is greyed in its own menu, however deep its table lies.
    if (BuiltItem* item = xw::ItemOf(holder, index)) item->greyed = !enable;
}

void XwMenuSetLabel(XwMenuItem* table, intptr_t id, const char* label) {
    // Only the table's label changes; a built item keeps its old text.
    if (XwMenuItem* entry = XwMenuFind(table, id)) entry->label = label;
}

void XwMenuGetLabel(XwMenuItem* table, intptr_t id, char* buffer) {
    if (!buffer) return;
    buffer[0] = 0;
    XwMenuItem* entry = XwMenuFind(table, id);
    if (!entry || !entry->label) return;
    // At most kLabelCopyMax bytes are copied plus a terminator, so the buffer needs kLabelCopyMax
    // + 1 bytes.
    const size_t n = strnlen(entry->label, xw::kLabelCopyMax);
    std::memcpy(buffer, entry->label, n);
    buffer[n] = 0;
}

void XwMenuSetFlags(XwMenuItem* table, intptr_t id, uint32_t flags) {
    // Replaces all flags, XW_MENU_BUILT on the first entry included, and leaves the built item as
    // it was.
    if (XwMenuItem* entry = XwMenuFind(table, id)) entry->flags = flags;
}

void XwMenuModify(XwMenuItem* table, intptr_t id, const char* label, uint32_t flags,
                  intptr_t new_id) {
    XwMenuItem* holder = nullptr;
    int index = 0;
    if (!xw::LocateEntry(table, id, &holder, &index)) return;
    XwMenuItem& entry = holder[index];
    entry.label = label;
    // The entry's own built mark survives, which matters for the first entry, where the table's
    // mark lives.
    entry.flags = (entry.flags & XW_MENU_BUILT) | (flags & ~XW_MENU_BUILT);
    entry.id = new_id;
    xw::BuildMenu(table);
    // The item is redescribed with depth 0 and the longer modified-label limit; a new sub-table id
    // builds its menu there.
    if (BuiltItem* item = xw::ItemOf(holder, index))
        xw::Describe(*item, &entry, index, xw::kModifiedLabelMax, 0);
}

void XwMenuCheck(XwMenuItem* table, intptr_t id, int check) {
    // Changes only the built item, never the table's XW_MENU_CHECKED flag, and ends any radio
    // mark.
    if (BuiltItem* item = xw::ItemByCommand(xw::BuildMenu(table), static_cast<int>(id))) {
        item->checked = check != 0;
        item->radio = false;
    }
}

int XwMenuIsChecked(XwMenuItem* table, intptr_t id) {
    // An unbuilt table reads as unchecked, since it is not built here.
    BuiltItem* item = xw::ItemByCommand(xw::BuiltOf(table), static_cast<int>(id));
    return item && item->checked ? 1 : 0;
}

void XwMenuRadio(XwMenuItem* table, int first, int last, int id) {
    if (!table) return;
    xw::BuildMenu(table);
    // With first 0, last is ignored and every plain top-level entry is set, checked only where its
    // id equals id.
    if (first == 0) {
        // The whole top level, by position.
        for (int i = 0; table[i].label; ++i) {
            if (table[i].flags & XW_MENU_COLOR || xw::IsSubTable(table[i])) continue;
            const bool chosen = table[i].id == id;
            if (chosen)
                table[i].flags |= XW_MENU_CHECKED;
            else
                table[i].flags &= ~XW_MENU_CHECKED;
            if (BuiltItem* item = xw::ItemOf(table, i)) {
                item->checked = chosen;
                item->radio = chosen;
            }
        }
        return;
    }
    // Commands first to last inclusive, wherever they lie.
    xw::RadioRange(table, first, last, id, 0);
}

int XwMenuFirstChecked(XwMenuItem* table, int from, int to) {
    if (!table) return 0;
    XwMenuItem* holder = table;
    int index = 0;
    // from 0 scans the top level from its first entry; otherwise the scan starts at from's entry
    // in its own table and stops after the entry with id to.
    if (from != 0 && !xw::LocateEntry(table, from, &holder, &index)) return 0;
    for (int i = index; holder[i].label; ++i) {
        const XwMenuItem& e = holder[i];
        // Reads the table flags only, so a check set by XwMenuCheck alone is not seen.
        if (!(e.flags & XW_MENU_COLOR) && !xw::IsSubTable(e) && (e.flags & XW_MENU_CHECKED))
            return static_cast<int>(e.id);
        if (from != 0 && e.id == to) break;
    }
    return 0;
}

// WinTab, looked up at start-up by name; without it pressure stays as it is.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "support/sys.h"
#include "xwlib/core/tablet_math.h"
#include "xwlib/x/backend.h"

namespace xw::x {

namespace {

// The parts of the published interface the toolkit uses.
constexpr unsigned kWtiDefSysCtx = 4, kWtiDevices = 100, kWtiCursors = 200;
constexpr unsigned kDvcNPressure = 15, kCsrButtonMap = 5, kCsrNpButton = 9, kCsrNpBtnMarks = 10;
constexpr unsigned kPkCursor = 0x20, kPkButtons = 0x40, kPkX = 0x80, kPkY = 0x100,
                   kPkNormalPressure = 0x400;

struct Axis {
    int32_t minimum, maximum;
    uint32_t units, resolution;
};

struct LogContext {
    char name[40];
    uint32_t options, status, locks, msg_base, device, pkt_rate;
    uint32_t pkt_data, pkt_mode, move_mask, btn_dn_mask, btn_up_mask;
    int32_t in_org_x, in_org_y, in_org_z, in_ext_x, in_ext_y, in_ext_z;
    int32_t out_org_x, out_org_y, out_org_z, out_ext_x, out_ext_y, out_ext_z;
    uint32_t sens_x, sens_y, sens_z;
    int32_t sys_mode, sys_org_x, sys_org_y, sys_ext_x, sys_ext_y;
    uint32_t sys_sens_x, sys_sens_y;
};

// Fields are listed in ascending order of their kPk bits (cursor, buttons, x, y, normal pressure),
// the order in which WinTab lays out a packet for the pkt_data mask set in XwOpenTablet.
struct Packet {
    uint32_t cursor, buttons;
    int32_t x, y;
    uint32_t normal_pressure;
};

using InfoFn = unsigned (*)(unsigned, unsigned, void*);
using OpenFn = void* (*)(unsigned long, LogContext*, int);
using PacketsGetFn = int (*)(void*, int, void*);
using CloseFn = int (*)(void*);
using OverlapFn = int (*)(void*, int);
using GetFn = int (*)(void*, LogContext*);
using QueueSizeSetFn = int (*)(void*, int);

// All tablet state lives in the single g_tablet; assigning Tablet{} resets every pointer to null,
// so each entry point other than LoadTablet checks library or context first.
struct Tablet {
    void* library = nullptr;
    InfoFn info = nullptr;
    OpenFn open = nullptr;
    PacketsGetFn packets_get = nullptr;
    CloseFn close = nullptr;
    OverlapFn overlap = nullptr;
    GetFn get = nullptr;
    QueueSizeSetFn queue_size_set = nullptr;
    void* context = nullptr;
    // -1 is a value no cursor number reaches, so the first packet always makes XwTabletPressure
    // call XwTabletInfo.
    long last_cursor = -1;
    // 255 means no pressure button; XwTabletPressure only tests bits below 32.
    unsigned pressure_button = 255;
    PressureAxis axis;
} g_tablet;

// Values a tablet reports, kept within what the arithmetic can take.
int Narrow(int64_t v) {
    // Clamping to half the int32 range keeps a sum or difference of two narrowed values within
    // int; for example, maximum INT32_MAX and minimum INT32_MIN give 4294967295, which becomes
    // 1073741823.
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
}

template <class F>
bool Bind(F& fn, const char* name) {
    // Needs g_tablet.library set; the symbol is cast to F's type with no check that the signature
    // matches.
    fn = reinterpret_cast<F>(Sys_GetSymbol(g_tablet.library, name));
    return fn != nullptr;
}

}  // namespace

void LoadTablet() {
    Tablet& t = g_tablet;
    t.library = Sys_LoadLibrary("WinTab32.dll", 0);
    if (!t.library) return;
    // The && chain stops at the first missing symbol, leaving the later pointers null, but that
    // case ends in the reset below.
    const bool bound = Bind(t.info, "WTInfoA") && Bind(t.open, "WTOpenA") &&
                       Bind(t.packets_get, "WTPacketsGet") && Bind(t.close, "WTClose") &&
                       Bind(t.overlap, "WTOverlap") && Bind(t.get, "WTGetA") &&
                       Bind(t.queue_size_set, "WTQueueSizeSet");
    // The library is kept only if every function was found and info(0, 0, nullptr) answers
    // non-zero; otherwise it is freed and the state reset, so every later call sees no library.
    if (bound && t.info(0, 0, nullptr) != 0) return;
    Sys_FreeLibrary(t.library);
    t = Tablet{};
}

void CloseTablet() {
    Tablet& t = g_tablet;
    if (!t.library) return;
    // The context is closed before the library is freed, because close lives in that library.
    if (t.context) t.close(t.context);
    Sys_FreeLibrary(t.library);
    t = Tablet{};
}

void ActivateTablet() {
    if (g_tablet.context) g_tablet.overlap(g_tablet.context, 1);
}

int TabletPressure() {
    // If there is no context or no packet, XwEvent.pressure keeps its previous value.
    XwTabletPressure();
    return XwEvent.pressure;
}

}  // namespace xw::x

using xw::x::g_tablet;

void* XwOpenTablet(unsigned long window) {
    auto& t = g_tablet;
    if (!t.library) return nullptr;
    xw::x::LogContext ctx{};
    // Starts from the default system context and overrides only the fields below.
    t.info(xw::x::kWtiDefSysCtx, 0, &ctx);
    std::snprintf(ctx.name, sizeof ctx.name, "Quillon Digitizing %lx",
                  reinterpret_cast<unsigned long>(XwInstance));
    const unsigned data =
        xw::x::kPkCursor | xw::x::kPkButtons | xw::x::kPkX | xw::x::kPkY | xw::x::kPkNormalPressure;
    ctx.pkt_data = data;
    ctx.pkt_mode = 0;
    ctx.move_mask = data;
    // The same buttons report both press and release.
    ctx.btn_up_mask = ctx.btn_dn_mask;
    ctx.out_org_x = ctx.out_org_y = 0;
    ctx.out_ext_x = XwScreenWidth;
    // Output spans the screen; the negative y extent inverts the vertical direction of the output.
    ctx.out_ext_y = -XwScreenHeight;
    t.context = t.open(window, &ctx, 1);
    // With a queue of one packet, XwTabletPressure reads at most one packet each time.
    if (t.context) t.queue_size_set(t.context, 1);
    return t.context;
}

void XwTabletInfo() {
    auto& t = g_tablet;
    if (!t.context) return;
    const unsigned cursor =
        xw::x::kWtiCursors + static_cast<unsigned>(t.last_cursor < 0 ? 0 : t.last_cursor);
    unsigned char button = 255;
    // Reset first, so a failed query leaves no pressure button.
    t.pressure_button = 255;
    if (t.info(cursor, xw::x::kCsrNpButton, &button)) t.pressure_button = button;
    unsigned char map[32] = {};
    const unsigned length = t.info(cursor, xw::x::kCsrButtonMap, map);
    // The logical button is mapped through the cursor's button map only when the index lies within
    // the returned length and the array; otherwise the unmapped number stays.
    if (t.pressure_button < length && t.pressure_button < sizeof map)
        t.pressure_button = map[t.pressure_button];
    xw::x::LogContext ctx{};
    xw::x::Axis axis{};
    // get learns which device the context uses, and that device's pressure axis then comes from
    // category kWtiDevices plus the device index.
    if (t.get(t.context, &ctx) &&
        t.info(xw::x::kWtiDevices + ctx.device, xw::x::kDvcNPressure, &axis)) {
        t.axis.minimum = axis.minimum;
        t.axis.range = xw::x::Narrow(static_cast<int64_t>(axis.maximum) - axis.minimum);
    }
    uint32_t marks[2] = {};
    // marks[1] sets press_mark, and mark_range is the distance from it to the axis maximum;
    // minimum 0, range 1023 and mark 100 give 923.
    if (t.info(cursor, xw::x::kCsrNpBtnMarks, marks)) {
        t.axis.press_mark = xw::x::Narrow(marks[1]);
        t.axis.mark_range = xw::x::Narrow(static_cast<int64_t>(t.axis.minimum) + t.axis.range -
                                          static_cast<int64_t>(marks[1]));
    }
}

void XwTabletPressure() {
    auto& t = g_tablet;
    if (!t.context) return;
    xw::x::Packet packet{};
    if (t.packets_get(t.context, 1, &packet) < 1) return;
    // A new cursor can have another button map and marks, so these are reloaded before scaling.
    if (static_cast<long>(packet.cursor) != t.last_cursor) {
        t.last_cursor = packet.cursor;
        XwTabletInfo();
    }
    const bool button = t.pressure_button < 32 && (packet.buttons & (1u << t.pressure_button));
    XwEvent.pressure = xw::ScalePressure(t.axis, static_cast<int>(packet.normal_pressure), button);
}

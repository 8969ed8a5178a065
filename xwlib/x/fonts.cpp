// Fonts through Xft: short names and X11-style names, Latin-1 text.
#include "xwlib/x/fonts.h"

#include <fontconfig/fontconfig.h>

#include <cstring>

#include "xwlib/core/font_name.h"
#include "xwlib/core/layout.h"
#include "xwlib/x/conn.h"

// These are null until LoadStandardFonts runs. FontOf falls back to XwNormalFont whenever it is
// given a null font.
XwFont* XwNormalFont = nullptr;
XwFont* XwBoldFont = nullptr;
XwFont* XwNarrowFont = nullptr;
XwFont* XwAlertFont = nullptr;

namespace xw::x {

namespace {

// The default GUI font's face and character height.
constexpr const char* kDefaultFace = "sans-serif";
constexpr int kDefaultHeight = 12;
// XwFitText's result, overwritten by every call.
char g_fit[200];

// Builds a fontconfig request in which an empty face means sans-serif, a non-positive height means
// 12 pixels, weight 700 or more means bold, and italic is kept. If nothing opens, it falls back to
// the default face by name, which may still return null.
XftFont* Open(const FontRequest& request) {
    Conn& c = X();
    FcPattern* pattern = FcPatternCreate();
    const std::string face = request.face.empty() ? kDefaultFace : request.face;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE,
                       request.height > 0 ? request.height : kDefaultHeight);
    FcPatternAddInteger(pattern, FC_WEIGHT,
                        request.weight >= 700 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcResult result;
    FcPattern* match = XftFontMatch(c.dpy, c.screen, pattern, &result);
    // XftFontMatch returns a new pattern, so the request pattern can be destroyed at once.
    FcPatternDestroy(pattern);
    XftFont* font = match ? XftFontOpenPattern(c.dpy, match) : nullptr;
    // XftFontOpenPattern takes ownership of the match only on success, so it is destroyed here
    // only on failure.
    if (!font && match) FcPatternDestroy(match);
    if (!font) font = XftFontOpenName(c.dpy, c.screen, kDefaultFace);
    return font;
}

// Bytes are passed through unchanged as 8-bit characters, one glyph per byte.
const FcChar8* Latin1(const std::string& text) {
    return reinterpret_cast<const FcChar8*>(text.data());
}

}  // namespace

XftFont* FontOf(const XwFont* font) {
    if (!font) font = XwNormalFont;
    return font ? static_cast<XftFont*>(font->handle) : nullptr;
}

XwFont* NormalFont() {
    return XwNormalFont;
}

int TextWidth(const XwFont* font, const std::string& text) {
    XftFont* f = FontOf(font);
    if (!f || text.empty()) return 0;
    XGlyphInfo info{};
    XftTextExtents8(X().dpy, f, Latin1(text), static_cast<int>(text.size()), &info);
    // The advance width, which is where the next text would start, rather than the inked extent.
    return info.xOff;
}

int FontHeight(const XwFont* font) {
    XftFont* f = FontOf(font);
    return f ? f->ascent + f->descent : 0;
}

void DrawString(XftDraw* draw, const XwFont* font, int rgb, int x, int y, const std::string& text) {
    XftFont* f = FontOf(font);
    if (!draw || !f || text.empty()) return;
    XftColor color = XftColorOf(rgb);
    // y is the top of the text, and the baseline is drawn at y + ascent.
    XftDrawString8(draw, &color, f, x, y + f->ascent, Latin1(text), static_cast<int>(text.size()));
}

void LoadStandardFonts() {
    XwNormalFont = XwLoadFont("Normal");
    XwBoldFont = XwLoadFont("Bold");
    XwNarrowFont = XwLoadFont("Narrow");
    // The alert font is requested by an X11-style name, which ParseFontName turns into a request.
    XwAlertFont = XwLoadFont("-*-Arial-bold-r-normal-*-16-*-*-*-*-*-*-*");
}

}  // namespace xw::x

XwFont* XwLoadFont(const char* name) {
    XftFont* f = xw::x::Open(xw::ParseFontName(name ? name : "Normal"));
    if (!f) return nullptr;
    auto* font = new XwFont{};
    font->handle = f;
    font->ascent = f->ascent;
    font->descent = f->descent;
    // The mean advance of the letters, as the platform reports it.
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    XGlyphInfo info{};
    XftTextExtents8(xw::x::X().dpy, f, reinterpret_cast<const FcChar8*>(kLetters),
                    sizeof kLetters - 1, &info);
    // Divides by the 52 letters, with +26 rounding to the nearest pixel; an advance of 338 gives
    // (338 + 26) / 52 = 7.
    font->average_width = (info.xOff + 26) / 52;
    return font;
}

int XwTextWidth(XwFont* font, const char* text) {
    return text ? xw::x::TextWidth(font, text) : 0;
}

// The text is cut to 199 bytes, and then to the length FitLength allows within width. The returned
// pointer is to a shared buffer that the next call overwrites.
const char* XwFitText(XwFont* font, const char* text, int width) {
    std::string s = text ? text : "";
    if (s.size() >= sizeof xw::x::g_fit) s.resize(sizeof xw::x::g_fit - 1);
    const size_t n =
        xw::FitLength(s, width, [font](const std::string& t) { return xw::x::TextWidth(font, t); });
    std::memcpy(xw::x::g_fit, s.data(), n);
    xw::x::g_fit[n] = 0;
    return xw::x::g_fit;
}

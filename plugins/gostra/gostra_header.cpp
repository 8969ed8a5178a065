// PostScript writer: the DSC comment header and the image prolog.
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "imagefmt/plugin_clock.h"
#include "plugins/gostra/gostra_state.h"

namespace gostra {
namespace {

// Text with numbers in the C locale, whatever the process's locale.
class Text {
public:
    Text& operator<<(std::string_view s) {
        text_ += s;
        return *this;
    }
    Text& operator<<(int64_t v) {
        char buf[24];
        // 24 characters hold any int64_t, which needs at most 20 including the sign.
        text_.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
        return *this;
    }
    Text& operator<<(int v) { return *this << int64_t{v}; }
    // "%.<digits>f"
    Text& Fixed(double v, int digits) {
        char buf[400];
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, digits);
        // If the text would not fit, to_chars fails and nothing is appended.
        text_.append(buf, r.ec == std::errc() ? r.ptr : buf);
        return *this;
    }
    // Text that reaches a comment line, without control characters.
    Text& Clean(std::string_view s) {
        for (char c : s)
            if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) text_ += c;
        return *this;
    }
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
};

// The editor saves without a resolution: such an image is sized at 10 pixels
// per millimetre, the editor's own default.
double PerMillimetre(double resolution) {
    // Zero, negative, NaN and infinite resolutions all fall back to 10.
    return resolution > 0 && std::isfinite(resolution) ? resolution : 10.0;
}

std::string CreationDate() {
    const time_t now = oxa::Now();
    struct tm local = {};
    char buf[64] = {};
    // If localtime_r fails, buf stays zeroed and the date is empty.
    if (localtime_r(&now, &local)) std::strftime(buf, sizeof buf, "%d/%m/%Y %H:%M", &local);
    return buf;
}

// Repeats of a repeat size over an image size, rounded up; 0 for no size.
int64_t RepeatCount(int32_t size, int32_t over) {
    // Example: a size of 250 over 100 gives 3.
    return size != 0 ? static_cast<int64_t>(std::ceil(static_cast<double>(size) / over)) : 0;
}

// The inks after the paper, each with the palette entries (1-based) in which it prints.
void InkLines(Text& t, const OXA_ImageInfo& info) {
    if (!info.inks) return;
    // Entry 0 is skipped; the first listed ink opens %%FlatSeparation and later ones continue with
    // %%+.
    for (int r = 1; r < info.inkCount; ++r) {
        const OXA_Ink& ink = info.inks[r];
        t << (r == 1 ? "%%FlatSeparation: " : "%%+ ");
        // strnlen bounds the name by its array, so a name filling the array needs no terminator;
        // an empty name is written as # and its index.
        const size_t nameLength = strnlen(ink.name, sizeof ink.name);
        if (nameLength)
            t.Clean({ink.name, nameLength});
        else
            t << "#" << r;
        // A null levelMap lists no entries; nonzero entries print 1-based, so {0, 1, 1} gives " 2
        // 3".
        for (int e = 0; ink.levelMap && e < info.paletteCount; ++e)
            if (ink.levelMap[e]) t << " " << e + 1;
        t << "\n";
    }
}

void PaletteHex(Text& t, const OXA_ImageInfo& info) {
    static constexpr char kDigits[] = "0123456789abcdef";
    int sinceBreak = 0;
    for (int i = 0; i < info.paletteCount; ++i) {
        const OXA_PaletteEntry& e = info.palette[i];
        const char hex[6] = {kDigits[e.red >> 4],   kDigits[e.red & 15],  kDigits[e.green >> 4],
                             kDigits[e.green & 15], kDigits[e.blue >> 4], kDigits[e.blue & 15]};
        t << std::string_view(hex, 6);
        sinceBreak += 6;
        // Six lowercase digits per entry, rrggbb; a line break follows every fourteenth entry, at
        // 84 characters.
        if (sinceBreak > 80) {
            t << "\n";
            sinceBreak = 0;
        }
    }
}

}  // namespace

std::string HeaderAndProlog(const OXA_Handle* h, const GostraState& s) {
    const OXA_ImageInfo& info = *h->info;
    const int32_t w = info.width, ht = info.height;
    // Width in points: pixels per millimetre times 25.4 / 72 is pixels per point, so at the
    // default 10, 300 pixels give about 85.04.
    const double x = w / (PerMillimetre(info.resolutionX) * 25.4 / 72);
    const double y = ht / (PerMillimetre(info.resolutionY) * 25.4 / 72);
    const char* const matrixEnd = "]\n";
    Text t;
    // Level 1 gives "%!PS-Adobe-2.0 EPSF-2.0", level 2 the 3.0 forms.
    t << "%!PS-Adobe-" << s.level + 1 << ".0 EPSF-" << s.level + 1 << ".0\n";
    t << "%%Creator: Calvera III OXA Library\n";
    t << "%%Title: ";
    t.Clean({h->finalName, strnlen(h->finalName, sizeof h->finalName)}) << "\n";
    t << "%%CreationDate: " << CreationDate() << "\n";
    t << "%%BoundingBox: 0 0 ";
    // The bounding box rounds up to whole points; the Calvera line keeps six decimals.
    t.Fixed(std::ceil(x), 0) << " ";
    t.Fixed(std::ceil(y), 0) << "\n";
    t << "%%CalveraBoundingBox: 0.0 0.0 ";
    t.Fixed(x, 6) << " ";
    t.Fixed(y, 6) << "\n";
    t << "%%Imagesize: " << w << " " << ht << "\n";
    if (info.repeatFlag)
        t << "%%RepeatCount: " << RepeatCount(info.repeatHeight, w) << " "
          << RepeatCount(info.repeatWidth, ht) << "\n";
    if (s.model == OXA_CM_PALETTE) InkLines(t, info);
    t << "%%EndComments\n";
    t << "gsave\n";
    // The page is one point larger than the rounded-up box in each direction.
    if (s.setPageParams) {
        t << "statusdict begin ";
        t.Fixed(std::ceil(x) + 1, 0) << " ";
        t.Fixed(std::ceil(y) + 1, 0) << " 0 1 setpageparams end\n";
    }

    // Palette images ignore the level: the data is always hex text of RunLengthDecode packets, and
    // the prolog ends with its own showpage.
    if (s.model == OXA_CM_PALETTE) {
        t << "/picstr " << w << " string def\n";
        t << "/pal <\n";
        PaletteHex(t, info);
        t << "\n> def\n";
        t << "/DisplayImage {\n";
        t << "  gsave\n";
        t << "  ";
        t.Fixed(x, 6) << " ";
        t.Fixed(y, 6) << " scale\n";
        // hival is paletteCount - 1, so sample values index pal from 0.
        t << "  [/Indexed /DeviceRGB " << info.paletteCount - 1 << " pal] setcolorspace\n";
        t << "  <<  /ImageType 1\n";
        t << "      /Width " << w << "\n";
        t << "      /Height " << ht << "\n";
        t << "      /BitsPerComponent 8\n";
        // [w 0 0 -h 0 h] maps the first row of data to the top of the unit square.
        t << "      /ImageMatrix [" << w << " 0 0 " << -int64_t{ht} << " 0 " << ht << matrixEnd;
        t << "      /Decode [0 255]\n";
        t << "      /DataSource currentfile /ASCIIHexDecode filter /RunLengthDecode filter\n";
        t << "  >> image\n";
        t << "  grestore\n";
        t << "  showpage\n";
        t << "} def\n";
        t << "DisplayImage\n";
        return t.Take();
    }

    t.Fixed(x, 6) << " ";
    t.Fixed(y, 6) << " scale\n";
    const bool colour = s.model == OXA_CM_TRUECOLOR;
    // Level 2 colour reads each plane into its own string; level 1 colour reads one interleaved
    // string of 3 × width bytes.
    if (colour && s.level == 2) {
        for (const char* plane : {"R", "G", "B"})
            t << "/picstr" << plane << " " << w << " string def\n";
    } else {
        // The bilevel row size comes from the state; grey takes one byte per pixel.
        const int64_t bytes = s.model == OXA_CM_BILEVEL ? s.bilevelRowBytes
                              : colour                  ? int64_t{w} * 3
                                                        : w;
        t << "/picstr " << bytes << " string def\n";
    }
    t << w << " " << ht << (s.model == OXA_CM_BILEVEL ? " 1\n" : " 8\n");
    t << "[" << w << " 0 0 " << -int64_t{ht} << " 0 " << ht << matrixEnd;
    // Level 1 reads hex text straight into picstr; level 2 decodes ASCII85 and then run-length
    // packets for each string.
    if (s.level == 1) {
        t << "{ currentfile picstr readhexstring pop }\n";
    } else {
        static constexpr const char* kStrings[3] = {"picstrR", "picstrG", "picstrB"};
        for (int i = 0; i < (colour ? 3 : 1); ++i)
            t << "{ currentfile /ASCII85Decode filter /RunLengthDecode filter "
              << (colour ? kStrings[i] : "picstr") << " readstring pop }\n";
    }
    // true 3 means one procedure per colour plane and false 3 one procedure of interleaved
    // samples; grey and bilevel use image.
    t << (colour ? (s.level == 1 ? "false 3\ncolorimage\n" : "true 3\ncolorimage\n") : "image\n");
    return t.Take();
}

}  // namespace gostra

// The four fonts XwInit loads.
#pragma once

namespace xw::x {

void LoadStandardFonts();

}  // namespace xw::x

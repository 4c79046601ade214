// SPDX-License-Identifier: MIT
// A picture as a PNG image: the SVG document rendered at its own size
// (800 x 600 for the plots) through librsvg and cairo, with the fonts that
// fontconfig finds for the SVG's font-family (DejaVu Sans where
// fonts-dejavu-core is installed). librsvg is loaded by the first call, so
// that a run without pictures does not load it. RenderPng: false with
// *error saying why when the library cannot be loaded, the document cannot
// be read or the image not made.
#ifndef VELTO_PLOT_PNG_H_
#define VELTO_PLOT_PNG_H_

#include <string>

namespace velto::plot {

bool RenderPng(const std::string& svg, std::string* png, std::string* error);

}  // namespace velto::plot

#endif  // VELTO_PLOT_PNG_H_

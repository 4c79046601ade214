// SPDX-License-Identifier: MIT
#include "plot/svg.h"

#include <cmath>
#include <cstdio>

#include "plot/text_metrics.h"

namespace velto::plot {

std::string Num(double x) {
  // printf would write "nan" or "inf", which SVG does not accept as a number.
  if (!std::isfinite(x)) return "0";
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.3f", x);
  // Zeros are stripped before the point, so 100 goes from "100.000" through "100." to "100"; the
  // point stops the loop before it eats the whole number's own zeros.
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  // A tiny negative such as -0.0001 prints as "-0.000" and is stripped to "-0".
  if (s == "-0") s = "0";
  return s;
}

std::string Escape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Unsigned, because where char is signed bytes from 0x80 up would be negative and fail the
    // range tests below.
    const unsigned char ch = static_cast<unsigned char>(s[i]);
    switch (ch) {
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '"': out += "&quot;"; continue;
      case '\'': out += "&apos;"; continue;
      default: break;
    }
    if (ch >= 0x20 && ch < 0x7f) {
      out += static_cast<char>(ch);
      continue;
    }
    // A whole UTF-8 sequence is kept; any other byte is not text XML allows.
    const size_t len = ch >= 0xf0 && ch < 0xf5 ? 4 : ch >= 0xe0 ? 3 : ch >= 0xc2 ? 2 : 0;
    // Bytes from 0xf5 up get length 3 above, hence their own test; a sequence cut off by the end
    // of s is dropped too.
    if (len == 0 || ch >= 0xf5 || i + len > s.size()) continue;
    bool ok = true;
    for (size_t k = 1; k < len; ++k)
      ok = ok && (static_cast<unsigned char>(s[i + k]) & 0xc0) == 0x80;
    // Only the lead byte is skipped; the next byte is examined afresh, so an ordinary character
    // after a broken lead survives.
    if (!ok) continue;
    out += s.substr(i, len);
    // The loop's own ++i steps over the last byte.
    i += len - 1;
  }
  return out;
}

Svg::Svg(int width, int height) {
  const std::string w = std::to_string(width), h = std::to_string(height);
  out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
         "\" viewBox=\"0 0 " + w + " " + h + "\" font-family=\"" + std::string(kFontFamily) +
         "\">\n";
}

void Svg::Element(std::string_view name, const std::string& attributes) {
  out_.append(static_cast<size_t>(2 * depth_), ' ');
  out_ += "<";
  out_ += name;
  out_ += " ";
  out_ += attributes;
  out_ += "/>\n";
}

void Svg::Text(const std::string& attributes, std::string_view text) {
  out_.append(static_cast<size_t>(2 * depth_), ' ');
  out_ += "<text " + attributes + ">" + Escape(text) + "</text>\n";
}

void Svg::Open(std::string_view name, const std::string& attributes) {
  out_.append(static_cast<size_t>(2 * depth_), ' ');
  out_ += "<";
  out_ += name;
  if (!attributes.empty()) {
    out_ += " ";
    out_ += attributes;
  }
  out_ += ">\n";
  ++depth_;
}

void Svg::Close(std::string_view name) {
  // Lowered before indenting, so the end tag lines up with its start tag. The caller must pass the
  // name given to the matching Open, as none is remembered.
  --depth_;
  out_.append(static_cast<size_t>(2 * depth_), ' ');
  out_ += "</";
  out_ += name;
  out_ += ">\n";
}

std::string Svg::Finish() {
  while (depth_ > 1) Close("g");
  // The root's end tag goes into the returned copy only, so out_ itself stays without it.
  return out_ + "</svg>\n";
}

}  // namespace velto::plot

// SPDX-License-Identifier: MIT
#include "plot/png.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>

namespace velto::plot {

namespace {

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool RenderPng(const std::string& svg, std::string* png, std::string* error) {
  GError* failure = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &failure);
  if (handle == nullptr) {
    *error = std::string("the picture could not be read: ") +
             (failure != nullptr ? failure->message : "unknown error");
    if (failure != nullptr) g_error_free(failure);
    return false;
  }
  gdouble width = 0, height = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) width = height = 0;
  const int w = static_cast<int>(std::ceil(width)), h = static_cast<int>(std::ceil(height));
  bool ok = w > 0 && h > 0;
  if (!ok) *error = "the picture has no size in pixels";
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  if (ok) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cr = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, static_cast<double>(w), static_cast<double>(h)};
    ok = rsvg_handle_render_document(handle, cr, &viewport, &failure) != FALSE;
    if (!ok) {
      *error = std::string("the picture could not be rendered: ") +
               (failure != nullptr ? failure->message : "unknown error");
      if (failure != nullptr) g_error_free(failure);
    }
  }
  if (ok) {
    png->clear();
    cairo_surface_flush(surface);
    const cairo_status_t s = cairo_surface_write_to_png_stream(surface, Append, png);
    ok = s == CAIRO_STATUS_SUCCESS;
    if (!ok) *error = std::string("the PNG image could not be made: ") + cairo_status_to_string(s);
  }
  if (cr != nullptr) cairo_destroy(cr);
  if (surface != nullptr) cairo_surface_destroy(surface);
  g_object_unref(handle);
  return ok;
}

}  // namespace velto::plot

// Fontconfig, under librsvg's text, keeps its configuration and font lists
// for the life of the process and frees them at no point the program can
// reach; in the sanitizer builds the leak checker is told that these are
// not the program's leaks.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELTO_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELTO_LEAK_CHECKED 1
#endif
#if defined(VELTO_LEAK_CHECKED)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
// Without a word on standard error about them.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

// SPDX-License-Identifier: MIT
#include "plot/png.h"

#include <cairo.h>
#include <dlfcn.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <cstring>

namespace velto::plot {

namespace {

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// librsvg, with cairo, GLib and the libraries under them (some fifty), is
// loaded when the first picture is rendered, not when the program starts:
// loading them costs about 12 ms, more than reading a small file, and most
// runs make no PNG. The functions used are looked up in it once.
struct Renderer {
  decltype(&rsvg_handle_new_from_data) handle_new_from_data = nullptr;
  decltype(&rsvg_handle_get_intrinsic_size_in_pixels) intrinsic_size = nullptr;
  decltype(&rsvg_handle_render_document) render_document = nullptr;
  decltype(&g_error_free) error_free = nullptr;
  decltype(&g_object_unref) object_unref = nullptr;
  decltype(&cairo_image_surface_create) image_surface_create = nullptr;
  decltype(&cairo_create) create = nullptr;
  decltype(&cairo_surface_flush) surface_flush = nullptr;
  decltype(&cairo_surface_write_to_png_stream) write_to_png_stream = nullptr;
  decltype(&cairo_status_to_string) status_to_string = nullptr;
  decltype(&cairo_destroy) destroy = nullptr;
  decltype(&cairo_surface_destroy) surface_destroy = nullptr;
  std::string failure;  // why the library could not be had, or empty
};

Renderer Load() {
  Renderer r;
  void* lib = dlopen("librsvg-2.so.2", RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) {
    const char* why = dlerror();
    r.failure = std::string("librsvg could not be loaded: ") + (why != nullptr ? why : "no reason given");
    return r;
  }
  // The library's symbols and those of the libraries it depends on.
  auto get = [&](auto* fn, const char* name) {
    void* sym = dlsym(lib, name);
    if (sym == nullptr && r.failure.empty()) r.failure = std::string("librsvg lacks ") + name;
    static_assert(sizeof *fn == sizeof sym, "a function pointer is an object pointer's size");
    std::memcpy(fn, &sym, sizeof sym);
  };
  get(&r.handle_new_from_data, "rsvg_handle_new_from_data");
  get(&r.intrinsic_size, "rsvg_handle_get_intrinsic_size_in_pixels");
  get(&r.render_document, "rsvg_handle_render_document");
  get(&r.error_free, "g_error_free");
  get(&r.object_unref, "g_object_unref");
  get(&r.image_surface_create, "cairo_image_surface_create");
  get(&r.create, "cairo_create");
  get(&r.surface_flush, "cairo_surface_flush");
  get(&r.write_to_png_stream, "cairo_surface_write_to_png_stream");
  get(&r.status_to_string, "cairo_status_to_string");
  get(&r.destroy, "cairo_destroy");
  get(&r.surface_destroy, "cairo_surface_destroy");
  return r;  // the library stays loaded for the life of the process
}

}  // namespace

bool RenderPng(const std::string& svg, std::string* png, std::string* error) {
  static const Renderer lib = Load();
  if (!lib.failure.empty()) {
    *error = "the PNG image could not be made: " + lib.failure;
    return false;
  }
  GError* failure = nullptr;
  RsvgHandle* handle =
      lib.handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &failure);
  if (handle == nullptr) {
    *error = std::string("the picture could not be read: ") +
             (failure != nullptr ? failure->message : "unknown error");
    if (failure != nullptr) lib.error_free(failure);
    return false;
  }
  gdouble width = 0, height = 0;
  if (!lib.intrinsic_size(handle, &width, &height)) width = height = 0;
  const int w = static_cast<int>(std::ceil(width)), h = static_cast<int>(std::ceil(height));
  bool ok = w > 0 && h > 0;
  if (!ok) *error = "the picture has no size in pixels";
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  if (ok) {
    surface = lib.image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cr = lib.create(surface);
    const RsvgRectangle viewport{0, 0, static_cast<double>(w), static_cast<double>(h)};
    ok = lib.render_document(handle, cr, &viewport, &failure) != FALSE;
    if (!ok) {
      *error = std::string("the picture could not be rendered: ") +
               (failure != nullptr ? failure->message : "unknown error");
      if (failure != nullptr) lib.error_free(failure);
    }
  }
  if (ok) {
    png->clear();
    lib.surface_flush(surface);
    const cairo_status_t s = lib.write_to_png_stream(surface, Append, png);
    ok = s == CAIRO_STATUS_SUCCESS;
    if (!ok) *error = std::string("the PNG image could not be made: ") + lib.status_to_string(s);
  }
  if (cr != nullptr) lib.destroy(cr);
  if (surface != nullptr) lib.surface_destroy(surface);
  lib.object_unref(handle);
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

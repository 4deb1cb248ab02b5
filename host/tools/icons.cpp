// Build tool: renders the program icon from its SVG source.
//
//   velmora-icons ICON.svg OUTDIR NAME
//
// Writes OUTDIR/hicolor/<n>x<n>/apps/NAME.png for the desktop's icon theme (16 to 512 pixels) and
// OUTDIR/NAME.ico, one icon group of six PNG images (16, 24, 32, 48, 64, 256) for Windows.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// Deleters for std::unique_ptr, so each cairo surface, cairo context and librsvg handle is
// released on every return path, including the early failure returns.
struct SurfaceFree {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextFree {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct HandleFree {
  void operator()(RsvgHandle* h) const { g_object_unref(h); }
};

// Draws the whole SVG document scaled into a size-by-size viewport on a transparent ARGB32
// surface, then encodes that surface as PNG into png; returns false if either step fails.
bool renderPng(RsvgHandle* svg, int size, Bytes& png) {
  std::unique_ptr<cairo_surface_t, SurfaceFree> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
  std::unique_ptr<cairo_t, ContextFree> cr(cairo_create(surface.get()));
  const RsvgRectangle viewport{0, 0, static_cast<double>(size), static_cast<double>(size)};
  if (!rsvg_handle_render_document(svg, cr.get(), &viewport, nullptr)) return false;
  // Flush so pending drawing reaches the pixel data before the PNG encoder reads it.
  cairo_surface_flush(surface.get());
  png.clear();
  // The lambda has no captures, so it converts to the plain function pointer cairo expects; &png
  // comes back as its closure argument and each chunk is appended in order.
  const auto status = cairo_surface_write_to_png_stream(
      surface.get(),
      [](void* out, const unsigned char* data, unsigned int length) {
        auto& bytes = *static_cast<Bytes*>(out);
        bytes.insert(bytes.end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  return status == CAIRO_STATUS_SUCCESS;
}

// Little-endian, low byte first, as the ICO format needs: 0x1234 becomes 0x34 then 0x12.
void put16(Bytes& out, unsigned v) {
  out.push_back(v & 0xff);
  out.push_back((v >> 8) & 0xff);
}
void put32(Bytes& out, std::uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}

// Creates any missing parent folders first; create_directories throws on failure, while a failed
// open or write shows up as a false return from the flush.
bool writeFile(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: velmora-icons ICON.svg OUTDIR NAME\n";
    return 2;
  }
  const fs::path out = argv[2];
  const std::string name = argv[3];
  GError* error = nullptr;
  // On failure librsvg sets error, which is reported and then freed before returning.
  std::unique_ptr<RsvgHandle, HandleFree> svg(rsvg_handle_new_from_file(argv[1], &error));
  if (!svg) {
    std::cerr << "velmora-icons: cannot read " << argv[1] << ": " << (error ? error->message : "")
              << "\n";
    if (error) g_error_free(error);
    return 1;
  }

  constexpr std::array kThemeSizes{16, 24, 32, 48, 64, 128, 256, 512};
  for (int size : kThemeSizes) {
    Bytes png;
    const std::string dim = std::to_string(size) + "x" + std::to_string(size);
    if (!renderPng(svg.get(), size, png) ||
        !writeFile(out / "hicolor" / dim / "apps" / (name + ".png"), png)) {
      std::cerr << "velmora-icons: cannot render the " << dim << " icon\n";
      return 1;
    }
  }

  // ICO: header, one directory entry per image, then the PNG images themselves.
  constexpr std::array kIcoSizes{16, 24, 32, 48, 64, 256};
  std::vector<Bytes> images;
  for (int size : kIcoSizes) {
    Bytes png;
    if (!renderPng(svg.get(), size, png)) {
      std::cerr << "velmora-icons: cannot render the " << size << " pixel icon\n";
      return 1;
    }
    images.push_back(std::move(png));
  }
  Bytes ico;
  // Header: a reserved zero, the type, then the image count.
  put16(ico, 0);
  put16(ico, 1);  // icon
  put16(ico, static_cast<unsigned>(images.size()));
  // Images start after the 6-byte header and one 16-byte entry per image: six images give 6 + 96 =
  // 102.
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    const int size = kIcoSizes[i];
    ico.push_back(size >= 256 ? 0 : static_cast<unsigned char>(size));  // 0 means 256
    ico.push_back(size >= 256 ? 0 : static_cast<unsigned char>(size));
    ico.push_back(0);  // no palette
    ico.push_back(0);
    put16(ico, 1);   // planes
    put16(ico, 32);  // bits per pixel
    put32(ico, static_cast<std::uint32_t>(images[i].size()));
    put32(ico, offset);
    // Each entry's offset is the previous one plus that image's length, so the images must be
    // appended in the same order as their entries, which the loop below does.
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const Bytes& png : images) ico.insert(ico.end(), png.begin(), png.end());
  if (!writeFile(out / (name + ".ico"), ico)) {
    std::cerr << "velmora-icons: cannot write " << (out / (name + ".ico")).string() << "\n";
    return 1;
  }
  return 0;
}

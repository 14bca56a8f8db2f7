/*
 * Implements the image service table over heap-allocated surfaces: PNG bytes are opened as a
 * memory file, imported into a surface, then blitted to another surface or to a window's. Raw
 * pointers cross the interface, so creating or opening gives up ownership, and the matching
 * destroy or close call takes it back. Window surfaces differ: one process-wide map creates them
 * on first request and keeps them, and the destroy call leaves them alone. A lock guards that map
 * but not the pixels of the surfaces.
 */
#include "image_services.hpp"

#include <png.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <new>

namespace fusion_host {

// Negative sizes become 0, and old pixels are all overwritten. hasAlpha and transparentColor keep
// their values.
void Surface::Reset(int newWidth, int newHeight, std::uint32_t fill) {
  width = std::max(newWidth, 0);
  height = std::max(newHeight, 0);
  pixels.assign(std::size_t(width) * std::size_t(height), fill);
}

Surface* AsSurface(void* surface) {
  return static_cast<Surface*>(surface);
}
const Surface* AsSurface(const void* surface) {
  return static_cast<const Surface*>(surface);
}

namespace {

// A corrupt header must not make the stand-in allocate gigabytes; icons are far smaller.
constexpr png_uint_32 kMaxImageSide = 4096;

// Frees libpng's decoding state on every way out of a decode. Freeing twice is harmless:
// libpng clears the state when it frees it after an error.
class PngImage {
 public:
  // libpng checks this field before it reads anything and fails if it does not match.
  PngImage() { image_.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image_); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
  png_image* operator->() { return &image_; }
  png_image* get() { return &image_; }

 private:
  png_image image_{};
};

std::optional<Surface> DecodePng(const MemoryFile& file) {
  PngImage png;
  // The first read parses only the header, so the size limit is applied before a pixel buffer is
  // allocated. At the limit that buffer takes 4096 * 4096 * 4 bytes, or 64 MiB.
  if (file.bytes.empty() ||
      !png_image_begin_read_from_memory(png.get(), file.bytes.data(), file.bytes.size()) ||
      png->width > kMaxImageSide || png->height > kMaxImageSide) {
    return std::nullopt;
  }
  Surface surface;
  // Read before the next line replaces the format: RGBA carries the alpha flag itself, so an
  // opaque file would otherwise be marked as having alpha.
  surface.hasAlpha = (png->format & PNG_FORMAT_FLAG_ALPHA) != 0;
  png->format = PNG_FORMAT_RGBA;
  // PNG_IMAGE_SIZE depends on the format, so the format must be set by now.
  std::vector<png_byte> rgba(PNG_IMAGE_SIZE(*png.get()));
  if (!png_image_finish_read(png.get(), nullptr, rgba.data(), 0, nullptr)) return std::nullopt;
  surface.Reset(int(png->width), int(png->height));
  for (std::size_t i = 0; i < surface.pixels.size(); ++i) {
    const png_byte* p = &rgba[i * 4];
    // Reorders the bytes: R, G, B, A of 10, 20, 30, FF in hex become 0xFF102030.
    surface.pixels[i] = Argb(p[3], p[0], p[1], p[2]);
  }
  return surface;
}

// The colour comparison ignores alpha, so a pixel of the transparent colour is skipped whatever
// its alpha.
bool IsSkipped(const Surface& source, std::uint32_t pixel) {
  return AlphaOf(pixel) == 0 ||
         (source.transparentColor && RgbOf(pixel) == *source.transparentColor);
}

void Blit(const Surface& source, Surface& destination, int x, int y, bool transparent) {
  // Only the part of the source that lands inside the destination is visited; 64-bit bounds
  // because x and y may be anywhere in the int range.
  const long long left = std::max(0LL, -(long long)x);
  const long long top = std::max(0LL, -(long long)y);
  const long long right = std::min<long long>(source.width, (long long)destination.width - x);
  const long long bottom = std::min<long long>(source.height, (long long)destination.height - y);
  for (long long sy = top; sy < bottom; ++sy) {
    for (long long sx = left; sx < right; ++sx) {
      const std::uint32_t pixel = source.At(int(sx), int(sy));
      // Pixels are replaced with their alpha, not blended, so a half-transparent one overwrites
      // what was there.
      if (!transparent || !IsSkipped(source, pixel))
        destination.At(int(x + sx), int(y + sy)) = pixel;
    }
  }
}

// Surfaces of editor windows, kept until the process ends, as a window keeps its own.
class WindowSurfaces {
 public:
  Surface* For(const void* window) {
    std::lock_guard<std::mutex> hold(lock_);
    // Indexing adds a null entry for a new window, filled just below. The map holds pointers, so a
    // surface's address stays the same as more windows are added.
    std::unique_ptr<Surface>& surface = byWindow_[window];
    if (!surface) {
      surface = std::make_unique<Surface>();
      surface->Reset(kWindowSurfaceWidth, kWindowSurfaceHeight);
    }
    return surface.get();
  }

  // Only addresses are compared; the surface itself is not read.
  bool Owns(const Surface* surface) {
    std::lock_guard<std::mutex> hold(lock_);
    return std::any_of(byWindow_.begin(), byWindow_.end(),
                       [surface](const auto& entry) { return entry.second.get() == surface; });
  }

 private:
  std::mutex lock_;
  std::map<const void*, std::unique_ptr<Surface>> byWindow_;
};

// Never destroyed: a plug-in destroys its own surfaces while the process exits, in an order
// that no static of the host can be sure to outlive.
WindowSurfaces& Windows() {
  static WindowSurfaces* const windows = new WindowSurfaces;
  return *windows;
}

void* CreateSurface() {
  // release() hands ownership to the caller, and DestroySurface takes it back.
  return std::make_unique<Surface>().release();
}

void DestroySurface(void* surface) {
  // A window's surface belongs to the window.
  if (Windows().Owns(AsSurface(surface))) return;
  std::unique_ptr<Surface> owned(AsSurface(surface));
}

void* OpenMemoryFile(const void* bytes, std::size_t size) {
  // Null with size 0 is accepted and gives an empty file, which DecodePng later rejects.
  if (bytes == nullptr && size != 0) return nullptr;
  auto file = std::make_unique<MemoryFile>();
  const auto* first = static_cast<const std::uint8_t*>(bytes);
  if (size != 0) file->bytes.assign(first, first + size);
  return file.release();
}

void CloseMemoryFile(void* file) {
  std::unique_ptr<MemoryFile> owned(static_cast<MemoryFile*>(file));
}

int ImportImage(void* file, void* surface, std::uint32_t filterCode) {
  Surface* target = AsSurface(surface);
  if (file == nullptr || target == nullptr || filterCode != fusion::kPngFilterCode) return 0;
  try {
    // Decoding goes into a separate surface, so a failed import leaves the target as it was. A
    // successful one replaces all of it and clears any transparent colour, which must therefore be
    // set after the import.
    std::optional<Surface> decoded = DecodePng(*static_cast<const MemoryFile*>(file));
    if (!decoded) return 0;
    *target = std::move(*decoded);
    return 1;
  } catch (const std::bad_alloc&) {
    // The plug-in calls through a C interface; running out of memory is a failed import.
    return 0;
  }
}

int HasAlpha(void* surface) {
  const Surface* s = AsSurface(surface);
  return s != nullptr && s->hasAlpha ? 1 : 0;
}

void SetTransparentColor(void* surface, std::uint32_t rgb) {
  // The top byte is dropped to match the comparison in IsSkipped: 0xFFFF00FF is stored as
  // 0xFF00FF.
  if (Surface* s = AsSurface(surface)) s->transparentColor = RgbOf(rgb);
}

void* WindowSurface(void* window, int /*reserved*/) {
  // Null is turned away here, so it never becomes a key in the window map.
  return window == nullptr ? nullptr : Windows().For(window);
}

int BlitSurface(void* source, void* destination, int x, int y, int mode) {
  const Surface* from = AsSurface(source);
  Surface* to = AsSurface(destination);
  if (from == nullptr || to == nullptr) return 0;
  if (from == to) {
    // Overlapping rows would read pixels already overwritten.
    const Surface snapshot = *from;
    Blit(snapshot, *to, x, y, mode != 0);
  } else {
    Blit(*from, *to, x, y, mode != 0);
  }
  // Success means that both surfaces exist, even if clipping left nothing to copy.
  return 1;
}

int Width(void* surface) {
  const Surface* s = AsSurface(surface);
  return s == nullptr ? 0 : s->width;
}

int Height(void* surface) {
  const Surface* s = AsSurface(surface);
  return s == nullptr ? 0 : s->height;
}

void DiscardImage(void* surface) {
  // The surface becomes 0 by 0, with no alpha flag or transparent colour, but the object lives on
  // and still has to be destroyed.
  if (Surface* s = AsSurface(surface)) *s = Surface{};
}

void CopySurface(void* destination, void* source) {
  Surface* to = AsSurface(destination);
  const Surface* from = AsSurface(source);
  // Size, alpha flag and transparent colour are copied along with the pixels.
  if (to != nullptr && from != nullptr && to != from) *to = *from;
}

fusion::ImageServices MakeServices() {
  fusion::ImageServices services{};
  services.createSurface = CreateSurface;
  services.destroySurface = DestroySurface;
  services.openMemoryFile = OpenMemoryFile;
  services.closeMemoryFile = CloseMemoryFile;
  services.importImage = ImportImage;
  services.hasAlpha = HasAlpha;
  services.setTransparentColor = SetTransparentColor;
  services.windowSurface = WindowSurface;
  services.blit = BlitSurface;
  services.width = Width;
  services.height = Height;
  services.discardImage = DiscardImage;
  services.copySurface = CopySurface;
  return services;
}

}  // namespace

bool WritePng(const Surface& surface, const std::string& path) {
  if (surface.width <= 0 || surface.height <= 0) return false;
  std::vector<png_byte> rgba(surface.pixels.size() * 4);
  for (std::size_t i = 0; i < surface.pixels.size(); ++i) {
    const std::uint32_t pixel = surface.pixels[i];
    // The bytes are written in the R, G, B, A order that PNG_FORMAT_RGBA expects, so 0x80FF0000
    // becomes FF, 00, 00, 80.
    rgba[i * 4] = png_byte(pixel >> 16);
    rgba[i * 4 + 1] = png_byte(pixel >> 8);
    rgba[i * 4 + 2] = png_byte(pixel);
    rgba[i * 4 + 3] = png_byte(AlphaOf(pixel));
  }
  PngImage png;
  png->width = png_uint_32(surface.width);
  png->height = png_uint_32(surface.height);
  png->format = PNG_FORMAT_RGBA;
  // A row stride of 0 tells libpng that the rows follow each other without padding.
  return png_image_write_to_file(png.get(), path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

const fusion::ImageServices& StandInImageServices() {
  // Built once, on the first call; later calls return the same table.
  static const fusion::ImageServices services = MakeServices();
  return services;
}

}  // namespace fusion_host

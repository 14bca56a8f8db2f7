// The stand-in's image services: surfaces, in-memory image files and PNG import, offered to the
// plug-in through fusion::ImageServices. The C interface hands out raw pointers because the host
// format demands it; every object behind them is owned through std::unique_ptr inside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fusion/host_formats.hpp"

namespace fusion_host {

// Pixels are 0xAARRGGBB with straight (not premultiplied) alpha.
constexpr std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return a << 24 | r << 16 | g << 8 | b;
}
constexpr std::uint32_t AlphaOf(std::uint32_t pixel) {
  return pixel >> 24;
}
constexpr std::uint32_t RgbOf(std::uint32_t pixel) {
  return pixel & 0xFFFFFF;
}

// An image surface of the host: row-major pixels, top row first.
struct Surface {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  bool hasAlpha = false;
  std::optional<std::uint32_t> transparentColor;  // 0xRRGGBB, skipped by transparent blits

  // Gives the surface a new size, every pixel set to `fill`.
  void Reset(int newWidth, int newHeight, std::uint32_t fill = 0);
  std::uint32_t& At(int x, int y) { return pixels[std::size_t(y) * std::size_t(width) + x]; }
  std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + x]; }
};

// An image file held in memory. It keeps its own copy, so the caller's bytes may go at once.
struct MemoryFile {
  std::vector<std::uint8_t> bytes;
};

// Size of the surface kept for each editor window.
constexpr int kWindowSurfaceWidth = 640;
constexpr int kWindowSurfaceHeight = 480;

// The stand-in's table of image services; every member is set.
const fusion::ImageServices& StandInImageServices();

// Writes the surface as an 8-bit RGBA PNG file, so that a person can look at it; false when the
// file cannot be written.
bool WritePng(const Surface& surface, const std::string& path);

// The surface behind a pointer that the services handed out (null stays null).
Surface* AsSurface(void* surface);
const Surface* AsSurface(const void* surface);

}  // namespace fusion_host

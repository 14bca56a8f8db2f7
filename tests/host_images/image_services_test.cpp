#include "image_services.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using fusion_host::Argb;
using fusion_host::AsSurface;
using fusion_host::Surface;
using Bytes = std::vector<std::uint8_t>;

const fusion::ImageServices& images = fusion_host::StandInImageServices();

// A void pointer cannot be deleted directly, so the surface goes back to the table that made it.
// unique_ptr does not call the deleter for a null pointer.
struct SurfaceDeleter {
  void operator()(void* surface) const { images.destroySurface(surface); }
};
using SurfaceHandle = std::unique_ptr<void, SurfaceDeleter>;

struct FileDeleter {
  void operator()(void* file) const { images.closeMemoryFile(file); }
};
using FileHandle = std::unique_ptr<void, FileDeleter>;

SurfaceHandle NewSurface() {
  return SurfaceHandle(images.createSurface());
}

Bytes ReadIcon() {
  // Binary mode keeps the PNG bytes unchanged. If the file cannot be opened the result is empty,
  // which the callers notice as a failed import or a failed size check.
  std::ifstream in(FETCHLING_SOURCE_DIR "/resources/Fetchling.png", std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns the service's own result, 1 for success and 0 for failure. The memory file is closed on
// return, while the surface stays with the caller and the bytes outlive the import.
int Import(const Bytes& bytes, void* surface, std::uint32_t filterCode = fusion::kPngFilterCode) {
  FileHandle file(images.openMemoryFile(bytes.data(), bytes.size()));
  return images.importImage(file.get(), surface, filterCode);
}

// A 2 x 1 PNG without alpha: one red pixel, then one blue.
const Bytes kRedBluePng = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D,
                           0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01,
                           0x08, 0x02, 0x00, 0x00, 0x00, 0x7B, 0x40, 0xE8, 0xDD, 0x00, 0x00, 0x00,
                           0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0xF8, 0xCF, 0x00, 0x04,
                           0xFF, 0x01, 0x07, 0x00, 0x01, 0xFF, 0x3D, 0x7D, 0x8C, 0x49, 0x00, 0x00,
                           0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// A well-formed header that claims 100000 x 100000 pixels, and no image data.
const Bytes kHugeHeaderPng = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x01, 0x86, 0xA0, 0x00, 0x01, 0x86, 0xA0, 0x08, 0x06, 0x00, 0x00, 0x00, 0xA8,
    0x52, 0x0B, 0xC8, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

TEST(ImportImage, IconIs32By32WithAlphaAndTransparentBackground) {
  SurfaceHandle icon = NewSurface();
  ASSERT_EQ(Import(ReadIcon(), icon.get()), 1);
  EXPECT_EQ(images.width(icon.get()), 32);
  EXPECT_EQ(images.height(icon.get()), 32);
  EXPECT_EQ(images.hasAlpha(icon.get()), 1);

  const Surface& s = *AsSurface(icon.get());
  EXPECT_EQ(fusion_host::AlphaOf(s.At(0, 0)), 0u);
  // These two points lie inside the globe and the arrow of the icon, so moving the artwork means
  // choosing new ones.
  const std::uint32_t globe = s.At(9, 9);
  const std::uint32_t arrow = s.At(22, 24);
  EXPECT_EQ(fusion_host::AlphaOf(globe), 255u);
  // Blue is the lowest byte of a pixel and red is bits 16 to 23. Comparing the two tells blue from
  // orange without fixing exact shades.
  EXPECT_GT(globe & 0xFF, (globe >> 16) & 0xFF) << "the globe is blue";
  EXPECT_GT((arrow >> 16) & 0xFF, arrow & 0xFF) << "the arrow is orange";
}

TEST(ImportImage, PngWithoutAlphaKeepsChannelOrderAndIsOpaque) {
  SurfaceHandle surface = NewSurface();
  ASSERT_EQ(Import(kRedBluePng, surface.get()), 1);
  EXPECT_EQ(images.hasAlpha(surface.get()), 0);
  const Surface& s = *AsSurface(surface.get());
  ASSERT_EQ(s.width, 2);
  ASSERT_EQ(s.height, 1);
  // Argb takes alpha, red, green, blue. An import that swapped red and blue would exchange these
  // two pixels.
  EXPECT_EQ(s.At(0, 0), Argb(255, 255, 0, 0));
  EXPECT_EQ(s.At(1, 0), Argb(255, 0, 0, 255));
}

TEST(ImportImage, BadInputFailsAndLeavesTheSurfaceAsItWas) {
  const Bytes icon = ReadIcon();
  // Keeps the edits below in range: the truncated case takes the first 60 bytes, and the garbled
  // one changes 16 bytes from the middle, at the latest up to index 115 for a 201-byte file.
  ASSERT_GT(icon.size(), 200u);
  Bytes garbled = icon;
  // XOR with a nonzero value is certain to change each byte, whatever the icon holds.
  for (std::size_t i = garbled.size() / 2; i < garbled.size() / 2 + 16; ++i) garbled[i] ^= 0xA5;
  const std::string gif = "GIF89a not a PNG at all";
  const struct {
    const char* name;
    Bytes bytes;
    std::uint32_t filterCode;
  } cases[] = {
      {"empty", {}, fusion::kPngFilterCode},
      {"other format", Bytes(gif.begin(), gif.end()), fusion::kPngFilterCode},
      {"truncated", Bytes(icon.begin(), icon.begin() + 60), fusion::kPngFilterCode},
      {"garbled image data", garbled, fusion::kPngFilterCode},
      {"huge header", kHugeHeaderPng, fusion::kPngFilterCode},
      {"unknown filter", icon, 0x424D5020},  // 'B','M','P',' '
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SurfaceHandle surface = NewSurface();
    // The surface starts with one known pixel, so an import that resized or cleared it before
    // failing would show up below.
    AsSurface(surface.get())->Reset(1, 1, Argb(255, 1, 2, 3));
    EXPECT_EQ(Import(c.bytes, surface.get(), c.filterCode), 0);
    EXPECT_EQ(images.width(surface.get()), 1);
    EXPECT_EQ(AsSurface(surface.get())->At(0, 0), Argb(255, 1, 2, 3));
  }
}

// Pixels whose blue byte is a letter, so a surface reads as lines of text.
std::vector<std::string> Picture(const Surface& s) {
  std::vector<std::string> rows(s.height, std::string(s.width, ' '));
  for (int y = 0; y < s.height; ++y) {
    // Only the blue byte is kept, so differences in alpha, red or green do not show in a picture.
    for (int x = 0; x < s.width; ++x) rows[y][x] = char(s.At(x, y) & 0xFF);
  }
  return rows;
}

// The first row sets the width, so there must be at least one row, and no later row may be shorter
// than it.
SurfaceHandle SurfaceOf(const std::vector<std::string>& rows, std::uint32_t alpha = 255) {
  SurfaceHandle handle = NewSurface();
  Surface& s = *AsSurface(handle.get());
  s.Reset(int(rows[0].size()), int(rows.size()));
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) s.At(x, y) = Argb(alpha, 0, 0, std::uint8_t(rows[y][x]));
  }
  return handle;
}

TEST(Blit, ClipsAtEveryEdge) {
  // The smallest int has no positive counterpart, so clipping that simply negated the offset would
  // overflow.
  constexpr int kFar = std::numeric_limits<int>::min();
  // At (2, -1) the row "abc" falls above the top and columns 2 and 3 take the first two letters of
  // the others, giving "..de" and "..gh". At (-2, 2) only the third column is visible, and "ghi"
  // falls below the bottom. At (4, 0) the source begins just past the right edge.
  const struct {
    int x, y;
    std::vector<std::string> expected;
  } cases[] = {
      {1, 1, {"....", ".abc", ".def", ".ghi"}},       {2, -1, {"..de", "..gh", "....", "...."}},
      {-2, 2, {"....", "....", "c...", "f..."}},      {4, 0, {"....", "....", "....", "...."}},
      {kFar, kFar, {"....", "....", "....", "...."}},
  };
  SurfaceHandle source = SurfaceOf({"abc", "def", "ghi"});
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.y);
    SurfaceHandle destination = SurfaceOf({"....", "....", "....", "...."});
    // The result is nonzero even when clipping leaves nothing to draw.
    EXPECT_NE(images.blit(source.get(), destination.get(), c.x, c.y, 0), 0);
    EXPECT_EQ(Picture(*AsSurface(destination.get())), c.expected);
  }
}

TEST(Blit, TransparentModeSkipsClearPixelsAndTheTransparentColour) {
  const struct {
    const char* name;
    // No value means that setTransparentColor is not called, so the source keeps its initial
    // state.
    std::optional<std::uint32_t> transparentColor;
    int mode;
    std::string expected;
  } cases[] = {
      {"opaque mode copies all", 't', 0, "atzh"},
      {"transparent colour and alpha 0 skipped", 't', 1, "a..h"},
      {"no transparent colour: only alpha 0 skipped", std::nullopt, 1, "at.h"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // 't' carries the transparent colour, 'z' alpha 0, 'h' half alpha.
    SurfaceHandle source = SurfaceOf({"atzh"});
    Surface& s = *AsSurface(source.get());
    // Only the alpha is cleared. The blue byte still holds 'z', so the letter appears when opaque
    // mode copies the pixel.
    s.At(2, 0) &= 0x00FFFFFF;
    s.At(3, 0) = Argb(128, 0, 0, 'h');
    // The colour is given as 't' with alpha 0, while the pixel has alpha 255. The pixel is still
    // expected to be skipped, so the match must ignore alpha.
    if (c.transparentColor) images.setTransparentColor(source.get(), *c.transparentColor);
    SurfaceHandle destination = SurfaceOf({"...."});
    images.blit(source.get(), destination.get(), 0, 0, c.mode);
    // The half-transparent pixel must arrive as exactly 'h'. Blending it with the '.' beneath
    // would give another value, so transparent mode skips or copies but does not mix.
    EXPECT_EQ(Picture(*AsSurface(destination.get()))[0], c.expected);
  }
}

TEST(Surfaces, CopyTakesEverythingAndDiscardEmpties) {
  SurfaceHandle source = SurfaceOf({"ab", "cd"});
  images.setTransparentColor(source.get(), 0xFF00FF);
  // The target starts at another size, so the copy has to resize it as well as fill it.
  SurfaceHandle copy = SurfaceOf({"x"});
  // The destination comes first here, whereas blit takes the source first.
  images.copySurface(copy.get(), source.get());
  EXPECT_EQ(Picture(*AsSurface(copy.get())), (std::vector<std::string>{"ab", "cd"}));
  EXPECT_EQ(AsSurface(copy.get())->transparentColor, 0xFF00FFu);

  images.discardImage(copy.get());
  EXPECT_EQ(images.width(copy.get()), 0);
  EXPECT_EQ(images.height(copy.get()), 0);
  // Emptying the copy leaves the source intact, which shows that the two do not share pixels.
  EXPECT_EQ(Picture(*AsSurface(source.get())), (std::vector<std::string>{"ab", "cd"}));
}

TEST(Surfaces, EachWindowKeepsOneSurface) {
  // The variables serve only as two distinct addresses to stand for windows.
  int window = 0;
  int otherWindow = 0;
  // This pointer is deliberately not put in a SurfaceHandle: the services keep the surface and
  // return it again for the same window, so the test must not destroy it.
  void* surface = images.windowSurface(&window, 0);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(images.windowSurface(&window, 0), surface);
  EXPECT_NE(images.windowSurface(&otherWindow, 0), surface);
  EXPECT_EQ(images.width(surface), fusion_host::kWindowSurfaceWidth);
  EXPECT_EQ(images.windowSurface(nullptr, 0), nullptr);
}

}  // namespace

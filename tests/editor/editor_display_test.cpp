// What the frame editor shows of the object: its icon, drawn where the host asks. The window's
// surface is saved as editor_display.png in the build folder so that a person can look at it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "editor_scene.hpp"
#include "image_services.hpp"

namespace fetchling_test {
namespace {

// The picture in `file`, decoded by the stand-in's own image import.
std::optional<fusion_host::Surface> ReadPicture(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const fusion::ImageServices& images = fusion_host::StandInImageServices();
  void* memory = images.openMemoryFile(bytes.data(), bytes.size());
  void* surface = images.createSurface();
  std::optional<fusion_host::Surface> picture;
  if (images.importImage(memory, surface, fusion::kPngFilterCode)) {
    picture = *fusion_host::AsSurface(surface);
  }
  images.closeMemoryFile(memory);
  images.destroySurface(surface);
  return picture;
}

TEST(EditorDisplay, TheWindowShowsTheIconWhereTheHostAsks) {
  EditorScene scene;
  const fusion::Rect rect{100, 60, 0, 0};
  fusion::Rect drawn = rect;
  scene.Export<fusion::EditorDisplayFn>("EditorDisplay")(scene.Host(), nullptr, nullptr,
                                                         scene.Session().EditData(), &drawn);
  ASSERT_TRUE(scene.Session().SaveWindowPicture(FETCHLING_EDITOR_PICTURE));

  const std::optional<fusion_host::Surface> picture = ReadPicture(FETCHLING_EDITOR_PICTURE);
  const std::optional<fusion_host::Surface> icon =
      ReadPicture(std::string(FETCHLING_SOURCE_DIR) + "/resources/Fetchling.png");
  ASSERT_TRUE(picture && icon);
  ASSERT_EQ(icon->width, 32);
  ASSERT_EQ(picture->width, fusion_host::kWindowSurfaceWidth);
  ASSERT_EQ(picture->height, fusion_host::kWindowSurfaceHeight);
  const std::uint32_t white = fusion_host::Argb(255, 255, 255, 255);
  int iconPixelsShown = 0;
  for (int y = 0; y < picture->height; ++y) {
    for (int x = 0; x < picture->width; ++x) {
      const bool inside =
          x >= rect.left && x < rect.left + 32 && y >= rect.top && y < rect.top + 32;
      std::uint32_t expected = white;
      if (inside) {
        const std::uint32_t pixel = icon->At(x - rect.left, y - rect.top);
        // The icon is drawn in transparent mode: its clear pixels leave the window as it was.
        if (fusion_host::AlphaOf(pixel) != 0) {
          expected = pixel;
          ++iconPixelsShown;
        }
      }
      ASSERT_EQ(picture->At(x, y), expected) << "at " << x << ", " << y;
    }
  }
  EXPECT_GT(iconPixelsShown, 32 * 32 / 4) << "the icon is mostly opaque";
}

TEST(EditorDisplay, NothingIsDrawnWithoutAWindow) {
  EditorScene scene;
  scene.Host()->editorWindow = nullptr;
  fusion::Rect rect{0, 0, 0, 0};
  scene.Export<fusion::EditorDisplayFn>("EditorDisplay")(scene.Host(), nullptr, nullptr,
                                                         scene.Session().EditData(), &rect);
  EXPECT_EQ(rect.right, 0);
}

}  // namespace
}  // namespace fetchling_test

// `fetchling inspect`: the editor's view of the object, and its drawing in the editor window.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "support/temp_folder.hpp"
#include "tools/tool_process.hpp"

namespace fetchling_test {
namespace {

// A decoded image, its rows packed from the top with no padding, so pixel (x, y) is `rgba[y *
// width + x]` and two pictures of equal width and height can be compared by one running index.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgba;  // one word per pixel: R, G, B, A from the low byte up
};

// Decodes through libpng's simplified interface in its fixed order: begin reads the header, the
// caller picks a format and sizes the buffer, finish decodes into it. A file that cannot be opened
// or decoded gives nullopt, so callers must check before they dereference.
std::optional<Picture> ReadPng(const std::string& path) {
  png_image image{};
  // libpng refuses the read unless the version is set before the first call.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  // Set after the header is read, because that call fills `format` with the file's own. libpng
  // then converts whatever the file stores to four 8-bit channels, which makes each pixel exactly
  // one 32-bit word.
  image.format = PNG_FORMAT_RGBA;
  Picture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  // The width is widened first, so the product is not limited to libpng's 32-bit fields. A 32 x 32
  // image gives 1024 words, the 4096 bytes that finish writes.
  picture.rgba.resize(std::size_t(image.width) * image.height);
  // A row stride of 0 means tightly packed rows. No background colour is needed since the alpha
  // channel is kept, and no colour map since the format has none.
  if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) return std::nullopt;
  return picture;
}

TEST(Inspect, ShowsInformationMenusEntriesAndProperties) {
  const ToolOutcome outcome = RunTool({"inspect"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // A sample of the listing, not all of it: the lines may appear in any order with others between
  // them. Their indentation is part of the match, so a change of layout or of the definition's
  // texts fails here.
  const char* const lines[] = {
      "Fetchling",
      "  comment: Queries HTTP/HTTPS, using GET, POST, PUT, or any other HTTP query type. (b8)",
      "  help file: Help\\Fetchling\\FTL documentation.pdf",
      "  dependencies: none",
      "Action menu",
      "  [Parameters]",
      "    25004 Set content body from memory",
      "  25007 Run query",
      "    27019 Get query name",
      "  7  Run query %0 on address %1, with query name %2",
      "      %2 Query name (for progress updates; \"\" allowed, repeats disallowed) (text)",
      "      %0 Request content body file path (file)",
      "      %1 Delete any incomplete downloaded files? (0 for keep, 1 for delete) (number)",
      "  2  %o : Last completed query had file download",
      "  4  %o : On query with name prefix %0 completed OK  (triggered)",
      "  15  Running_PercentDownloaded(  -> float",
      "  2  Delete all incomplete downloads on extension destroyed  (Checkbox, default not ticked)",
      // Entries added later are listed like the first ones.
      "  14  Copy last response body to memory address %0, at most %1 bytes",
      "      %1 Size of the memory block in bytes (number)",
      "  15  Retry next query up to %0 times, first after %1 milliseconds",
      "      %0 Most retries (0 to 100; 0 = none) (number)",
      "  16  Also retry next query when its method is not safe to repeat (POST, PATCH)",
      "    25015 Retry on failure",
      "  23  Response_Header$(  -> text",
      "  3  Treat HTTP error statuses as errors  (Checkbox, default not ticked)",
      "  5  %o : JSON path %0 exists",
      "      %0 JSON path (e.g. \"scores[0].name\", \"['key.with.dots']\"; \"\" for the whole "
      "response) (text)",
      "  27  JSON_Number(  -> float",
      "  29  JSON_MemberName$(  -> text",
      "      %1 Member index (0 for the first) (number)",
      "  33  Response_HeaderValue$(  -> text",
      "  27030 JSON-quote some text",
      "  17  Set default request header %0: %1",
      "      %0 Header name (e.g. \"Authorization\") (text)",
      "  19  Remove all default request headers",
      "  20  Download next file only if changed since it was last downloaded",
      "  34  Response_NotModified(  -> integer",
      "  25020 Download next file only if changed",
      "  21  Set proxy of next queries to %0 (user %1)",
      "      %2 Proxy password (text)",
      "    25021 Set proxy",
      "  23  Save cookies to file %0",
      "      %0 Cookie file to write (e.g. \"cookies.txt\") (file)",
      "  35  Cookie$(  -> text",
      "  5  Keep cookies between queries  (Checkbox, default not ticked)",
      "    25024 Load cookies from file",
      "  26  Add multipart file field %0 from file %1, file name %2, MIME content-type %3",
      "      %1 Path of the file to send (file)",
      "      %2 File name sent (use \"\" for the file's own name) (text)",
      "    25026 Add multipart file field",
  };
  for (const char* line : lines) {
    // Line breaks on both sides make this a match of whole lines: an entry that is only the start
    // or the end of a longer line does not count. The one put before the output lets its very
    // first line, "Fetchling", match too.
    EXPECT_NE(("\n" + outcome.out).find("\n" + std::string(line) + "\n"), std::string::npos)
        << "missing line: " << line;
  }
}

// Renders to a file in a temporary folder, then compares the result pixel by pixel with the source
// icon.
TEST(Inspect, RenderWritesTheIconAsTheEditorDrawsIt) {
  TempFolder folder;
  const std::string path = (folder.Path() / "display.png").string();
  const ToolOutcome outcome = RunTool({"inspect", "--render", path});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("Editor display: " + path + " (32 x 32)\n"), std::string::npos);

  const std::optional<Picture> picture = ReadPng(path);
  const std::optional<Picture> icon =
      ReadPng(std::string(FETCHLING_SOURCE_DIR) + "/resources/Fetchling.png");
  // Stops the test here if either file did not decode, as everything below dereferences both.
  ASSERT_TRUE(picture && icon);
  // With equal width and height, the same index means the same pixel in both, and
  // `picture->rgba[i]` stays in range while the loop counts over the icon's pixels.
  ASSERT_EQ(picture->width, icon->width);
  ASSERT_EQ(picture->height, icon->height);
  int iconPixels = 0;
  for (std::size_t i = 0; i < icon->rgba.size(); ++i) {
    // Drawn in transparent mode: the icon's clear pixels leave the window's white.
    const bool opaque = (icon->rgba[i] >> 24) != 0;
    // Alpha is the top byte of the word, so 0x80FF0000 gives 0x80 and counts. Any alpha but zero
    // is taken as drawn.
    iconPixels += opaque ? 1 : 0;
    // A drawn pixel must equal the icon's word exactly, alpha included; a clear one must be opaque
    // white whatever colour its other bytes hold.
    ASSERT_EQ(picture->rgba[i], opaque ? icon->rgba[i] : 0xFFFFFFFFu) << "pixel " << i;
  }
  // More than 256 of the 1024 pixels must come from the icon. Without this, an icon that was clear
  // throughout would match an empty white window.
  EXPECT_GT(iconPixels, 32 * 32 / 4) << "a picture of the icon, not of the blank window";
}

TEST(Inspect, TheLibraryBesideTheProgramComesFirst) {
  // As a package has them: the program and the library in one folder, wherever it is unpacked.
  // A file there that is no library shows which one was loaded.
  TempFolder folder;
  // The copy keeps its file name but sits alone in a fresh folder, so the test decides what is
  // beside it.
  const std::filesystem::path program =
      folder.Path() / std::filesystem::path(FETCHLING_TOOL_PATH).filename();
  std::filesystem::copy_file(FETCHLING_TOOL_PATH, program);
  const std::filesystem::path beside =
      folder.Path() / std::filesystem::path(FETCHLING_LIBRARY_PATH).filename();
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the program starts and looks at the file.
  std::ofstream(beside) << "not a library";
  const ToolOutcome outcome = ToolProcess({"inspect"}, StdoutTo::kPipe, program.string()).Finish();
  // The failure and the path in the message together show that the file beside the program was
  // tried and that the tool did not quietly go on to another library.
  EXPECT_EQ(outcome.status, 2);
  EXPECT_NE(outcome.err.find(beside.string()), std::string::npos) << outcome.err;

  std::filesystem::remove(beside);  // none beside it: the built one
  // The same copied program now succeeds, so the failure above came from the file beside it and
  // not from the program having been moved.
  EXPECT_EQ(ToolProcess({"inspect"}, StdoutTo::kPipe, program.string()).Finish().status, 0);
}

}  // namespace
}  // namespace fetchling_test

// The body of a multipart form byte for byte, as the HTTP library reads it: names quoted so that
// nothing ends their quotes or their header line, a boundary drawn again when a text holds it,
// boundaries that are random and of the allowed length, and a file that shrank refused.
#include <cpprest/streams.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "query/multipart_form.hpp"
#include "support/temp_folder.hpp"

namespace {

using fetchling::query::DrawBoundary;
using fetchling::query::FormField;
using fetchling::query::FormFile;
using fetchling::query::LayOutForm;
using fetchling::query::MultipartBody;

// The boundaries of `list`, one per draw.
std::function<std::optional<std::string>()> Draws(std::vector<std::string> list) {
  // Shared, because std::function copies its callable: every copy then goes on from the same place
  // in the list. The pointer also lets the lambda, whose captures are const, advance it.
  auto next = std::make_shared<std::size_t>(0);
  return [list, next]() -> std::optional<std::string> {
    // A used-up list yields nothing, which is how a failed draw looks to LayOutForm.
    if (*next == list.size()) return std::nullopt;
    return list[(*next)++];
  };
}

// The whole body, read in blocks of `block` bytes as the library reads it; nothing on a failure.
std::optional<std::string> ReadAll(std::vector<MultipartBody::Piece> pieces, std::size_t block) {
  concurrency::streams::streambuf<std::uint8_t> buffer(
      std::make_shared<MultipartBody>(std::move(pieces)));
  std::string body;
  for (;;) {
    std::string piece(block, '?');
    pplx::task<size_t> read = buffer.getn(reinterpret_cast<std::uint8_t*>(piece.data()), block);
    try {
      // get() waits for the read and rethrows its error, which is how a shrunk file shows. The
      // block is cut to the bytes really read; a count of 0 is the end of the body.
      piece.resize(read.get());
    } catch (const std::exception&) {
      return std::nullopt;
    }
    if (piece.empty()) break;
    body += piece;
  }
  EXPECT_EQ(body.size(), buffer.size()) << "the size announced is the size read";
  return body;
}

FormField FileField(const std::filesystem::path& path, std::u16string fileName,
                    std::u16string type) {
  auto file = std::make_shared<fetchling::platform::File>(
      fetchling::platform::OpenFileToRead(path.string()));
  // The size is taken now and kept in the field, so resizing the file afterwards makes the two
  // disagree.
  const std::uint64_t size = file->Size().value();
  return FormField{u"up", u"", FormFile{file, size, std::move(fileName), std::move(type)}};
}

// Blocks of 1 and 7 bytes end inside delimiters, headers and contents, and 65536 takes the whole
// body at once; the result must not depend on where a read stops.
TEST(MultipartLayout, TheBodyByteForByteInAnyBlockSize) {
  fetchling_test::TempFolder folder;
  const auto path = folder.Write("a.bin", "FILE\r\nBYTES");
  const std::vector<FormField> fields = {FormField{u"text", u"v\u00e9", std::nullopt},
                                         FileField(path, u"a.bin", u"image/png")};
  // The line break inside FILE\r\nBYTES is content, while the one after each content belongs to
  // the delimiter that follows. A text part carries no Content-Type line.
  const std::string expected =
      "--XyZ\r\n"
      "Content-Disposition: form-data; name=\"text\"\r\n"
      "\r\n"
      "v\xc3\xa9\r\n"
      "--XyZ\r\n"
      "Content-Disposition: form-data; name=\"up\"; filename=\"a.bin\"\r\n"
      "Content-Type: image/png\r\n"
      "\r\n"
      "FILE\r\nBYTES\r\n"
      "--XyZ--\r\n";
  for (const std::size_t block : {1u, 7u, 64u, 65536u}) {
    SCOPED_TRACE(block);
    // Laid out anew for each block size, since ReadAll takes the pieces away.
    auto layout = LayOutForm(fields, Draws({"XyZ"}));
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->boundary, "XyZ");
    EXPECT_EQ(ReadAll(std::move(layout->pieces), block), expected);
  }
  // Without fields, the closing delimiter is all that remains.
  auto empty = LayOutForm({}, Draws({"XyZ"}));
  ASSERT_TRUE(empty);
  EXPECT_EQ(ReadAll(std::move(empty->pieces), 64), "--XyZ--\r\n");
}

// Just the quote, CR and LF are replaced, each on its own, so a lone CR or LF is caught too. A
// percent sign and a backslash stay as they are.
TEST(MultipartLayout, NamesAreQuotedSoThatNothingEndsThem) {
  const std::vector<std::pair<std::u16string, std::string>> names = {
      {u"plain", "\"plain\""},
      {u"a\"b", "\"a%22b\""},
      {u"line\r\nX-Evil: 1", "\"line%0D%0AX-Evil: 1\""},
      {u"lone\rcr\nlf", "\"lone%0Dcr%0Alf\""},
      {u"caf\u00e9 \u2713", "\"caf\xc3\xa9 \xe2\x9c\x93\""},
      {u"100% \\ ok", "\"100% \\ ok\""},
  };
  for (const auto& [name, quoted] : names) {
    EXPECT_EQ(fetchling::query::QuotedFormName(name), quoted);
  }
}

TEST(MultipartLayout, ABoundaryThatATextHoldsIsDrawnAgain) {
  // "one" is found within a value in the first form and as a field's name in the second; either
  // must cause another draw.
  const std::vector<std::vector<FormField>> forms = {
      {FormField{u"value", u"--one--", std::nullopt}},
      {FormField{u"one", u"", std::nullopt}},
  };
  for (const auto& fields : forms) {
    auto layout = LayOutForm(fields, Draws({"one", "two"}));
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->boundary, "two");
  }
  // The single draw collides and the next gives nothing, so there is no layout rather than one
  // with a clashing boundary.
  EXPECT_FALSE(LayOutForm(forms[0], Draws({"one"}))) << "no boundary left to draw";
}

TEST(MultipartLayout, BoundariesAreRandomLettersAndDigitsWithinTheLimit) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::optional<std::string> boundary = DrawBoundary();
    ASSERT_TRUE(boundary);
    // 21 fixed letters and 40 drawn characters.
    EXPECT_EQ(boundary->size(), 61u) << "at most 70 characters";
    EXPECT_EQ(boundary->rfind("FetchlingFormBoundary", 0), 0u);
    EXPECT_EQ(boundary->find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
              std::string::npos);
    seen.insert(*boundary);
  }
  // A set drops duplicates, so 200 entries mean that no draw repeated.
  EXPECT_EQ(seen.size(), 200u);
}

TEST(MultipartLayout, AFileThatShrankIsAReadFailure) {
  fetchling_test::TempFolder folder;
  const auto path = folder.Write("b.bin", std::string(1000, 'b'));
  const std::vector<FormField> fields = {FileField(path, u"b.bin", u"x/y")};
  // The field still says 1000 bytes. LayOutForm succeeds on that size, and the failure comes when
  // the reading runs out after 10.
  std::filesystem::resize_file(path, 10);
  auto layout = LayOutForm(fields, Draws({"B"}));
  ASSERT_TRUE(layout);
  EXPECT_EQ(ReadAll(std::move(layout->pieces), 4096), std::nullopt);
}

TEST(MultipartLayout, ParametersBecomeTheTextFieldsAServerReads) {
  // Parameters are held encoded, and the fields must hold what they decode to: "x+y%26z" gives "x
  // y&z", and %C3%A9 is one letter in UTF-8. They come before the fields already there.
  fetchling::query::PostParameters parameters = {{u"a%20b", u"x+y%26z"}, {u"c", u"caf%C3%A9"}};
  const auto fields =
      fetchling::query::FieldsWithParameters(parameters, {FormField{u"last", u"l", std::nullopt}});
  ASSERT_TRUE(fields);
  ASSERT_EQ(fields->size(), 3u);
  EXPECT_EQ((*fields)[0].name, u"a b");
  EXPECT_EQ((*fields)[0].text, u"x y&z");
  EXPECT_EQ((*fields)[1].text, u"caf\u00e9");
  EXPECT_EQ((*fields)[2].name, u"last");
  // One parameter that cannot be decoded yields no list at all, not a field with the raw text.
  EXPECT_FALSE(fetchling::query::FieldsWithParameters({{u"k", u"100%"}}, {}))
      << "a '%' that is no escape";
}

}  // namespace

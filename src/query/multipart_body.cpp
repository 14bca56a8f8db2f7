#include "query/multipart_body.hpp"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

namespace fetchling::query {
namespace {

std::uint64_t TotalSize(const std::vector<MultipartBody::Piece>& pieces) {
  return std::accumulate(
      pieces.begin(), pieces.end(), std::uint64_t{0},
      [](std::uint64_t sum, const MultipartBody::Piece& piece) { return sum + piece.Size(); });
}

}  // namespace

MultipartBody::MultipartBody(std::vector<Piece> pieces)
    : ReadAtBuffer(TotalSize(pieces)), pieces_(std::move(pieces)) {
  std::uint64_t start = 0;
  for (const Piece& piece : pieces_) {
    starts_.push_back(start);
    start += piece.Size();
  }
}

std::optional<size_t> MultipartBody::ReadSource(std::uint64_t offset, std::uint8_t* ptr,
                                                size_t count) {
  // The piece that holds `offset`: the last that starts at or before it, skipping empty ones.
  std::size_t index =
      static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) -
                               starts_.begin()) -
      1;
  size_t done = 0;
  // Fills the block across pieces, so the library is never handed less than it asked for
  // before the end.
  while (done < count && index < pieces_.size()) {
    const Piece& piece = pieces_[index];
    const std::uint64_t within = offset + done - starts_[index];
    const std::uint64_t left = piece.Size() - within;
    if (left == 0) {
      ++index;
      continue;
    }
    const size_t want = static_cast<size_t>(std::min<std::uint64_t>(left, count - done));
    if (piece.file) {
      const std::optional<size_t> read = piece.file->ReadAt(within, ptr + done, want);
      // A file that shrank since it was measured would shift every later byte of the body
      // against the length announced: the request fails instead.
      if (!read || *read == 0) return std::nullopt;
      done += *read;
    } else {
      std::memcpy(ptr + done, piece.bytes.data() + within, want);
      done += want;
    }
  }
  return done;
}

void MultipartBody::CloseSource() {
  for (const Piece& piece : pieces_) {
    if (piece.file) piece.file->Close();
  }
}

}  // namespace fetchling::query

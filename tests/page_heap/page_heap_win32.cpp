// A page heap for the Windows suites: every C++ allocation of the program or of the plug-in gets
// pages of its own, its end against a page that cannot be touched, and a freed block's pages are
// decommitted and not handed out again for as long as the arena lasts. A write past a block, or a
// read or write of a freed one, then faults at once, where it happens, with the culprit on the
// stack: what AddressSanitizer does for the Linux build, for the code only Windows runs (WinHTTP's
// client and the Win32 layer). Never part of the product.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr std::uintptr_t kPage = 4096;
constexpr std::uintptr_t kAlignment = 16;
constexpr std::uint32_t kMagic = 0x50414745;        // a live block; cleared when it is freed
constexpr std::uint32_t kMallocMagic = 0x4d414c4c;  // a live block of the system's heap

struct Arena;

struct Header {
  std::uint32_t magic;
  Arena* arena;  // whose pages, since a block may be freed by the other module
  std::uintptr_t base;
  std::uintptr_t pages;
};
static_assert(sizeof(Header) <= kAlignment, "a block of the system's heap keeps its header there");

// The arena's address space is taken once; a plug-in copy loaded beside the program takes its own.
// A bit for each of its pages says whether a block (or its guard page) holds it.
constexpr std::uintptr_t kMostArena = 128u << 20;
constexpr std::uintptr_t kMostPages = kMostArena / kPage;

struct Arena {
  SRWLOCK lock = SRWLOCK_INIT;
  std::uintptr_t start = 0;
  std::uintptr_t pages = 0;
  std::uintptr_t next = 0;  // the page after the last block taken
  // Allocations left to the system's heap before the arena is looked through again, once it was
  // found full of blocks still alive.
  unsigned passOver = 0;
  std::uint32_t taken[kMostPages / 32] = {};
};

Arena arena;

bool Reserve() {
  // At most 128 MiB of address space (every block takes two pages of it at least): the program's
  // arena and the plug-in's leave room for the system's heap, and under Wine for its own mappings,
  // which share the 32-bit address space.
  for (std::uintptr_t size = kMostArena; size >= 16u << 20; size /= 2) {
    void* start = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
    if (start != nullptr) {
      arena.start = reinterpret_cast<std::uintptr_t>(start);
      arena.pages = size / kPage;
      return true;
    }
  }
  return false;
}

bool Taken(const Arena& owner, std::uintptr_t page) {
  return (owner.taken[page / 32] >> (page % 32)) & 1u;
}

void Mark(Arena& owner, std::uintptr_t first, std::uintptr_t count, bool taken) {
  for (std::uintptr_t page = first; page < first + count; ++page) {
    if (taken) {
      owner.taken[page / 32] |= 1u << (page % 32);
    } else {
      owner.taken[page / 32] &= ~(1u << (page % 32));
    }
  }
}

// The first `count` free pages in a row from where the last block ended, once round the arena at
// most (blocks still alive are passed); the arena's page count when there are none.
std::uintptr_t TakePages(std::uintptr_t count) {
  if (arena.passOver > 0) {
    --arena.passOver;
    return arena.pages;
  }
  std::uintptr_t run = 0;
  for (std::uintptr_t looked = 0; looked < arena.pages + count; ++looked) {
    const std::uintptr_t page = (arena.next + looked) % arena.pages;
    if (page == 0) run = 0;  // a block does not wrap round the arena's end
    run = Taken(arena, page) ? 0 : run + 1;
    if (run == count) {
      const std::uintptr_t first = page + 1 - count;
      Mark(arena, first, count, true);
      arena.next = page + 1;
      return first;
    }
  }
  arena.passOver = 4096;
  return arena.pages;
}

// Once blocks still alive fill the arena (a test that keeps a hundred thousand texts), the rest
// come from the system's heap, unguarded, rather than failing; so do large blocks.
void* AllocateFromMalloc(std::size_t size) {
  void* start = std::malloc(size + kAlignment);
  if (start == nullptr) return nullptr;
  const std::uintptr_t block = reinterpret_cast<std::uintptr_t>(start) + kAlignment;
  *reinterpret_cast<Header*>(block - sizeof(Header)) =
      Header{kMallocMagic, nullptr, reinterpret_cast<std::uintptr_t>(start), 0};
  return reinterpret_cast<void*>(block);
}

// Larger blocks (bodies, texts) come from the system's heap: in the arena they would leave it no
// room, and the faults it finds are in the small records that point at each other.
constexpr std::size_t kLargestGuarded = 256 * 1024;

void* Allocate(std::size_t size) {
  if (size > kLargestGuarded) return AllocateFromMalloc(size);
  const std::uintptr_t rounded = (std::uintptr_t{size} + kAlignment - 1) & ~(kAlignment - 1);
  const std::uintptr_t pages = (rounded + sizeof(Header) + kPage - 1) / kPage;
  AcquireSRWLockExclusive(&arena.lock);
  std::uintptr_t base = 0;
  if (arena.start != 0 || Reserve()) {
    // One untouchable page after the block.
    const std::uintptr_t first = TakePages(pages + 1);
    if (first < arena.pages) base = arena.start + first * kPage;
  }
  ReleaseSRWLockExclusive(&arena.lock);
  if (base == 0 || VirtualAlloc(reinterpret_cast<void*>(base), pages * kPage, MEM_COMMIT,
                                PAGE_READWRITE) == nullptr) {
    return AllocateFromMalloc(size);
  }
  const std::uintptr_t block = base + pages * kPage - rounded;
  *reinterpret_cast<Header*>(block - sizeof(Header)) = Header{kMagic, &arena, base, pages};
  return reinterpret_cast<void*>(block);
}

void Free(void* block) {
  if (block == nullptr) return;
  auto* header = reinterpret_cast<Header*>(static_cast<char*>(block) - sizeof(Header));
  if (header->magic == kMallocMagic) {
    header->magic = 0;
    std::free(reinterpret_cast<void*>(header->base));
    return;
  }
  // Freed twice, or never allocated here: stop where it happens.
  if (header->magic != kMagic) __builtin_trap();
  header->magic = 0;
  Arena& owner = *header->arena;
  const std::uintptr_t base = header->base;
  const std::uintptr_t pages = header->pages;
  VirtualFree(reinterpret_cast<void*>(base), pages * kPage, MEM_DECOMMIT);
  AcquireSRWLockExclusive(&owner.lock);
  Mark(owner, (base - owner.start) / kPage, pages + 1, false);
  ReleaseSRWLockExclusive(&owner.lock);
}

void* AllocateOrThrow(std::size_t size) {
  void* block = Allocate(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

void* operator new(std::size_t size) {
  return AllocateOrThrow(size);
}
void* operator new[](std::size_t size) {
  return AllocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size == 0 ? 1 : size);
}
void operator delete(void* block) noexcept {
  Free(block);
}
void operator delete[](void* block) noexcept {
  Free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  Free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  Free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  Free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  Free(block);
}

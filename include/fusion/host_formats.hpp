// What the plug-in and the Fusion host exchange: records, function tables and the signatures of
// the exported entry points. Both the plug-in and the host stand-in include this header.
//
// Fields that the host gives as pointers are pointer-sized; fields given as 16- or 32-bit values
// keep those widths. Under a 32-bit target the byte offsets below are the host's own layout and
// are pinned by static_asserts at the end of this file.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define FUSION_EXPORT extern "C" __declspec(dllexport)
#else
#define FUSION_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace fusion {

// One argument or result of the host's routine tables: 32 bits on the real host, wide enough for
// a pointer everywhere.
using HostWord = std::intptr_t;

struct RunHeader;

// The host's per-instance record. The host owns everything but `runObject`.
struct RunRecord {
  union {
    void* pointer;  // the host's own use (the stand-in keeps its instance here)
    std::uint64_t raw;
  } hostData;
  RunHeader* runHeader;                            // byte 8
  std::uint8_t hostReserved1[52 - sizeof(void*)];  //
  std::int32_t number;                             // byte 60: action/condition/expression called
  std::uint8_t hostReserved2[60];                  //
  std::uint16_t resultFlags;                       // byte 124: expression result kind
  std::uint8_t hostReserved3[58];                  //
  void* runObject;                                 // byte 184: set by CreateRunObject
};

// Result flags an expression ORs into `RunRecord::resultFlags` before it returns.
constexpr std::uint16_t kResultFloat = 0x4000;
constexpr std::uint16_t kResultString = 0x8000;

// Entries of the run header's function table that the plug-in calls.
enum class RunFunction : int {
  Rehandle = 0,                  // (RunRecord, 0, 0)
  GenerateEvent = 1,             // (RunRecord, condition number, 0)
  AllocateString = 3,            // (RunRecord, 0, byte count) -> buffer or null
  FirstExpressionParameter = 4,  // (RunRecord, kind, expression argument)
  NextExpressionParameter = 5,   // (RunRecord, kind, expression argument)
  NextParameter = 17,            // (RunRecord, kind, 0)
};
constexpr int kRunFunctionCount = 32;

using RunFunctionRoutine = HostWord (*)(RunRecord*, HostWord, HostWord);

// Parameter kinds asked of the host.
constexpr HostWord kParamInteger = 0;
constexpr HostWord kParamFloat = 2;            // the result holds the float's bits
constexpr HostWord kExpressionParamText = 1;   // expressions
constexpr HostWord kParamText = ~HostWord{0};  // actions and conditions: all bits set

struct RunHeader {
  std::uint8_t hostReserved[0x35C];
  RunFunctionRoutine functions[kRunFunctionCount];  // byte 0x35C
};

// The three routine tables handed to the host. Every entry of a table is the same common routine.
using ActionRoutine = HostWord (*)(RunRecord*, HostWord, HostWord);
using ConditionRoutine = HostWord (*)(RunRecord*, HostWord, HostWord);
using ExpressionRoutine = HostWord (*)(RunRecord*, HostWord);

// Filled by GetRunObjectInfos in memory the host supplies.
struct RunObjectInfos {
  ConditionRoutine* conditions;     // byte 0
  ActionRoutine* actions;           // byte 4
  ExpressionRoutine* expressions;   // byte 8
  std::int16_t numConditions;       // byte 12
  std::int16_t numActions;          // byte 14
  std::int16_t numExpressions;      // byte 16
  std::uint16_t editDataSize;       // byte 18
  std::uint32_t objectFlags;        // byte 20
  std::uint8_t windowProcPriority;  // byte 24
  std::uint8_t hostReserved;        // byte 25: left as the host gave it
  std::uint16_t editorPreferences;  // byte 26
  char identifier[4];               // byte 28
  std::uint16_t version;            // byte 32
};

// The editor data block saved with every game. The property area follows this header.
struct EditData {
  std::uint8_t hostHeader[20];
  std::uint32_t propAreaEnd;  // byte 20: 0 until the property area is built
};
constexpr std::size_t kPropertyAreaOffset = 24;

// The image services of the host runtime (ordinals of the runtime library on the real host).
struct ImageServices {
  void* (*createSurface)();                                      // 264
  void (*destroySurface)(void* surface);                         // 286
  void* (*openMemoryFile)(const void* bytes, std::size_t size);  // 638
  void (*closeMemoryFile)(void* file);                           // 366
  // Imports an image file through the filter named by `filterCode`; non-zero on success.
  int (*importImage)(void* file, void* surface, std::uint32_t filterCode);  // 137
  int (*hasAlpha)(void* surface);                                           // 587
  void (*setTransparentColor)(void* surface, std::uint32_t rgb);            // 753
  void* (*windowSurface)(void* window, int reserved);                       // 34
  int (*blit)(void* source, void* destination, int x, int y, int mode);     // 344
  int (*width)(void* surface);                                              // 585
  int (*height)(void* surface);                                             // 520
  void (*discardImage)(void* surface);                                      // 401
  void (*copySurface)(void* destination, void* source);                     // 355
};
constexpr std::uint32_t kPngFilterCode = 0x504E4720;  // 'P','N','G',' '

// The host structure given to Initialize and to every editor entry point.
struct HostEditor {
  std::uint32_t hostReserved;
  std::uint32_t infoWord;  // non-zero: object information comes from the current language
  // Call-function service: 1 inserts property records, 5 reallocates the editor data block
  // (null on failure), 18 follows loading or creating an object.
  HostWord (*callFunction)(void* editData, std::int32_t code, HostWord, HostWord, HostWord);
  std::uint32_t (*getVersion)();  // build number in the low 12 bits, version in the high 16
  void* editorWindow;
  const ImageServices* imageServices;  // null when the host offers no image filters
};

// AceInfo: a block of 16-bit words. The host is handed a pointer to word 1.
namespace ace {
constexpr int kFloatParamMask = 0;
constexpr int kId = 1;
constexpr int kFlags = 2;
constexpr int kParamCount = 3;
constexpr int kParamTypes = 4;
constexpr int kMaxParams = 16;
constexpr std::uint16_t kConditionNotTriggered = 0x0220;
// Host parameter codes that the dispatch treats specially.
constexpr std::uint16_t kParamNumber = 22;
constexpr std::uint16_t kParamFile = 40;
constexpr std::uint16_t kParamString = 45;
constexpr std::uint16_t kExpressionParamNumber = 1;
constexpr std::uint16_t kExpressionParamString = 3;
// Expression return codes (the `flags` word of an expression).
constexpr std::uint16_t kReturnInteger = 0;
constexpr std::uint16_t kReturnString = 1;
constexpr std::uint16_t kReturnFloat = 2;
}  // namespace ace

// One record of the property sheet; the sheet ends with an all-zero record.
struct PropertyRecord {
  std::uint32_t identifier;  // 0x80000 + position, 0x7FFFF for a folder end
  const char* title;
  const char* info;
  std::uint32_t type;
  std::uint32_t options;
  HostWord createParam;
};
constexpr std::uint32_t kPropertyIdBase = 0x80000;

// Class codes of property values: four characters, the first in the high byte.
constexpr std::uint32_t ClassCode(const char (&code)[5]) {
  return std::uint32_t(std::uint8_t(code[0])) << 24 | std::uint32_t(std::uint8_t(code[1])) << 16 |
         std::uint32_t(std::uint8_t(code[2])) << 8 | std::uint32_t(std::uint8_t(code[3]));
}

// Property values exchanged with the host; the virtual slots are in the host's order, so the
// deleting "destructor" is an ordinary first slot.
class Prop {
 public:
  virtual void Destroy(std::uint32_t flags) = 0;  // deletes when bit 0 is set
  virtual void Release() = 0;
  virtual Prop* Clone() const = 0;
  virtual bool Equals(const Prop* other) const = 0;
  virtual std::uint32_t GetClassCode() const = 0;
  virtual bool ExportTo(void* block) const = 0;

 protected:
  ~Prop() = default;
};

// Entry points the host finds by name.
extern "C" {
using GetInfosFn = std::uint32_t (*)(std::int32_t code);
using InitializeFn = std::int32_t (*)(HostEditor*, std::int32_t quiet);
using FreeFn = std::int32_t (*)(HostEditor*);
using GetRunObjectInfosFn = std::int16_t (*)(HostEditor*, RunObjectInfos*);
using GetRunObjectDataSizeFn = std::uint16_t (*)(RunRecord*, EditData*);
using CreateRunObjectFn = std::int16_t (*)(RunRecord*, EditData*, void* creationDetails);
using DestroyRunObjectFn = std::int16_t (*)(RunRecord*, std::int32_t);
using HandleRunObjectFn = std::int16_t (*)(RunRecord*);
using DisplayRunObjectFn = std::int16_t (*)(RunRecord*);
using PauseRunObjectFn = std::int16_t (*)(RunRecord*);
using ContinueRunObjectFn = std::int16_t (*)(RunRecord*);
using SaveRunObjectFn = std::int16_t (*)(RunRecord*, HostWord);
using LoadRunObjectFn = std::int16_t (*)(RunRecord*, HostWord);
using StartAppFn = void (*)(HostWord, HostWord);
using EndAppFn = void (*)(HostWord, HostWord);
using StartFrameFn = void (*)(HostWord, HostWord, HostWord);
using EndFrameFn = void (*)(HostWord, HostWord, HostWord);
using GetDebugTreeFn = const std::uint16_t* (*)(RunRecord*);
using GetDebugItemFn = void (*)(HostWord, HostWord, HostWord);
using EditDebugItemFn = void (*)(HostWord, HostWord);
}

constexpr std::uint16_t kDebugTreeEnd = 0xFFFF;

}  // namespace fusion

// The host's own byte layout, checked where pointers are 32 bits wide.
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(fusion::RunRecord) == 188, "RunRecord is 188 bytes");
static_assert(offsetof(fusion::RunRecord, runHeader) == 8, "run header pointer at byte 8");
static_assert(offsetof(fusion::RunRecord, number) == 60, "number called at byte 60");
static_assert(offsetof(fusion::RunRecord, resultFlags) == 124, "result flags at byte 124");
static_assert(offsetof(fusion::RunRecord, runObject) == 184, "RunObject pointer at byte 184");
static_assert(offsetof(fusion::RunHeader, functions) == 0x35C, "function table at 0x35C");
static_assert(sizeof(fusion::RunFunctionRoutine) == 4, "4-byte function table entries");
static_assert(offsetof(fusion::RunObjectInfos, numConditions) == 12, "counts at byte 12");
static_assert(offsetof(fusion::RunObjectInfos, editDataSize) == 18, "EDITDATA size at 18");
static_assert(offsetof(fusion::RunObjectInfos, objectFlags) == 20, "flags at byte 20");
static_assert(offsetof(fusion::RunObjectInfos, windowProcPriority) == 24, "priority at 24");
static_assert(offsetof(fusion::RunObjectInfos, editorPreferences) == 26, "preferences at 26");
static_assert(offsetof(fusion::RunObjectInfos, identifier) == 28, "identifier at byte 28");
static_assert(offsetof(fusion::RunObjectInfos, version) == 32, "version at byte 32");
static_assert(sizeof(fusion::PropertyRecord) == 24, "six 32-bit words per property");
#endif
static_assert(offsetof(fusion::EditData, propAreaEnd) == 20, "propAreaEnd at byte 20");
static_assert(sizeof(fusion::EditData) == fusion::kPropertyAreaOffset, "area at byte 24");

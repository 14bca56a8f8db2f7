// What the plug-in and the Fusion host exchange: records, function tables and the signatures of
// the exported entry points. Both the plug-in and the host stand-in include this header.
//
// Fields that the host gives as pointers are pointer-sized; fields given as 16- or 32-bit values
// keep those widths. Under a 32-bit target the byte offsets below are the host's own layout and
// are pinned by static_asserts at the end of this file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// The host calls every export and every entry of the routine and run-time function tables with
// the Windows API convention, in which the callee pops its arguments. x86-64 has one convention.
#if defined(_WIN32) && defined(__i386__)
#define FUSION_CALL __stdcall
#else
#define FUSION_CALL
#endif

// On Windows a .def file lists the exports by their plain names; elsewhere a version script
// hides every other symbol.
#if defined(_WIN32)
#define FUSION_EXPORT extern "C"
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
    // Bytes, not a 64-bit integer: 32-bit Windows aligns those to 8 bytes, which would move
    // every field after them.
    std::uint8_t raw[8];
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

using RunFunctionRoutine = HostWord(FUSION_CALL*)(RunRecord*, HostWord, HostWord);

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
using ActionRoutine = HostWord(FUSION_CALL*)(RunRecord*, HostWord, HostWord);
using ConditionRoutine = HostWord(FUSION_CALL*)(RunRecord*, HostWord, HostWord);
using ExpressionRoutine = HostWord(FUSION_CALL*)(RunRecord*, HostWord);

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
  // Bytes 0-3 hold the size of the whole block as the host allocated it; the host keeps them
  // current on every reallocation.
  std::uint8_t hostHeader[20];
  std::uint32_t propAreaEnd;  // byte 20: 0 until the property area is built
};
constexpr std::size_t kPropertyAreaOffset = 24;

// The block's real size, from the host's header: the bound of every read and write of the area,
// as the saved `propAreaEnd` cannot be trusted.
inline std::uint32_t EditDataBlockSize(const EditData* block) {
  std::uint32_t size;
  std::memcpy(&size, block->hostHeader, sizeof size);
  return size;
}
inline void SetEditDataBlockSize(EditData* block, std::uint32_t size) {
  std::memcpy(block->hostHeader, &size, sizeof size);
}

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

// Codes of the host editor's call-function service.
enum class EditorCall : std::int32_t {
  InsertProperties = 1,     // (block, 1, records, 1, 1): adds the records to the property sheet
  ReallocateEditData = 5,   // (block, 5, new size, 0, 0) -> the moved block, or null on failure
  ObjectLoadedOrMade = 18,  // (block, 18, 0, 0, 0): follows loading or creating an object
};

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

// Property type codes of the host (the "Type" names of the definition document).
namespace property_type {
constexpr std::uint32_t kText = 1;
constexpr std::uint32_t kFolderEnd = 3;
constexpr std::uint32_t kEditButton = 4;
constexpr std::uint32_t kEditboxString = 5;
constexpr std::uint32_t kEditboxNumber = 6;
constexpr std::uint32_t kComboBox = 7;
constexpr std::uint32_t kSize = 8;
constexpr std::uint32_t kColor = 9;
constexpr std::uint32_t kCheckbox = 10;
constexpr std::uint32_t kEditboxStringMultiline = 22;
constexpr std::uint32_t kLast = 27;  // "Edit spin float"; a custom record is 27 + its index
// The host's name of each code, as the definition document's "Type" gives it.
constexpr const char* kNames[kLast + 1] = {"!Start item",
                                           "Text",
                                           "Folder",
                                           "FolderEnd",
                                           "Edit button",
                                           "Editbox String",
                                           "Editbox Number",
                                           "Combo Box",
                                           "Size",
                                           "Color",
                                           "Checkbox",
                                           "Edit slider",
                                           "Edit spin",
                                           "Edit direction",
                                           "Group",
                                           "!List button",
                                           "Editbox File",
                                           "Font",
                                           "Custom",
                                           "Editbox Image File",
                                           "Combo Box Button",
                                           "Editbox Float",
                                           "Editbox String Multiline",
                                           "Image List",
                                           "Combo Box Icons",
                                           "URL button",
                                           "Editbox Folder",
                                           "Edit spin float"};
}  // namespace property_type

// Option bits of a property record.
namespace property_option {
constexpr std::uint32_t kCheckbox = 0x00001;
constexpr std::uint32_t kBold = 0x00002;
constexpr std::uint32_t kHasCreateParam = 0x00004;
constexpr std::uint32_t kRemovable = 0x00008;
constexpr std::uint32_t kRenameable = 0x00010;
constexpr std::uint32_t kMoveable = 0x00020;
constexpr std::uint32_t kList = 0x00040;
constexpr std::uint32_t kSingleSelect = 0x00080;
constexpr std::uint32_t kPassword = 0x10000;
constexpr std::uint32_t kLowerCase = 0x20000;
constexpr std::uint32_t kUpperCase = 0x40000;
}  // namespace property_option
constexpr std::uint32_t kFolderEndIdentifier = 0x7FFFF;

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

// Value layouts behind a Prop, as the other side reads them: word 0 is the table pointer, the
// payload follows. The plug-in's Prop_UInt ("DWRD") and the host's "INT ", "DWRD" and "FLOT"
// values hold 4 bytes at word 1.
class DwordValue : public Prop {
 public:
  std::uint32_t value = 0;  // word 1

 protected:
  ~DwordValue() = default;
};

// The plug-in's Prop_WStr ("STRW"): word 1 points at zero-terminated UTF-16 text.
class WideTextValue : public Prop {
 public:
  char16_t* text = nullptr;  // word 1, owned by the value

 protected:
  ~WideTextValue() = default;
};

// The host's "SIZE": 8 bytes at words 1 and 2.
class SizeValue : public Prop {
 public:
  std::int32_t width = 0;   // word 1
  std::int32_t height = 0;  // word 2

 protected:
  ~SizeValue() = default;
};

// The host's "DBLE" and "INT2": 8 bytes at words 2 and 3.
class EightByteValue : public Prop {
 public:
  std::uint32_t hostReserved = 0;  // word 1
  std::uint8_t bytes[8] = {};      // words 2 and 3: a double or a 64-bit integer

 protected:
  ~EightByteValue() = default;
};

// The host's "STRA": word 2 points at zero-terminated narrow text.
class NarrowTextValue : public Prop {
 public:
  std::uint32_t hostReserved = 0;  // word 1
  const char* text = nullptr;      // word 2

 protected:
  ~NarrowTextValue() = default;
};

// The host's "DATA": word 1 counts the bytes that word 2 points at.
class DataValue : public Prop {
 public:
  std::uint32_t size = 0;              // word 1
  const std::uint8_t* data = nullptr;  // word 2

 protected:
  ~DataValue() = default;
};

// The block a value exports itself into: three words, then room for the payload.
struct ExportBlock {
  HostWord capacity;    // word 0, set by the host: bytes of room after the three words
  HostWord value;       // word 1: a Prop_UInt's number; a Prop_WStr's own text pointer
  const void* payload;  // word 2: a Prop_WStr points it at its text, copied after the words
};

// A rectangle of the frame editor, in pixels.
struct Rect {
  std::int32_t left;
  std::int32_t top;
  std::int32_t right;
  std::int32_t bottom;
};

// A popup menu of the operating system (HMENU on Windows).
using MenuHandle = void*;
constexpr std::size_t kObjectInfoTextSize = 260;  // characters of each GetObjInfos buffer

// Entry points the host finds by name.
extern "C" {
using GetInfosFn = std::uint32_t(FUSION_CALL*)(std::int32_t code);
using InitializeFn = std::int32_t(FUSION_CALL*)(HostEditor*, std::int32_t quiet);
using FreeFn = std::int32_t(FUSION_CALL*)(HostEditor*);
using GetRunObjectInfosFn = std::int16_t(FUSION_CALL*)(HostEditor*, RunObjectInfos*);
using GetRunObjectDataSizeFn = std::uint16_t(FUSION_CALL*)(RunRecord*, EditData*);
using CreateRunObjectFn = std::int16_t(FUSION_CALL*)(RunRecord*, EditData*, void* creationDetails);
using DestroyRunObjectFn = std::int16_t(FUSION_CALL*)(RunRecord*, std::int32_t);
using HandleRunObjectFn = std::int16_t(FUSION_CALL*)(RunRecord*);
using DisplayRunObjectFn = std::int16_t(FUSION_CALL*)(RunRecord*);
using PauseRunObjectFn = std::int16_t(FUSION_CALL*)(RunRecord*);
using ContinueRunObjectFn = std::int16_t(FUSION_CALL*)(RunRecord*);
using SaveRunObjectFn = std::int16_t(FUSION_CALL*)(RunRecord*, HostWord);
using LoadRunObjectFn = std::int16_t(FUSION_CALL*)(RunRecord*, HostWord);
using StartAppFn = void(FUSION_CALL*)(HostWord, HostWord);
using EndAppFn = void(FUSION_CALL*)(HostWord, HostWord);
using StartFrameFn = void(FUSION_CALL*)(HostWord, HostWord, HostWord);
using EndFrameFn = void(FUSION_CALL*)(HostWord, HostWord, HostWord);
using GetDebugTreeFn = const std::uint16_t*(FUSION_CALL*)(RunRecord*);
using GetDebugItemFn = void(FUSION_CALL*)(HostWord, HostWord, HostWord);
using EditDebugItemFn = void(FUSION_CALL*)(HostWord, HostWord);

// Editor: menus and texts of actions, conditions and expressions.
using GetMenuFn = MenuHandle(FUSION_CALL*)(HostEditor*, void* objectInfo, EditData*);
using GetCodeFromMenuFn = std::int16_t(FUSION_CALL*)(HostEditor*, std::int16_t command);
using GetAceInfosFn = const std::uint16_t*(FUSION_CALL*)(HostEditor*, std::int16_t number);
using GetAceStringFn = void(FUSION_CALL*)(HostEditor*, std::int16_t number, char16_t* buffer,
                                          std::int16_t size);
using GetAceParamTextFn = void(FUSION_CALL*)(HostEditor*, std::int16_t number, std::int16_t param,
                                             char16_t* buffer, std::int16_t size);
// Editor: properties.
using GetPropertiesFn = std::int32_t(FUSION_CALL*)(HostEditor*, EditData*, std::int32_t masterItem);
using ReleasePropertiesFn = void(FUSION_CALL*)(HostEditor*, EditData*, std::int32_t masterItem);
using GetPropValueFn = Prop*(FUSION_CALL*)(HostEditor*, EditData*, std::uint32_t property);
using SetPropValueFn = void(FUSION_CALL*)(HostEditor*, EditData*, std::uint32_t property,
                                          Prop* value);
using GetPropCheckFn = std::int32_t(FUSION_CALL*)(HostEditor*, EditData*, std::uint32_t property);
using SetPropCheckFn = void(FUSION_CALL*)(HostEditor*, EditData*, std::uint32_t property,
                                          std::int32_t check);
using IsPropEnabledFn = std::int32_t(FUSION_CALL*)(HostEditor*, EditData*, std::uint32_t property);
using GetPropCreateParamFn = HostWord(FUSION_CALL*)(HostEditor*, EditData*, std::uint32_t property);
using ReleasePropCreateParamFn = void(FUSION_CALL*)(HostEditor*, EditData*, std::uint32_t property,
                                                    HostWord parameter);
using EditPropFn = std::int32_t(FUSION_CALL*)(HostEditor*, EditData*, std::uint32_t property);
// Editor: the object itself.
using CreateObjectFn = std::int32_t(FUSION_CALL*)(HostEditor*, void* levelInfo, EditData*);
using LoadObjectFn = std::int32_t(FUSION_CALL*)(HostEditor*, const char* fileName, EditData*,
                                                std::int32_t reserved);
using EditObjectFn = std::int32_t(FUSION_CALL*)(HostEditor*, void* objectInfo, void* levelInfo,
                                                EditData*);
using EditorDisplayFn = void(FUSION_CALL*)(HostEditor*, void* objectInfo, void* levelInfo,
                                           EditData*, Rect*);
using GetObjectRectFn = void(FUSION_CALL*)(HostEditor*, Rect*, void* levelInfo, EditData*);
using MakeIconExFn = std::int32_t(FUSION_CALL*)(HostEditor*, void* iconSurface, char16_t* name,
                                                void* objectInfo, EditData*);
using GetObjInfosFn = void(FUSION_CALL*)(HostEditor*, EditData*, char16_t* name, char16_t* author,
                                         char16_t* copyright, char16_t* comment, char16_t* address);
using GetHelpFileNameFn = const char16_t*(FUSION_CALL*)(HostEditor*);
using GetDependenciesFn = const char16_t* const*(FUSION_CALL*)(HostEditor*);
using PrepareFlexBuildFn = void(FUSION_CALL*)(HostEditor*, EditData*, const char16_t* destination);
// Editor: what the object declines (filters, files, text, creation from a file, its own
// parameters).
using GetFiltersFn = std::int32_t(FUSION_CALL*)(HostEditor*, EditData*, std::uint32_t flags,
                                                void* filters);
using UsesFileFn = std::int32_t(FUSION_CALL*)(HostEditor*, char16_t* fileName);
using UpdateEditStructureFn = HostWord(FUSION_CALL*)(HostEditor*, void* oldEditData);
using IsTransparentFn = std::int32_t(FUSION_CALL*)(HostEditor*, void* levelObject, EditData*,
                                                   std::int32_t x, std::int32_t y);
using GetTextValueFn = std::uint32_t(FUSION_CALL*)(HostEditor*, EditData*);
using SetTextValueFn = void(FUSION_CALL*)(HostEditor*, EditData*, std::uint32_t value);
using GetTextFontFn = std::int32_t(FUSION_CALL*)(HostEditor*, EditData*, void* font,
                                                 char16_t* style, std::uint32_t size);
using SetTextFontFn = std::int32_t(FUSION_CALL*)(HostEditor*, EditData*, void* font,
                                                 const char16_t* style);
using CreateFromFileFn = void(FUSION_CALL*)(HostEditor*, char16_t* fileName, EditData*);
using DuplicateObjectFn = void(FUSION_CALL*)(HostEditor*, void* objectInfo, EditData*);
using PutObjectFn = void(FUSION_CALL*)(HostEditor*, void* levelObject, EditData*,
                                       std::uint16_t count);
using RemoveObjectFn = std::int32_t(FUSION_CALL*)(HostEditor*, void* levelObject, EditData*,
                                                  std::uint16_t count);
using PrepareToWriteObjectFn = void(FUSION_CALL*)(HostEditor*, EditData*, void* objectInfo);
using UnloadObjectFn = void(FUSION_CALL*)(HostEditor*, EditData*, std::int32_t reserved);
using UpdateFileNamesFn = void(FUSION_CALL*)(HostEditor*, char16_t* gameName, EditData*,
                                             void (*)(char16_t*, char16_t*));
using ParameterFn = void(FUSION_CALL*)(HostEditor*, std::int16_t code, void* parameter);
using GetParameterStringFn = void(FUSION_CALL*)(HostEditor*, std::int16_t code, void* parameter,
                                                char16_t* buffer, std::int16_t size);
}

// Every entry point the host finds by name, with its type.
#define FUSION_ENTRY_POINTS(X)                        \
  X(GetInfos, GetInfosFn)                             \
  X(Initialize, InitializeFn)                         \
  X(Free, FreeFn)                                     \
  X(GetRunObjectInfos, GetRunObjectInfosFn)           \
  X(GetRunObjectDataSize, GetRunObjectDataSizeFn)     \
  X(CreateRunObject, CreateRunObjectFn)               \
  X(DestroyRunObject, DestroyRunObjectFn)             \
  X(HandleRunObject, HandleRunObjectFn)               \
  X(DisplayRunObject, DisplayRunObjectFn)             \
  X(PauseRunObject, PauseRunObjectFn)                 \
  X(ContinueRunObject, ContinueRunObjectFn)           \
  X(SaveRunObject, SaveRunObjectFn)                   \
  X(LoadRunObject, LoadRunObjectFn)                   \
  X(StartApp, StartAppFn)                             \
  X(EndApp, EndAppFn)                                 \
  X(StartFrame, StartFrameFn)                         \
  X(EndFrame, EndFrameFn)                             \
  X(GetDebugTree, GetDebugTreeFn)                     \
  X(GetDebugItem, GetDebugItemFn)                     \
  X(EditDebugItem, EditDebugItemFn)                   \
  X(GetActionInfos, GetAceInfosFn)                    \
  X(GetConditionInfos, GetAceInfosFn)                 \
  X(GetExpressionInfos, GetAceInfosFn)                \
  X(GetActionMenu, GetMenuFn)                         \
  X(GetConditionMenu, GetMenuFn)                      \
  X(GetExpressionMenu, GetMenuFn)                     \
  X(GetActionCodeFromMenu, GetCodeFromMenuFn)         \
  X(GetConditionCodeFromMenu, GetCodeFromMenuFn)      \
  X(GetExpressionCodeFromMenu, GetCodeFromMenuFn)     \
  X(GetActionString, GetAceStringFn)                  \
  X(GetConditionString, GetAceStringFn)               \
  X(GetExpressionString, GetAceStringFn)              \
  X(GetActionTitle, GetAceParamTextFn)                \
  X(GetConditionTitle, GetAceParamTextFn)             \
  X(GetExpressionParam, GetAceParamTextFn)            \
  X(GetExpressionTitle, GetAceStringFn)               \
  X(GetProperties, GetPropertiesFn)                   \
  X(ReleaseProperties, ReleasePropertiesFn)           \
  X(GetPropValue, GetPropValueFn)                     \
  X(SetPropValue, SetPropValueFn)                     \
  X(GetPropCheck, GetPropCheckFn)                     \
  X(SetPropCheck, SetPropCheckFn)                     \
  X(IsPropEnabled, IsPropEnabledFn)                   \
  X(GetPropCreateParam, GetPropCreateParamFn)         \
  X(ReleasePropCreateParam, ReleasePropCreateParamFn) \
  X(EditProp, EditPropFn)                             \
  X(CreateObject, CreateObjectFn)                     \
  X(LoadObject, LoadObjectFn)                         \
  X(EditObject, EditObjectFn)                         \
  X(EditorDisplay, EditorDisplayFn)                   \
  X(GetObjectRect, GetObjectRectFn)                   \
  X(MakeIconEx, MakeIconExFn)                         \
  X(GetObjInfos, GetObjInfosFn)                       \
  X(GetHelpFileName, GetHelpFileNameFn)               \
  X(GetDependencies, GetDependenciesFn)               \
  X(PrepareFlexBuild, PrepareFlexBuildFn)             \
  X(GetFilters, GetFiltersFn)                         \
  X(UsesFile, UsesFileFn)                             \
  X(UpdateEditStructure, UpdateEditStructureFn)       \
  X(IsTransparent, IsTransparentFn)                   \
  X(GetTextCaps, GetTextValueFn)                      \
  X(GetTextClr, GetTextValueFn)                       \
  X(GetTextAlignment, GetTextValueFn)                 \
  X(GetTextFont, GetTextFontFn)                       \
  X(SetTextFont, SetTextFontFn)                       \
  X(CreateFromFile, CreateFromFileFn)                 \
  X(DuplicateObject, DuplicateObjectFn)               \
  X(PutObject, PutObjectFn)                           \
  X(RemoveObject, RemoveObjectFn)                     \
  X(PrepareToWriteObject, PrepareToWriteObjectFn)     \
  X(UnloadObject, UnloadObjectFn)                     \
  X(UpdateFileNames, UpdateFileNamesFn)               \
  X(SetTextClr, SetTextValueFn)                       \
  X(SetTextAlignment, SetTextValueFn)                 \
  X(InitParameter, ParameterFn)                       \
  X(EditParameter, ParameterFn)                       \
  X(GetParameterString, GetParameterStringFn)

constexpr std::uint16_t kDebugTreeEnd = 0xFFFF;

}  // namespace fusion

// Each entry point declared with its host type. A definition whose parameters or result differ
// does not compile, and every definition takes the host's calling convention from here.
#define FUSION_DECLARE_ENTRY_POINT(name, type) \
  FUSION_EXPORT std::remove_pointer_t<fusion::type> name;
FUSION_ENTRY_POINTS(FUSION_DECLARE_ENTRY_POINT)
#undef FUSION_DECLARE_ENTRY_POINT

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
static_assert(sizeof(fusion::DwordValue) == 8, "table pointer and 4 bytes at word 1");
static_assert(sizeof(fusion::WideTextValue) == 8, "table pointer and text pointer");
static_assert(sizeof(fusion::SizeValue) == 12, "8 bytes at words 1 and 2");
static_assert(sizeof(fusion::EightByteValue) == 16, "8 bytes at words 2 and 3");
static_assert(sizeof(fusion::NarrowTextValue) == 12, "text pointer at word 2");
static_assert(sizeof(fusion::DataValue) == 12, "count at word 1, bytes pointer at word 2");
static_assert(sizeof(fusion::ExportBlock) == 12, "three words before the payload");
#endif
static_assert(offsetof(fusion::EditData, propAreaEnd) == 20, "propAreaEnd at byte 20");
static_assert(sizeof(fusion::EditData) == fusion::kPropertyAreaOffset, "area at byte 24");

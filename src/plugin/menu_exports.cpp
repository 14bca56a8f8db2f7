// The editor's menus of actions, conditions and expressions and their texts. Every
// entry point but the three conversions from menu commands first asks whether the host is
// compatible, and otherwise answers null or does nothing.
#include <string>

#include "editor/ace_texts.hpp"
#include "editor/host_text.hpp"
#include "editor/menus.hpp"
#include "fusion/host_formats.hpp"
#include "plugin/can_serve.hpp"
#include "plugin/guarded.hpp"
#include "plugin/sdk.hpp"

using fetchling::definition::AceKind;
using fusion::EditData;
using fusion::HostEditor;
using fusion::MenuHandle;

namespace {

namespace editor = fetchling::editor;
using fetchling::plugin::CanServe;
using fetchling::plugin::CurrentSdk;
using fetchling::plugin::Guarded;

// Null stands both for a refused host and for a copy that failed with an exception. CanServe has
// to run before the lambda, which dereferences CurrentSdk() without a test of its own.
MenuHandle MenuCopy(HostEditor* hostEditor, AceKind kind) {
  if (!CanServe(hostEditor)) return nullptr;
  return Guarded<MenuHandle>(nullptr,
                             [kind] { return editor::CopyMenu(CurrentSdk()->menus.Of(kind)); });
}

// Writes nothing at all when the host is refused or the title cannot be made, so the buffer then
// keeps what the caller had in it. The buffer and its size go to WriteHostText unchanged.
void WriteTitle(HostEditor* hostEditor, AceKind kind, std::int16_t number, char16_t* buffer,
                std::int16_t size) {
  if (!CanServe(hostEditor)) return;
  // Making the text may allocate, so it happens inside the guard; an exception must not cross into
  // the host.
  Guarded([&] {
    editor::WriteHostText(editor::AceTitle(CurrentSdk()->Language(), kind, number), buffer, size);
  });
}

// The counterpart of WriteTitle for one parameter of an entry, with the same refusal and the same
// untouched buffer on failure. Neither number nor param is range-checked here; both go to
// ParamPrompt as they came.
void WritePrompt(HostEditor* hostEditor, AceKind kind, std::int16_t number, std::int16_t param,
                 char16_t* buffer, std::int16_t size) {
  if (!CanServe(hostEditor)) return;
  Guarded([&] {
    editor::WriteHostText(editor::ParamPrompt(CurrentSdk()->Language(), kind, number, param),
                          buffer, size);
  });
}

}  // namespace

// The three menu exports differ only in the kind they pass on; the object and edit data play no
// part in the menu.
FUSION_EXPORT MenuHandle GetActionMenu(HostEditor* hostEditor, void* /*objectInfo*/,
                                       EditData* /*edPtr*/) {
  return MenuCopy(hostEditor, AceKind::Action);
}

FUSION_EXPORT MenuHandle GetConditionMenu(HostEditor* hostEditor, void* /*objectInfo*/,
                                          EditData* /*edPtr*/) {
  return MenuCopy(hostEditor, AceKind::Condition);
}

FUSION_EXPORT MenuHandle GetExpressionMenu(HostEditor* hostEditor, void* /*objectInfo*/,
                                           EditData* /*edPtr*/) {
  return MenuCopy(hostEditor, AceKind::Expression);
}

// The conversions check neither the range nor the host.
FUSION_EXPORT std::int16_t GetActionCodeFromMenu(HostEditor* /*hostEditor*/, std::int16_t command) {
  // Menu commands of a kind count up from its base, so the base plus 3 gives number 3. A command
  // below the base gives a negative number, which the record lookup of the info exports answers
  // with null.
  return static_cast<std::int16_t>(command - editor::MenuBase(AceKind::Action));
}

FUSION_EXPORT std::int16_t GetConditionCodeFromMenu(HostEditor* /*hostEditor*/,
                                                    std::int16_t command) {
  return static_cast<std::int16_t>(command - editor::MenuBase(AceKind::Condition));
}

FUSION_EXPORT std::int16_t GetExpressionCodeFromMenu(HostEditor* /*hostEditor*/,
                                                     std::int16_t command) {
  return static_cast<std::int16_t>(command - editor::MenuBase(AceKind::Expression));
}

// Despite the similar names, the String exports give an entry's own title, while GetActionTitle
// and GetConditionTitle give the prompt of one parameter.
FUSION_EXPORT void GetActionString(HostEditor* hostEditor, std::int16_t number, char16_t* buffer,
                                   std::int16_t size) {
  WriteTitle(hostEditor, AceKind::Action, number, buffer, size);
}

FUSION_EXPORT void GetConditionString(HostEditor* hostEditor, std::int16_t number, char16_t* buffer,
                                      std::int16_t size) {
  WriteTitle(hostEditor, AceKind::Condition, number, buffer, size);
}

FUSION_EXPORT void GetExpressionString(HostEditor* hostEditor, std::int16_t number,
                                       char16_t* buffer, std::int16_t size) {
  WriteTitle(hostEditor, AceKind::Expression, number, buffer, size);
}

// Takes a parameter index besides the number, and so goes through WritePrompt rather than
// WriteTitle.
FUSION_EXPORT void GetActionTitle(HostEditor* hostEditor, std::int16_t number, std::int16_t param,
                                  char16_t* buffer, std::int16_t size) {
  WritePrompt(hostEditor, AceKind::Action, number, param, buffer, size);
}

FUSION_EXPORT void GetConditionTitle(HostEditor* hostEditor, std::int16_t number,
                                     std::int16_t param, char16_t* buffer, std::int16_t size) {
  WritePrompt(hostEditor, AceKind::Condition, number, param, buffer, size);
}

// The expression form of the prompt exports; GetExpressionTitle, unlike its action and condition
// namesakes, does not give a prompt.
FUSION_EXPORT void GetExpressionParam(HostEditor* hostEditor, std::int16_t number,
                                      std::int16_t param, char16_t* buffer, std::int16_t size) {
  WritePrompt(hostEditor, AceKind::Expression, number, param, buffer, size);
}

// The expression's title, with "(" added when it does not already end with one.
FUSION_EXPORT void GetExpressionTitle(HostEditor* hostEditor, std::int16_t number, char16_t* buffer,
                                      std::int16_t size) {
  if (!CanServe(hostEditor)) return;
  Guarded([&] {
    std::string title(editor::AceTitle(CurrentSdk()->Language(), AceKind::Expression, number));
    // The empty test guards back(), which is undefined on an empty string. "Len" becomes "Len(",
    // "Len(" stays as it is, and an empty title becomes "(".
    if (title.empty() || title.back() != '(') title += '(';
    // The bracket is added before the text is written, so it counts towards the buffer size like
    // the rest of the title.
    editor::WriteHostText(std::string_view(title), buffer, size);
  });
}

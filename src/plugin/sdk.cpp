#include "plugin/sdk.hpp"

#include <atomic>
#include <mutex>

#include "definition/comment_stripper.hpp"
#include "definition/definition_source.hpp"
#include "definition/language.hpp"
#include "platform/message_box.hpp"
#include "plugin/dispatch.hpp"
#include "plugin/run_object_infos.hpp"

namespace fetchling::plugin {
namespace {

using definition::AceInfo;
using definition::AceKind;
using definition::BuildAceInfo;
using definition::ChooseLanguageCode;
using definition::JsonDocument;
using definition::JsonValue;
using definition::Length;
using definition::LoadedBytes;
using definition::LoadSiblingOrResource;
using definition::ModuleBaseName;
using definition::StripJsonComments;
using definition::TextsOf;

constexpr int kDefinitionResource = 102;
constexpr int kIconResource = 101;
constexpr std::uint32_t kMagenta = 0xFF00FF;

std::atomic<Sdk*> sdkPointer{nullptr};
std::atomic<bool> definitionFromFile{false};

// The record lives until the process ends.
std::unique_ptr<Sdk>& SdkStorage() {
  static std::unique_ptr<Sdk> storage;
  return storage;
}

// Initialize is serialised: the record is built exactly once even under concurrent calls.
std::mutex& InitializeMutex() {
  static std::mutex mutex;
  return mutex;
}

JsonDocument ParseDefinition(std::string text, const std::string& captionBase) {
  std::string error;
  if (!StripJsonComments(text, error)) {
    platform::ShowMessageBox(error, captionBase + " - Error parsing JSON");
    return nullptr;
  }
  json_settings settings{};
  char parserError[json_error_max] = {};
  JsonDocument document(json_parse_ex(&settings, text.c_str(), text.size(), parserError));
  if (!document) platform::ShowMessageBox(parserError, captionBase + " - Error parsing JSON");
  return document;
}

IconSurface LoadIcon(const fusion::HostEditor* hostEditor, const std::string& languageCode) {
  const fusion::ImageServices* services =
      hostEditor != nullptr ? hostEditor->imageServices : nullptr;
  if (services == nullptr) return {};
  IconSurface icon(services, services->createSurface());
  const std::optional<LoadedBytes> png = LoadSiblingOrResource(languageCode, "png", kIconResource);
  if (!png || icon.Get() == nullptr) return icon;
  void* file = services->openMemoryFile(png->bytes.data(), png->bytes.size());
  if (file == nullptr) return icon;
  services->importImage(file, icon.Get(), fusion::kPngFilterCode);
  services->closeMemoryFile(file);
  if (!services->hasAlpha(icon.Get())) services->setTransparentColor(icon.Get(), kMagenta);
  return icon;
}

template <typename Routine>
void BuildTables(Sdk& sdk, AceKind kind, const JsonValue& language, Routine entry,
                 std::vector<Routine>& entryTable, std::vector<AceInfo>& records) {
  const JsonValue& entries = language[TextsOf(kind).arrayName];
  const int count = static_cast<int>(Length(entries));
  entryTable.assign(count + 1, nullptr);
  sdk.Targets(kind).assign(count, nullptr);
  records.reserve(count);
  // Each record is built under its own number, so one bad entry shifts nothing after it.
  for (int i = 0; i < count; ++i) {
    entryTable[i] = entry;
    records.push_back(BuildAceInfo(kind, i, entries[i]));
  }
}

// The language chosen in a document points into it: unless the record built from that document
// is kept, the choice is forgotten again, also when memory runs out half-way.
class LanguageChoiceGuard {
 public:
  LanguageChoiceGuard() = default;
  ~LanguageChoiceGuard() {
    if (!kept_) definition::ForgetChosenLanguage();
  }
  LanguageChoiceGuard(const LanguageChoiceGuard&) = delete;
  LanguageChoiceGuard& operator=(const LanguageChoiceGuard&) = delete;
  void Keep() { kept_ = true; }

 private:
  bool kept_ = false;
};

// Fills the record from its document; false after a box when it cannot be used.
bool FillSdk(Sdk& sdk, const std::string& captionBase) {
  const JsonValue& language = sdk.Language();
  if (language.type != json_object) {
    platform::ShowMessageBox("The JSON parser could not find the current language object.",
                             "Tavrin - Internal JSON error.");
    return false;
  }
  // The host keeps the block's size in 16 bits: a larger one would wrap.
  if (EditDataSize(language["Properties"]) > kMaxEditDataSize) {
    platform::ShowMessageBox(
        "The properties need an EDITDATA larger than 65535 bytes, which the "
        "host cannot hold; remove some of them.",
        captionBase + " - Error");
    return false;
  }
  BuildTables(sdk, AceKind::Action, language, fusion::ActionRoutine{&ActionEntry},
              sdk.actionEntryTable, sdk.actionRecords);
  BuildTables(sdk, AceKind::Condition, language, fusion::ConditionRoutine{&ConditionEntry},
              sdk.conditionEntryTable, sdk.conditionRecords);
  BuildTables(sdk, AceKind::Expression, language, fusion::ExpressionRoutine{&Expression},
              sdk.expressionEntryTable, sdk.expressionRecords);
  sdk.propertySheet = editor::PropertySheet(language["Properties"]);
  sdk.menus = editor::EditorMenus(language);
  return true;
}

// Builds the record from the parsed document and keeps it; false after a box.
bool BuildSdk(const fusion::HostEditor* hostEditor, JsonDocument document,
              const std::string& languageCode, const std::string& captionBase) {
  auto sdk = std::make_unique<Sdk>();
  sdk->definitionDocument = std::move(document);
  sdk->iconSurface = LoadIcon(hostEditor, languageCode);
  LanguageChoiceGuard choice;
  if (!FillSdk(*sdk, captionBase)) return false;
  // The host is never handed a half-built record.
  sdkPointer.store(sdk.get());
  SdkStorage() = std::move(sdk);
  choice.Keep();
  return true;
}

// Reads and parses the document; builds the record the first time.
int LoadDefinition(fusion::HostEditor* hostEditor) {
  const std::string languageCode = ChooseLanguageCode();
  const std::string captionBase = ModuleBaseName();
  std::optional<LoadedBytes> loaded =
      LoadSiblingOrResource(languageCode, "json", kDefinitionResource);
  if (!loaded) {
    platform::ShowMessageBox("JSON file not found on disk or in MFX resources",
                             captionBase + " - Error");
    return -1;
  }
  definitionFromFile.store(loaded->fromFile);
  JsonDocument document = ParseDefinition(std::move(loaded->bytes), captionBase);
  if (!document) return -1;
  // Later calls read and parse the document again but keep the record built by the first.
  if (CurrentSdk() == nullptr &&
      !BuildSdk(hostEditor, std::move(document), languageCode, captionBase)) {
    return -1;
  }
  return 0;
}

}  // namespace

IconSurface& IconSurface::operator=(IconSurface&& other) noexcept {
  if (this != &other) {
    if (surface_ != nullptr) services_->destroySurface(surface_);
    services_ = std::exchange(other.services_, nullptr);
    surface_ = std::exchange(other.surface_, nullptr);
  }
  return *this;
}

IconSurface::~IconSurface() {
  if (surface_ != nullptr) services_->destroySurface(surface_);
}

const std::vector<AceInfo>& Sdk::Records(AceKind kind) const {
  switch (kind) {
    case AceKind::Action:
      return actionRecords;
    case AceKind::Condition:
      return conditionRecords;
    case AceKind::Expression:
      break;
  }
  return expressionRecords;
}

const JsonValue& Sdk::Language() const {
  return definition::CurrentLanguage(definitionDocument.get());
}

std::vector<Target>& Sdk::Targets(AceKind kind) {
  switch (kind) {
    case AceKind::Action:
      return actionTargets;
    case AceKind::Condition:
      return conditionTargets;
    case AceKind::Expression:
      break;
  }
  return expressionTargets;
}

Sdk* CurrentSdk() {
  return sdkPointer.load();
}

bool DefinitionFromFile() {
  return definitionFromFile.load();
}

int InitializeDefinition(fusion::HostEditor* hostEditor) {
  std::lock_guard<std::mutex> guard(InitializeMutex());
  try {
    return LoadDefinition(hostEditor);
  } catch (const std::exception&) {
    // Only memory can run out here; a half-built record was never published.
    platform::ShowMessageBox("Could not allocate memory for the object's definition.",
                             ModuleBaseName() + " - Error");
    return -1;
  }
}

int LoadAndDiscardDefinition(std::string text) {
  std::lock_guard<std::mutex> guard(InitializeMutex());
  if (CurrentSdk() != nullptr) return -1;
  const std::string captionBase = ModuleBaseName();
  try {
    JsonDocument document = ParseDefinition(std::move(text), captionBase);
    if (!document) return -1;
    Sdk sdk;
    sdk.definitionDocument = std::move(document);
    LanguageChoiceGuard choice;
    return FillSdk(sdk, captionBase) ? 0 : -1;
  } catch (const std::exception&) {
    return -1;  // only memory can run out; the answer is the same as Initialize's
  }
}

}  // namespace fetchling::plugin

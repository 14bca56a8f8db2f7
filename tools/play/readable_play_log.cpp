// The log for people: a line per step, handler and message box, each with its frame, and the
// entries shown as the event editor shows them (parameters in place of %0, %1, ...).
#include <algorithm>
#include <variant>

#include "play/host_call_boxes.hpp"
#include "play/play_log.hpp"
#include "shared/json_text.hpp"

namespace fetchling::tools {
namespace {

// Progress is logged each time it passes another quarter, when no live bar shows it.
constexpr float kProgressStep = 25.0f;
constexpr int kQuartersApart = 10;

std::string Shown(const ScriptParam& param) {
  if (const auto* integer = std::get_if<std::int32_t>(&param)) return std::to_string(*integer);
  if (const auto* number = std::get_if<float>(&param)) return JsonNumber(*number);
  if (const auto* text = std::get_if<std::string>(&param)) return JsonQuoted(*text);
  if (const auto* memory = std::get_if<MemoryText>(&param)) {
    return "{\"memory\": " + JsonQuoted(memory->bytes) + "}";
  }
  return "null";
}

// "Run query %0 on address %1, with query name %2" with the parameters in place (`unnamed` for
// those not given); an expression's title ("URLEncode$(") with them listed and closed.
std::string Described(const AceEntry& entry, AceKind kind, const std::vector<ScriptParam>& params,
                      const char* unnamed = nullptr) {
  std::string text = std::string(KindName(kind)) + " " + std::to_string(entry.number) + ": ";
  if (kind == AceKind::Expression) {
    text += entry.title;
    for (std::size_t i = 0; i < params.size(); ++i) text += (i == 0 ? "" : ", ") + Shown(params[i]);
    return text + ")";
  }
  for (std::size_t i = 0; i < entry.title.size(); ++i) {
    const char next = i + 1 < entry.title.size() ? entry.title[i + 1] : '\0';
    if (entry.title[i] == '%' && next >= '0' && next <= '9' &&
        static_cast<std::size_t>(next - '0') < params.size()) {
      text += Shown(params[static_cast<std::size_t>(next - '0')]);
      ++i;
    } else if (entry.title[i] == '%' && next >= '0' && next <= '9' && unnamed != nullptr) {
      text += unnamed;
      ++i;
    } else if (entry.title[i] == '%' && next == 'o') {
      text += "object";
      ++i;
    } else {
      text += entry.title[i];
    }
  }
  return text;
}

class ReadableLog : public PlayLog {
 public:
  ReadableLog(std::ostream& out, const AceCatalog& catalog)
      : out_(out), catalog_(catalog), bar_(true) {}

  void Title(const std::string& title) override {
    if (!title.empty()) Line() << "== " << title << " ==" << std::endl;
  }

  void Called(std::size_t step, std::uint64_t frame, const CallStep& call,
              const std::optional<GameValue>& result) override {
    Line(frame) << "step " << step << ": " << Call(call, result) << std::endl;
    RememberNull(call, "step " + std::to_string(step));
  }

  void Ran(std::size_t step, std::uint64_t frame, const Step& done) override {
    Line(frame) << "step " << step << ": "
                << std::visit([this](const auto& s) { return Of(s); }, done) << std::endl;
    quarter_ = -1;
  }

  void Handled(std::uint64_t frame, const Handler& handler, const StepResults& results) override {
    const AceEntry& condition = *catalog_.Find(AceKind::Condition, handler.condition);
    Line(frame) << "on " << Described(condition, AceKind::Condition, handler.params) << std::endl;
    for (std::size_t i = 0; i < handler.steps.size(); ++i) {
      Line() << "    " << Call(handler.steps[i], results[i]) << std::endl;
      RememberNull(handler.steps[i],
                   "the handler on condition " + std::to_string(handler.condition));
    }
    if (handler.destroys) Line() << "    object destroyed" << std::endl;
  }

  void Progressed(std::uint64_t frame, const std::string& prefix,
                  const Progress& progress) override {
    if (bar_.Live()) {
      bar_.Show(progress);
      return;
    }
    // An upload's quarters and then its download's.
    const int quarter = static_cast<int>(ShownPercent(progress) / kProgressStep) +
                        (Uploading(progress) ? kQuartersApart : 0);
    if (!Started(progress) || quarter == quarter_) return;
    quarter_ = quarter;
    Line(frame) << "queries " << JsonQuoted(prefix) << ": " << ProgressLine(progress) << std::endl;
  }

  void Box(std::uint64_t frame, const fusion_host::MessageBoxText& box) override {
    Line(frame) << "message box " << JsonQuoted(box.caption) << ": " << JsonQuoted(box.text)
                << std::endl;
    if (const std::optional<std::string> meaning = HostCallBoxMeaning(box.caption)) {
      Line() << "    " << *meaning
             << "; the call: " << lastNullCall_.value_or("none of the script's") << std::endl;
    }
  }

  void Done(std::uint64_t frames) override {
    Line(frames) << "done after " << frames << " frames" << std::endl;
  }

 private:
  // Starts a line, after wiping a live progress bar.
  std::ostream& Line() {
    bar_.Clear();
    return out_;
  }
  std::ostream& Line(std::uint64_t frame) { return Line() << "[frame " << frame << "] "; }

  std::string Call(const CallStep& call, const std::optional<GameValue>& result) const {
    std::string text = Described(*catalog_.Find(call.kind, call.number), call.kind, call.params);
    return result ? text + " = " + JsonOf(*result) : text;
  }

  // The latest call that handed the object a null text: the cause of a host-call box shown next.
  void RememberNull(const CallStep& call, const std::string& where) {
    const bool null = std::any_of(call.params.begin(), call.params.end(), [](const ScriptParam& p) {
      return std::holds_alternative<fusion_host::NullText>(p);
    });
    if (null) lastNullCall_ = where + ", " + Call(call, std::nullopt);
  }

  std::string Of(const FramesStep& frames) const {
    return "ran " + std::to_string(frames.count) + " frames";
  }
  std::string Of(const WaitStep& wait) const {
    const AceEntry& condition = *catalog_.Find(AceKind::Condition, wait.condition);
    // A wait holds for any query: its parameters are left blank.
    return "waited for " + Described(condition, AceKind::Condition, {}, "(any)");
  }
  std::string Of(const DestroyStep&) const { return "object destroyed"; }
  std::string Of(const CreateStep&) const { return "object created"; }
  std::string Of(const CallStep&) const { return {}; }

  std::ostream& out_;
  const AceCatalog& catalog_;
  ProgressBar bar_;
  int quarter_ = -1;
  std::optional<std::string> lastNullCall_;
};

}  // namespace

std::unique_ptr<PlayLog> MakeReadableLog(std::ostream& out, const AceCatalog& catalog) {
  return std::make_unique<ReadableLog>(out, catalog);
}

}  // namespace fetchling::tools

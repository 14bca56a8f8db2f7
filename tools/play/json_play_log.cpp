// --json: a line for each condition or expression step, each handler that ran, each message box,
// and a last line when the game is over. Nothing else, so that the output stays the same from
// one version to the next.
#include "play/play_log.hpp"
#include "shared/json_text.hpp"

namespace fetchling::tools {
namespace {

class JsonLog : public PlayLog {
 public:
  explicit JsonLog(std::ostream& out) : out_(out) {}

  void Title(const std::string&) override {}

  void Called(std::size_t step, std::uint64_t, const CallStep& call,
              const std::optional<GameValue>& result) override {
    if (!result) return;
    out_ << "{\"step\": " << step << ", \"" << KindName(call.kind) << "\": " << call.number
         << ", \"result\": " << JsonOf(*result) << "}" << std::endl;
  }

  void Ran(std::size_t, std::uint64_t, const Step&) override {}

  void Handled(std::uint64_t frame, const Handler& handler, const StepResults& results) override {
    out_ << "{\"frame\": " << frame << ", \"condition\": " << handler.condition
         << ", \"results\": [";
    const char* separator = "";
    for (const std::optional<GameValue>& result : results) {
      if (!result) continue;
      out_ << separator << JsonOf(*result);
      separator = ", ";
    }
    out_ << "]";
    if (handler.destroys) out_ << ", \"destroyed\": true";
    out_ << "}" << std::endl;
  }

  void Progressed(std::uint64_t, const std::string&, const Progress&) override {}

  void Box(std::uint64_t, const fusion_host::MessageBoxText& box) override {
    out_ << "{\"box\": {\"text\": " << JsonQuoted(box.text)
         << ", \"caption\": " << JsonQuoted(box.caption) << "}}" << std::endl;
  }

  void Done(std::uint64_t frames) override {
    out_ << "{\"done\": true, \"frames\": " << frames << "}" << std::endl;
  }

 private:
  std::ostream& out_;
};

}  // namespace

std::unique_ptr<PlayLog> MakeJsonLog(std::ostream& out) {
  return std::make_unique<JsonLog>(out);
}

}  // namespace fetchling::tools

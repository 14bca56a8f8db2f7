// The three kinds of entries the host calls by number.
#pragma once

namespace fetchling::definition {

enum class AceKind { Action, Condition, Expression };

struct AceKindTexts {
  const char* arrayName;       // the member of a language object that lists the entries
  const char* readingCaption;  // caption of boxes about an entry that cannot be read
  const char* tooManyParams;
  const char* allocationFailed;
  const char* allocationCaption;
};

const AceKindTexts& TextsOf(AceKind kind);

}  // namespace fetchling::definition

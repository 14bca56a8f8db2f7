// The three common entry routines that fill the host's routine tables: each reads the number
// being called, fetches its parameters as the number's AceInfo prescribes and calls its target.
#pragma once

#include "fusion/host_formats.hpp"

namespace fetchling::plugin {

fusion::HostWord FUSION_CALL ActionEntry(fusion::RunRecord* runRecord, fusion::HostWord,
                                         fusion::HostWord);
fusion::HostWord FUSION_CALL ConditionEntry(fusion::RunRecord* runRecord, fusion::HostWord,
                                            fusion::HostWord);
fusion::HostWord FUSION_CALL Expression(fusion::RunRecord* runRecord,
                                        fusion::HostWord expressionArgument);

}  // namespace fetchling::plugin

// The script and report of the scripted engine as bytes, so that they can
// travel between the bridge's caller and an engine in another process.
#ifndef RVX_ENGINES_SCRIPTED_SCRIPT_CODEC_H
#define RVX_ENGINES_SCRIPTED_SCRIPT_CODEC_H

#include <string>
#include <string_view>

#include "engines/scripted/scripted_engine.h"

namespace scripted {

std::string encodeScript(const Script& script);
// False, leaving `script` unspecified, when the bytes are not a script.
bool decodeScript(std::string_view bytes, Script& script);

std::string encodeReport(const Report& report);
bool decodeReport(std::string_view bytes, Report& report);

}  // namespace scripted

#endif

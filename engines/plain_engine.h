// The sixteen operations of bridge/engine.h for an engine that reads neither
// the text information nor the password: plain_engine.cpp exports each
// operation over one of the six functions below, which the engine defines.
// The V3 and V4 forms of an operation, with and without password, do the
// same. Each function returns 0 or the engine's code, as the operations do.
#ifndef RVX_ENGINES_PLAIN_ENGINE_H
#define RVX_ENGINES_PLAIN_ENGINE_H

#include <cstdint>
#include <ostream>

#include "bridge/engine.h"

namespace rvx::plain_engine {

std::int32_t fileInformation(const char* in, FileInfoRec* info);
std::int32_t properties(const char* in, PropertyRec* props);

// The whole document's text.
std::int32_t documentToFile(const char* in, const char* out);
std::int32_t documentToStream(const char* in, std::ostream* out);

// The text of page *page; page 0 asks for the number of pages instead, which
// the engine stores through page.
std::int32_t pageToFile(const char* in, const char* out, std::int32_t* page);
std::int32_t pageToStream(const char* in, std::ostream* out, std::int32_t* page);

}  // namespace rvx::plain_engine

#endif

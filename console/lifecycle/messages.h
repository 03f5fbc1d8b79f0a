// The message table and the reports of the endings.
#pragma once

#include <string>
#include <string_view>

#include "console/errors/errors.h"

namespace gd::lifecycle {

inline constexpr std::string_view kModuleName = "GAMEDAYS";

// The text of message `code` (for codes below 100 hex, of message 1000 hex plus the code).
std::string_view message_text(ErrorCode code);
// What `raise_error` writes for `code` failing at `place`, line ends included.
std::string report_of(ErrorCode code, FailingPlace place);
// The exit code of an ending with `code`.
int exit_code_of(ErrorCode code);

}  // namespace gd::lifecycle

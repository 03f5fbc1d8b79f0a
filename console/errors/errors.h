// Error codes and the endings that every module may start. An ending never returns: it
// unwinds to the top of the program, which writes the report and runs the shutdown sequence.
#pragma once

#include <cstdint>
#include <new>
#include <optional>
#include <system_error>

#include "console/platform/device_failure.h"

namespace gd {

using ErrorCode = std::uint16_t;

namespace error {
inline constexpr ErrorCode kIllegalFunctionCall = 5;
inline constexpr ErrorCode kOverflow = 6;
inline constexpr ErrorCode kOutOfMemory = 7;
inline constexpr ErrorCode kTypeMismatch = 13;
inline constexpr ErrorCode kDeviceTimeout = 24;
inline constexpr ErrorCode kDeviceFault = 25;
inline constexpr ErrorCode kOutOfPaper = 27;
inline constexpr ErrorCode kInternalError = 51;
inline constexpr ErrorCode kDeviceIoError = 57;
inline constexpr ErrorCode kInputPastEndOfFile = 62;
inline constexpr ErrorCode kDeviceUnavailable = 68;
inline constexpr ErrorCode kPermissionDenied = 70;
inline constexpr ErrorCode kDiskNotReady = 71;
inline constexpr ErrorCode kDiskMediaError = 72;
inline constexpr ErrorCode kRedoFromStart = 0x8000;
inline constexpr ErrorCode kHitAnyKey = 0x8007;
inline constexpr ErrorCode kBreak = 0x800D;
inline constexpr ErrorCode kOutOfStackSpace = 0x9007;
inline constexpr ErrorCode kNoLineNumber = 0x9400;
inline constexpr ErrorCode kRequiresDos = 0x9800;
inline constexpr ErrorCode kStartupOutOfMemory = 0x9802;
inline constexpr ErrorCode kMemoryArenaError = 0x9803;
inline constexpr ErrorCode kFarHeapCorrupt = 0x9804;
inline constexpr ErrorCode kFloatingPointNotLoaded = 0x9A02;
}  // namespace error

// The failing place of a report: two 16-bit numbers, the same for the same failing step.
struct FailingPlace {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  friend bool operator==(const FailingPlace&, const FailingPlace&) = default;
};

// Room in a statement's offsets for the rows of a table it is run for (the 26 teams).
inline constexpr unsigned kRowsPerStatement = 32;

// The place of a step: its statement in the source (the file's name and the line) and, for a
// statement that is run once for each row of a table, the row. On a PC the place was the
// return address into the step's statement; this gives the same: one place per step, the same
// in every run of a build, whatever the step raised and wherever inside it.
constexpr FailingPlace failing_place_of(const char* file = __builtin_FILE(),
                                        unsigned line = __builtin_LINE(), unsigned row = 0) {
  const char* name = file;
  for (const char* c = file; *c != '\0'; ++c) {
    if (*c == '/') name = c + 1;
  }
  std::uint32_t hash = 2166136261u;
  for (const char* c = name; *c != '\0'; ++c) {
    hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
  }
  return {static_cast<std::uint16_t>(0x1000 | (hash & 0x0FFF)),
          static_cast<std::uint16_t>(0x10 + line * kRowsPerStatement + row)};
}

// The run-time error for a device (the printer of the print echo) that failed so:
//   refused (sharing or lock violation, no permission, write-protected) -> 70 Permission denied
//   no_such_unit                                                        -> 68 Device unavailable
//   out_of_paper                                                        -> 27 Out of paper
//   write_fault                                                         -> 25 Device fault
//   not_ready (a disk not ready)                                        -> 71 Disk not ready
//   unknown_medium                                                      -> 72 Disk-media error
//   timed_out (another device not ready)                                -> 24 Device timeout
//   other                                                               -> 57 Device I/O error
constexpr ErrorCode error_of_device_failure(platform::DeviceFailure failure) {
  using platform::DeviceFailure;
  switch (failure) {
    case DeviceFailure::refused: return error::kPermissionDenied;
    case DeviceFailure::no_such_unit: return error::kDeviceUnavailable;
    case DeviceFailure::out_of_paper: return error::kOutOfPaper;
    case DeviceFailure::write_fault: return error::kDeviceFault;
    case DeviceFailure::not_ready: return error::kDiskNotReady;
    case DeviceFailure::unknown_medium: return error::kDiskMediaError;
    case DeviceFailure::timed_out: return error::kDeviceTimeout;
    case DeviceFailure::none:
    case DeviceFailure::other: break;
  }
  return error::kDeviceIoError;
}

// What every ending throws; only the top of the program catches it.
struct Ending {
  // `terminated`: a signal asked the program to end at once (SIGTERM, SIGHUP).
  enum class Kind : std::uint8_t { end_program, break_key, error, terminated };
  Kind kind = Kind::end_program;
  ErrorCode code = 0;
  // Given by the step the error was raised in (see at_failing_place); none outside any step.
  std::optional<FailingPlace> place{};
};

// The error ends the program with the failing place of the step that raised it.
[[noreturn]] inline void raise_error(ErrorCode code) {
  throw Ending{Ending::Kind::error, code, std::nullopt};
}

// A resource the system would not give: memory, a thread (the process limit, the address
// space), a descriptor. It is the program's "Out of memory", as on a PC.
inline bool is_resource_shortage(const std::system_error& failure) {
  const std::error_code code = failure.code();
  return code == std::errc::resource_unavailable_try_again ||
         code == std::errc::not_enough_memory || code == std::errc::too_many_files_open ||
         code == std::errc::too_many_files_open_in_system;
}

// Runs `step`; an error raised inside it without a place yet, memory that runs out and any
// other exception included, reports `place`. The innermost step gives the place.
template <class Step>
void at_failing_place(FailingPlace place, Step&& step) {
  try {
    step();
  } catch (Ending& ending) {
    if (ending.kind == Ending::Kind::error && !ending.place) ending.place = place;
    throw;
  } catch (const std::bad_alloc&) {
    throw Ending{Ending::Kind::error, error::kOutOfMemory, place};
  } catch (const std::system_error& failure) {
    throw Ending{Ending::Kind::error,
                 is_resource_shortage(failure) ? error::kOutOfMemory : error::kInternalError,
                 place};
  } catch (...) {
    // An exception no step expected is the program's "Internal error", never a call of
    // std::terminate with the terminal left raw.
    throw Ending{Ending::Kind::error, error::kInternalError, place};
  }
}

[[noreturn]] inline void end_program() { throw Ending{Ending::Kind::end_program, 0, {}}; }

[[noreturn]] inline void break_ending() {
  throw Ending{Ending::Kind::break_key, error::kBreak, {}};
}

}  // namespace gd

// Start-up, the endings with their reports, and the shutdown sequence: the program's run
// from its first step to its exit code.
#pragma once

#include <functional>

#include "console/console/console.h"
#include "console/lifecycle/messages.h"
#include "console/platform/platform.h"

namespace gd::lifecycle {

// What start-up asks of the machine and the operating system before the menu's first step.
// `host_start_up` answers for this process; tests hand in their own answers to reach the
// failures that a POSIX process cannot meet.
class StartUpServices {
 public:
  struct Version {
    int major = 0;
    int minor = 0;  // in hundredths: 2.10 is {2, 10}
  };
  enum class Memory { taken, records_damaged, block_invalid };

  virtual ~StartUpServices() = default;
  virtual Version system_version() const = 0;
  // False when neither a coprocessor nor the emulation can be set up.
  virtual bool set_up_floating_point(bool emulate) = 0;
  virtual bool room_above_stack() const = 0;
  virtual Memory take_back_memory() = 0;
  virtual bool take_tone_storage() = 0;
  virtual bool set_up_text_storage() = 0;
  virtual bool stack_fits_menu() const = 0;
};

// This process's answers: a system of version 3.30 (the device-failure rules of version 3
// apply), floating point always in hardware, memory and stack the process's own.
StartUpServices& host_start_up();

// Runs start-up and `flow`; however the program ends, writes what the ending writes, runs
// the shutdown sequence and returns the exit code: 0, 255 for the low-level failures, and
// 128 plus the signal when SIGTERM or SIGHUP (or a hang-up of the terminal) ended it. Such a
// signal during the return-to-system wait ends the wait, with its code.
int run_program(platform::Platform& platform, const std::function<void(console::Console&)>& flow,
                StartUpServices& machine = host_start_up());

}  // namespace gd::lifecycle

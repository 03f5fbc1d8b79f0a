#include <memory>
#include <string>

#include "console/audio/speaker.h"
#include "console/platform/audio.h"
#include "console/posix/environment.h"
#include "console/posix/posix.h"
#include "console/posix/posix_terminal.h"
#include "console/posix/processes.h"
#include "console/posix/signals.h"
#include "console/posix/streams.h"
#include "console/posix/terminal_console.h"
#include "console/terminal/terminal_caps.h"

namespace gd::posix {
namespace {

constexpr std::string_view kPrinterEntry = "GAMEDAYS_PRINTER=";

// Without a terminal nothing is drawn or decoded: its description need not be read.
terminal::TerminalCapabilities capabilities_of(const TerminalSession& session,
                                               const PosixEnvironment& environment) {
  return session.is_open() ? terminal::capabilities_for(environment.value_of("TERM="))
                           : terminal::xterm_capabilities();
}

// The POSIX services put together. The members are made in the order each needs the one
// before, and go in the reverse: the terminal is given back before the speaker goes and
// before what standard output still holds is written.
class PosixServices final : public PosixPlatform {
 public:
  PosixServices(char** environment_block, KeySource keys, ClosedStreams closed, ScreenUse screen)
      : environment_(environment_block),
        streams_(
            session_, pipe_, environment_.value_of(kPrinterEntry), [this] { console_.present(); },
            closed),
        speaker_(audio::make_speaker(environment_)),
        processes_(environment_, pipe_, session_.fd()),
        console_(session_, pipe_, streams_, *speaker_, capabilities_of(session_, environment_),
                 TerminalUse{keys, screen}) {}

  platform::Platform services() override {
    return platform::Platform{console_,     console_, console_,   streams_,
                              environment_, console_, processes_, *speaker_};
  }
  std::string note_for_the_end() const override { return speaker_->note_for_the_end(); }

 private:
  PosixEnvironment environment_;
  TerminalSession session_;
  SelfPipe pipe_;
  PosixStreams streams_;
  std::unique_ptr<platform::Speaker> speaker_;
  PosixProcesses processes_;
  TerminalConsole console_;
};

}  // namespace

std::unique_ptr<PosixPlatform> make_posix_platform(char** environment_block, KeySource keys,
                                                   ClosedStreams closed, ScreenUse screen) {
  return std::make_unique<PosixServices>(environment_block, keys, closed, screen);
}

}  // namespace gd::posix

// SPDX-License-Identifier: MIT
// zelcust: compiles a ZEL configuration into ZEL's program file.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "base/locale_env.h"
#include "base/messages.h"
#include "driver/run.h"
#include "platform/disk_files.h"

namespace {

// The temporary files that a signal must not leave behind. This is the
// program's one mutable global: a signal handler can reach nothing else. It
// is written only with the ending signals blocked (FileIo::track_temp), so
// the handler never sees it half-written.
struct TempSlot {
  volatile sig_atomic_t set;
  int dir;
  char name[64];
};
TempSlot temp_slots[zel::kTempRoles];

void on_ending_signal(int sig) {
  for (TempSlot& slot : temp_slots)
    if (slot.set) ::unlinkat(slot.dir, slot.name, 0);
  // Ends the process by the same signal, so that the caller sees it.
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

class SignalSafeIo : public zel::FileIo {
 public:
  void track_temp(zel::TempRole role, int dir, const char* name) override {
    TempSlot& slot = temp_slots[static_cast<int>(role)];
    slot.set = 0;
    if (!name || std::strlen(name) >= sizeof slot.name) return;
    slot.dir = dir;
    std::strcpy(slot.name, name);
    slot.set = 1;
  }
};

void install_signal_handlers() {
  const sigset_t ending = zel::ending_signals();
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sigismember(&ending, sig) != 1) continue;
    struct sigaction old;
    // A signal the caller ignores (nohup) stays ignored.
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = on_ending_signal;
    sigemptyset(&action.sa_mask);
    ::sigaction(sig, &action, nullptr);
  }
  // A closed standard output is a write error to report, not a death; a
  // file larger than the limit on file sizes is a write that fails (EFBIG),
  // after which the old file is kept.
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace

int main(int argc, char** argv) {
  install_signal_handlers();
  auto print = [](zel::Text text) { std::fwrite(zel::sjis(text).data(), 1, zel::sjis(text).size(), stdout); };
  // Where the allocator fails from the start, the runtime may have no room
  // to throw even bad_alloc: the run stops before anything can throw.
  // (Stored through a volatile pointer: a compiler may drop an allocation
  // that nothing uses.)
  void* volatile probe = std::malloc(256);
  if (probe) {
    std::free(probe);
  } else {
    print(zel::Text::kTitle);
    print(zel::Text::kNoMemory);
    std::fputs("\n", stdout);
    return static_cast<int>(zel::ExitStatus::no_memory) & 0xFF;
  }
  int status;
  bool started = false;
  try {
    std::vector<std::string> args(argv + 1, argv + argc);
    const zel::LocaleEnvironment env = zel::LocaleEnvironment::of_process();
    zel::StandardOutput out(env);
    zel::DiskFiles files;
    SignalSafeIo io;
    zel::Platform platform{out.console(), files, io, out.errors()};
    platform.err_texts = &out.error_texts();
    platform.lang = zel::message_lang(env);
    started = true;
    status = zel::run(args, platform);
  } catch (const std::bad_alloc&) {
    // Memory ran out before the run could start (the run itself catches
    // its own): the title it would have printed first, then the stop.
    if (!started) print(zel::Text::kTitle);
    print(zel::Text::kNoMemory);
    std::fputs("\n", stdout);
    status = static_cast<int>(zel::ExitStatus::no_memory);
  }
  return status & 0xFF;
}

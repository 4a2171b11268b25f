#include "base/console.h"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/messages.h"
#include "test_support.h"

namespace zel {
namespace {

TEST(Utf8Console, ConvertsShiftJisAndMarksWhatIsNot) {
  const struct {
    std::vector<std::string> writes;
    std::string utf8;
  } cases[] = {
      {{"\x83\x5c\x5c" "abc"}, "ソ\\abc"},              // 0x5C stays a backslash
      {{"a\x83", "\x5c" "b"}, "aソb"},                    // a character split over two writes
      {{"\x85\x40z"}, "\xEF\xBF\xBD@z"},                  // an unassigned code: one mark, the rest kept
      {{"x\xA0y"}, "x\xEF\xBF\xBDy"},
      {{"end\x83"}, "end\xEF\xBF\xBD"},                   // a lead byte left at the end
      {{std::string(sjis(Text::kKeyListTitle))}, "●ＨＥＬＰ一覧 ----------------------------------------\n"},
      {{test::sjis_of(std::string(2000, 'a') + "ソ" + std::string(3000, 'b'))},  // beyond one 1 KiB step
       std::string(2000, 'a') + "ソ" + std::string(3000, 'b')},
  };
  for (const auto& c : cases) {
    StringConsole sink;
    {
      Utf8Console utf8(sink);
      for (const std::string& w : c.writes) utf8.write(w);
    }
    EXPECT_EQ(sink.text(), c.utf8);
  }
}

TEST(Utf8Console, ChoosesByVariableTerminalAndLocale) {
  const struct {
    const char* charset;
    bool terminal;
    const char* codeset;
    bool utf8;
  } cases[] = {
      {nullptr, true, "UTF-8", true},   {nullptr, false, "UTF-8", false},
      {nullptr, true, "ANSI_X3.4-1968", false}, {"", true, "UTF-8", true},
      {"sjis", true, "UTF-8", false},   {"SJIS", true, "UTF-8", false},
      {"utf-8", false, "C", true},      {"UTF8", false, nullptr, true},
      {"other", true, "UTF-8", true},   {"other", false, "UTF-8", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(console_wants_utf8(c.charset, c.terminal, c.codeset), c.utf8)
        << (c.charset ? c.charset : "(unset)") << " " << c.terminal << " " << (c.codeset ? c.codeset : "");
}

// Runs zelcust -? on a pseudo-terminal with the given environment and
// returns what the terminal received.
std::string run_on_terminal(const std::vector<std::string>& env) {
  int master;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    char arg0[] = "zelcust", arg1[] = "-?";
    char* argv[] = {arg0, arg1, nullptr};
    execve(ZELCUST_BINARY, argv, envp.data());
    _exit(127);
  }
  std::string out;
  char buf[4096];
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) break;
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, n);
  }
  close(master);
  waitpid(pid, nullptr, 0);
  // The terminal turns each LF into CR LF.
  std::string text;
  for (char c : out)
    if (c != '\r') text += c;
  return text;
}

TEST(Utf8Console, TerminalShowsReadableJapanese) {
  const std::string expected_utf8 =
      "------ ＺＥＬ　カスタマイズユーティリティー Ver.1.6 for DOS/V ------\n"
      "Usage:zelcust [-k?] [inputfile] [outputfile]\n\n"
      "         -k  キー定義一覧を表示\n"
      "         -?  ヘルプメッセージを表示\n";
  EXPECT_EQ(run_on_terminal({"LANG=C.UTF-8"}), expected_utf8);
  EXPECT_EQ(run_on_terminal({"LANG=C.UTF-8", "ZELCUST_CHARSET=sjis"}), test::sjis_of(expected_utf8));
  EXPECT_EQ(run_on_terminal({"LANG=C"}), test::sjis_of(expected_utf8));
  EXPECT_EQ(run_on_terminal({"LANG=C", "ZELCUST_CHARSET=utf-8"}), expected_utf8);
}

}  // namespace
}  // namespace zel

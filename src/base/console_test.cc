// SPDX-License-Identifier: MIT
#include "base/console.h"
#include "base/format.h"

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

TEST(Utf8Console, ChoosesByVariableTerminalAndLocaleName) {
  const struct {
    const char* charset;
    bool terminal;
    const char* locale;
    bool utf8;
  } cases[] = {
      // A UTF-8 locale by its name: UTF-8 into pipes and files too.
      {nullptr, true, "ja_JP.UTF-8", true},   {nullptr, false, "ja_JP.UTF-8", true},
      {nullptr, false, "C.utf8", true},       {nullptr, true, "en_US.utf-8@euro", true},
      // On a terminal, no locale, C and POSIX mean UTF-8, as on any current
      // Linux console; into a pipe they keep the Shift_JIS bytes; a locale
      // of another charset does not get UTF-8 anywhere.
      {nullptr, true, nullptr, true},         {nullptr, true, "C", true},
      {nullptr, true, "POSIX", true},         {nullptr, false, "C", false},
      {nullptr, false, nullptr, false},       {nullptr, false, "POSIX", false},
      {nullptr, true, "ja_JP.SJIS", false},   {nullptr, true, "ja_JP.eucJP", false},
      {nullptr, true, "ja_JP", false},        {nullptr, false, "ja_JP.UTF-8x", false},
      // ZELCUST_CHARSET decides over both.
      {"", true, "C.UTF-8", true},            {"sjis", true, "C.UTF-8", false},
      {"sjis", false, "C.UTF-8", false},      {"SJIS", true, nullptr, false},
      {"utf-8", false, "C", true},            {"UTF8", false, nullptr, true},
      {"other", true, "C", true},             {"other", false, "C", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(console_wants_utf8(c.charset, c.terminal, c.locale), c.utf8)
        << (c.charset ? c.charset : "(unset)") << " " << c.terminal << " " << (c.locale ? c.locale : "(unset)");
}

TEST(Locale, TheMessagesLanguageAsGettextReadsTheVariables) {
  const struct {
    LocaleEnvironment env;
    Lang lang;
  } cases[] = {
      {{}, Lang::ja},  // nothing set
      {{.lang = "ja_JP.UTF-8"}, Lang::ja},
      {{.lang = "en_US.UTF-8"}, Lang::en},
      {{.lang = "de_DE"}, Lang::en},  // any other language
      {{.lang = "C"}, Lang::ja},
      {{.lang = "POSIX"}, Lang::ja},
      {{.lang = "C.UTF-8"}, Lang::ja},
      {{.lc_all = "C", .lc_messages = "en_US.UTF-8"}, Lang::ja},  // the first that is set
      {{.lc_messages = "en_US.UTF-8", .lang = "ja_JP.UTF-8"}, Lang::en},
      {{.lc_ctype = "en_US.UTF-8", .lang = "ja_JP.UTF-8"}, Lang::ja},  // LC_CTYPE is not the messages'
      // LANGUAGE counts only where the locale is set and not C or POSIX.
      {{.lang = "ja_JP.UTF-8", .language = "en_GB:ja"}, Lang::en},
      {{.lang = "en_US.UTF-8", .language = "fr:ja"}, Lang::ja},    // the first it has
      {{.lang = "ja_JP.UTF-8", .language = "fr:de"}, Lang::ja},    // none it has: the locale
      {{.lang = "C.UTF-8", .language = "en"}, Lang::en},
      {{.lang = "C", .language = "en"}, Lang::ja},
      {{.lc_all = "POSIX", .language = "en"}, Lang::ja},
      {{.language = "en"}, Lang::ja},
      // ZELCUST_LANG decides over them, where it names a language.
      {{.lang = "en_US.UTF-8", .zelcust_lang = "ja"}, Lang::ja},
      {{.lang = "C", .zelcust_lang = "en"}, Lang::en},
      {{.lang = "en_US.UTF-8", .zelcust_lang = "xx"}, Lang::en},
  };
  for (const auto& c : cases) {
    const LocaleEnvironment& e = c.env;
    EXPECT_EQ(message_lang(e), c.lang) << (e.lc_all ? e.lc_all : "-") << " " << (e.lc_messages ? e.lc_messages : "-")
                                       << " " << (e.lang ? e.lang : "-") << " " << (e.language ? e.language : "-");
  }
}

TEST(Utf8Console, NamesThatAreUtf8AlreadyStayAsTheyAre) {
  StringConsole sink;
  Utf8Console utf8(sink);
  const std::string sjis_name = "\x95\x5C.cfg";  // 表.cfg in Shift_JIS
  print(utf8, test::sjis_of("[%s] と [%s]"), {Name{"設定.cfg"}, Name{sjis_name}});
  EXPECT_EQ(sink.text(), "[設定.cfg] と [表.cfg]");
}

// Runs zelcust with `args` on a pseudo-terminal with the given environment
// and returns what the terminal received.
std::string run_on_terminal(const std::vector<std::string>& env, std::vector<std::string> args = {"-?"}) {
  int master;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    args.insert(args.begin(), "zelcust");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execve(ZELCUST_BINARY, argv.data(), envp.data());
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
  EXPECT_EQ(run_on_terminal({"LANG=ja_JP.SJIS"}), test::sjis_of(expected_utf8));
  EXPECT_EQ(run_on_terminal({"LANG=ja_JP.SJIS", "ZELCUST_CHARSET=utf-8"}), expected_utf8);
  // A terminal without a locale, or with C, is a UTF-8 one; a UTF-8 locale
  // that is not installed still names UTF-8; another language than
  // Japanese gets the English texts.
  EXPECT_EQ(run_on_terminal({}), expected_utf8);
  EXPECT_EQ(run_on_terminal({"LANG=C"}), expected_utf8);
  EXPECT_EQ(run_on_terminal({"LC_ALL=ja_YY.UTF-8"}), expected_utf8);
  EXPECT_TRUE(run_on_terminal({"LC_ALL=xx_YY.UTF-8"}).starts_with("------ ZEL Customize Utility Ver.1.6"));
}

TEST(Utf8Console, AUtf8FileNameShowsAsItIsOnTheTerminal) {
  const std::string shown = run_on_terminal({"LANG=ja_JP.UTF-8"}, {"--check", "/nonexistent/設定.cfg"});
  EXPECT_NE(shown.find("入力ファイル [ /nonexistent/設定.cfg ]\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("ファイルが見つかりません[/nonexistent/設定.cfg]\n"), std::string::npos) << shown;
}

}  // namespace
}  // namespace zel

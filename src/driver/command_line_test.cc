#include "base/format.h"
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include "base/exit_status.h"
#include "base/messages.h"

namespace zel {
namespace {

struct Case {
  std::vector<std::string> args;
  int status;  // the Stop's status, or 0 when the line is read
  std::string input, target;
  bool key_list;
  bool bad_parameter;  // the parameter error is printed
};

std::string usage() {
  return std::string(sjis(Text::kUsage1)) + "\n" + std::string(sjis(Text::kUsage2)) + "\n" +
         std::string(sjis(Text::kUsage3)) + "\n";
}

TEST(CommandLine, ReadsOptionsAndFileNames) {
  const Case cases[] = {
      {{}, 0, "zel.cfg", "zel.com", false, false},
      {{"my.cfg"}, 0, "my.cfg", "zel.com", false, false},
      {{"my.cfg", "my.com"}, 0, "my.cfg", "my.com", false, false},
      {{"a", "b", "c"}, 0, "a", "b", false, false},  // a third name is ignored
      {{"-k"}, 0, "zel.cfg", "zel.com", true, false},
      {{"-K", "x.cfg"}, 0, "x.cfg", "zel.com", true, false},
      {{"/k", "x.cfg", "y.com"}, 0, "x.cfg", "y.com", true, false},
      {{"/K"}, 0, "zel.cfg", "zel.com", true, false},
      {{"-kfoo"}, 0, "zel.cfg", "zel.com", true, false},
      {{"-k", "-k"}, 0, "zel.cfg", "zel.com", true, false},
      {{"zel.cfg", "-k"}, 0, "zel.cfg", "-k", false, false},  // an option after a name is a name
      {{"-?"}, 6, "", "", false, false},
      {{"/?", "zel.cfg"}, 6, "", "", false, false},
      {{"-k", "-?"}, 6, "", "", false, false},
      {{"-x"}, 6, "", "", false, true},
      {{"/z"}, 6, "", "", false, true},
      {{"-"}, 6, "", "", false, true},
      {{"/"}, 6, "", "", false, true},
      {{"/home/u/zel.cfg", "/home/u/zel.com"}, 0, "/home/u/zel.cfg", "/home/u/zel.com", false, false},
      {{"/k", "/tmp/x.cfg"}, 0, "/tmp/x.cfg", "zel.com", true, false},
      {{"/zel.cfg"}, 6, "", "", false, true},  // one slash: an option letter 'z'
      {{"-k", "-k", "-k", "-k"}, -1, "", "", false, false},
      {{"a", "b", "c", "d"}, -1, "", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    StringConsole out;
    int status = 0;
    RunSettings settings;
    try {
      settings = read_command_line(c.args, out);
    } catch (const Stop& stop) {
      status = static_cast<int>(stop.status);
    }
    EXPECT_EQ(status, c.status);
    if (status == 0) {
      EXPECT_EQ(settings.input, c.input);
      EXPECT_EQ(settings.target, c.target);
      EXPECT_EQ(settings.key_list, c.key_list);
      EXPECT_EQ(out.text(), format(sjis(Text::kInputFile), {c.input}) +
                                format(sjis(Text::kOutputFile), {c.target}));
    } else if (status == 6) {
      std::string expected = c.bad_parameter ? std::string(sjis(Text::kBadParameter)) + "\n" : "";
      EXPECT_EQ(out.text(), expected + usage());
    } else {
      EXPECT_EQ(out.text(), std::string(sjis(Text::kShortUsage1)) + std::string(sjis(Text::kShortUsage2)));
    }
  }
}

TEST(CommandLine, LongNamesAreKeptWhole) {
  StringConsole out;
  std::string name(300, 'n');
  RunSettings s = read_command_line({name, name + ".com"}, out);
  EXPECT_EQ(s.input, name);
  EXPECT_EQ(s.target, name + ".com");
}

}  // namespace
}  // namespace zel

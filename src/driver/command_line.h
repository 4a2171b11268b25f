// The command line: zelcust [-k?] [inputfile] [outputfile].
#pragma once

#include <string>
#include <vector>

#include "base/console.h"

namespace zel {

struct RunSettings {
  std::string input = "zel.cfg";
  std::string target = "zel.com";
  bool key_list = false;
};

// Reads the arguments (the program name not among them) and prints the
// input and output lines. Too many arguments, -? and a bad option print
// their texts and throw Stop.
RunSettings read_command_line(const std::vector<std::string>& args, Console& out);

}  // namespace zel

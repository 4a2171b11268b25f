// Write custom image: checks the target file and replaces everything behind
// its preserved head by the image of the working tables.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

#include "base/console.h"
#include "base/messages.h"
#include "image/tables.h"
#include "image/target_file.h"

namespace zel {

struct WriteOptions {
  // The new program file goes here; the target is then only read.
  std::optional<std::string> output;
  bool backup = false;    // keep the replaced file's old bytes as NAME~
  bool in_place = false;  // write over the file's own bytes
  Lang lang = Lang::ja;
  // Told how many names the file to be replaced has, before anything is
  // written; it may stop the run by throwing.
  std::function<void(nlink_t)> before_write;
};

// Writes the image and puts it in place. `may_commit` runs once
// the new file is on the disk and before it replaces the old one; when it
// returns false nothing changes. A fault prints its message on `out` and
// throws Stop with status -2 and the system's reason; the files are then
// unchanged.
void write_custom_image(const std::string& target, const Tables& tables, Console& out, FileIo& io,
                        const std::function<bool()>& may_commit, const WriteOptions& options = {});

}  // namespace zel

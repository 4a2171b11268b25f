// SPDX-License-Identifier: MIT
// Write custom image: checks the target file and replaces everything behind
// its preserved head by the image of the working tables.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "image/tables.h"
#include "platform/target_file.h"

namespace zel {

struct WriteOptions {
  // The new program file goes here; the target is then only read.
  std::optional<std::string> output;
  bool backup = false;    // keep the replaced file's old bytes as NAME~
  bool in_place = false;  // write over the file's own bytes
  // Told how many names the file to be replaced has, before anything is
  // written; it may stop the run by throwing.
  std::function<void(nlink_t)> before_write;
  // The files the run read, with the paths they were found under: nothing
  // written may be one of them or replace one.
  std::vector<std::pair<FileId, std::string>> files_read;
  // The dependency file's name, and what to write into it given the name of
  // the program file written; written once the new image is on the disk,
  // just before it replaces the old one.
  std::optional<std::string> depfile;
  std::function<std::string(const std::string&)> depfile_rule;
  // Holds the ending signals from the moment the new bytes land; the caller
  // releases it.
  SignalHold* hold = nullptr;
  // Told the name of a file whose lock another run holds, once, when the
  // wait for it begins.
  std::function<void(const std::string&)> lock_wait;
};

// What a write that succeeded could not keep.
struct WriteReport {
  // The old file's attributes the new one lacks, with the reason.
  std::vector<std::pair<std::string, int>> attributes_not_kept;
};

// Writes the image and puts it in place. `may_commit` runs once the new file
// is on the disk and before the dependency file, the backup and the rename;
// when it returns false nothing changes. A fault throws Fault with status -2,
// its text and the reason; the files are then unchanged. Nothing is printed
// here.
WriteReport write_custom_image(const std::string& target, const Tables& tables, FileIo& io,
                               const std::function<bool()>& may_commit, const WriteOptions& options = {});

// The dependency file of a run that writes no program file (--check), its
// rule made for `output`: guarded as in a run that writes, and never the
// output file itself. A fault throws Fault with status -2.
void write_depfile_of_check(const std::string& output, FileIo& io, const WriteOptions& options);

}  // namespace zel

// SPDX-License-Identifier: MIT
#include "driver/writer.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "base/fault.h"
#include "base/format.h"
#include "base/messages.h"
#include "image/image.h"
#include "image/layout.h"

namespace zel {

namespace {

constexpr ExitStatus kWriterStop = ExitStatus::target_failed;

// ZEL's program file: the preserved head with the version mark.
constexpr HeadCheck kProgramHead{kHeadSize, has_version_mark};

// What a dependency file never replaces, besides the guarded files.
const HeadRefusal& program_files() {
  static const HeadRefusal refusal{kProgramHead, "a program file (it has ZEL's version mark)"};
  return refusal;
}

// The files the run read, which nothing written may be or replace.
Guarded guarded_of(const WriteOptions& options) {
  Guarded guarded;
  for (const auto& [id, path] : options.files_read)
    guarded.files.push_back({id, path + ", which the configuration was read from"});
  return guarded;
}

// The writer's stops carry their text; the run prints it.
[[noreturn]] void stop(Text text, const std::string& target, const TargetResult& r,
                       std::string_view reason = {}) {
  if (reason.empty() && r.error != 0) reason = std::strerror(r.error);
  throw Fault(kWriterStop, text, target, reason.empty() ? std::string() : target + ": " + std::string(reason));
}

// Stops where `name` is a file the run must not write, saying as `what`.
[[noreturn]] void refuse(const std::string& name, std::string_view what, const std::string& words) {
  throw Fault(kWriterStop, Text::kTargetCannotOpen, name,
             std::string(what) + " " + name + " is " + words + "; nothing was written");
}

// The identity of the file that `name` leads to, links followed; 0 and 0
// where there is none.
FileId id_of(const std::string& name) {
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) return {};
  return {st.st_dev, st.st_ino};
}

std::string lock_wait_reason() {
  return "another run holds its lock; waited " + std::to_string(kLockWaitMs / 1000) + " seconds, nothing was changed";
}

// Stops on a file that cannot be opened as a program file.
void check_opened(const std::string& name, const TargetResult& r) {
  switch (r.status) {
    case TargetStatus::ok:
      return;
    case TargetStatus::wrong_version:
      stop(Text::kWrongVersion, name, r, "not ZEL's program file (no version mark)");
    case TargetStatus::not_regular:
      stop(Text::kTargetCannotOpen, name, r, "not a regular file");
    case TargetStatus::dangling:
      stop(Text::kTargetCannotOpen, name, r, "a symbolic link to a file that does not exist");
    case TargetStatus::busy:
      stop(Text::kTargetCannotOpen, name, r, lock_wait_reason());
    case TargetStatus::changed:
      stop(Text::kTargetChanged, name, r, "the name no longer leads to the file that was opened");
    default:
      stop(Text::kTargetCannotOpen, name, r);
  }
}

// Stops on a write that failed.
void check_written(const std::string& name, const TargetResult& r) {
  switch (r.status) {
    case TargetStatus::ok:
      return;
    case TargetStatus::no_temp_file:
      stop(Text::kTempCannotCreate, name, r);
    case TargetStatus::changed:
      stop(Text::kTargetChanged, name, r,
           r.error == EEXIST ? "another file of this name came into being during the run"
                             : "the name no longer leads to the file that was checked");
    case TargetStatus::aborted:
      throw Fault(kWriterStop);  // the caller has said why
    case TargetStatus::no_backup:
      stop(Text::kTargetCannotWrite, name, r,
           std::string("cannot keep the old bytes as ") + name + "~: " + std::strerror(r.error) +
               "; nothing was changed");
    case TargetStatus::guarded:
      stop(Text::kTargetCannotWrite, name, r,
           "cannot keep the old bytes as " + name + "~: it is " + r.detail + "; nothing was changed");
    case TargetStatus::attribute:
      stop(Text::kTargetCannotWrite, name, r,
           (r.detail.empty() ? std::string("cannot copy the extended attributes: ")
                             : "cannot give the new file the attribute " + r.detail + ": ") +
               std::strerror(r.error) + "; nothing was changed");
    case TargetStatus::not_restored:
      stop(Text::kTargetCannotWrite, name, r,
           std::string(std::strerror(r.error)) + "; the old bytes could not be put back: the file is DAMAGED");
    default:
      stop(Text::kTargetCannotWrite, name, r);
  }
}

// Stops on a dependency file that was refused or could not be written.
[[noreturn]] void depfile_failed(const std::string& depfile, const std::string& written,
                                 const TargetResult& r) {
  switch (r.status) {
    case TargetStatus::guarded:
      refuse(depfile, "the dependency file", r.detail);
    case TargetStatus::not_regular:
      refuse(depfile, "the dependency file", r.error ? std::strerror(r.error)
                                                          : std::string("a symbolic link or not a regular file"));
    default:
      throw Fault(kWriterStop, depfile + ": " + std::strerror(r.error) + "; " + written + " is unchanged");
  }
}

// Opens the --output file `name` as the base was opened, and guards it;
// false where there is none yet, to be made new (its entry is guarded then).
bool open_output(const std::string& name, TargetFile& fresh, const TargetFile& base, const std::string& base_words,
                 Guarded& guarded, const WriteOptions& options, Access access) {
  const std::string made_from = " itself, which it is made from";
  // Before its open too: opened in place, it would wait for the base's own
  // lock.
  if (id_of(name) == base.id()) refuse(name, "the output file", base_words + made_from);
  if (options.lock_wait) fresh.on_lock_wait([&] { options.lock_wait(name); });
  const TargetResult r = fresh.open(name, kProgramHead, access);
  if (r.status == TargetStatus::cannot_open && r.error == ENOENT) {
    guarded.entries.push_back({entry_of(name), "the output file " + name});
    return false;
  }
  check_opened(name, r);
  if (fresh.id() == base.id()) refuse(name, "the output file", base_words + made_from);
  if (const std::string* words = guarded.file(fresh.id())) refuse(name, "the output file", *words);
  guarded.files.push_back({fresh.id(), "the output file " + name});
  guarded.entries.push_back({fresh.entry(), "the output file " + name});
  return true;
}

}  // namespace

WriteReport write_custom_image(const std::string& target, const Tables& tables, FileIo& io,
                               const std::function<bool()>& may_commit, const WriteOptions& options) {
  Guarded guarded = guarded_of(options);
  // A file read is named as such before it is looked at as a program file.
  if (options.output)
    if (const std::string* words = guarded.file(id_of(*options.output)))
      refuse(*options.output, "the output file", *words);

  const Access access = options.in_place ? Access::in_place : Access::replace;
  TargetFile base;
  if (options.lock_wait) base.on_lock_wait([&] { options.lock_wait(target); });
  check_opened(target, base.open(target, kProgramHead, options.output ? Access::read : access));
  const std::string base_words = "the program file " + target;
  guarded.files.push_back({base.id(), base_words});
  guarded.entries.push_back({base.entry(), base_words});
  const std::string contents =
      serialize_image(std::span<const uint8_t, kHeadSize>(reinterpret_cast<const uint8_t*>(base.head().data()), kHeadSize), tables);

  TargetFile fresh;
  TargetFile* file = &base;
  const std::string* name = &target;
  std::optional<TargetResult> depfile_result;
  // The dependency file goes down once the new image is on the disk and
  // standard output has taken what the run printed.
  auto commit_step = [&] {
    if (!may_commit()) return false;
    if (!options.depfile) return true;
    depfile_result =
        write_beside(*options.depfile, options.depfile_rule(*name), guarded, io, TempRole::depfile, &program_files());
    return depfile_result->status == TargetStatus::ok;
  };
  Commit commit{io, commit_step, options.backup, &guarded, options.hold};
  auto check = [&](const TargetResult& r) {
    if (r.status == TargetStatus::aborted && depfile_result) depfile_failed(*options.depfile, *name, *depfile_result);
    check_written(*name, r);
  };

  if (options.output) {
    name = &*options.output;
    file = &fresh;
    if (!open_output(*name, fresh, base, base_words, guarded, options, access)) {
      // A new program file, made the way a replacement is.
      check(TargetFile().create(*name, base.mode() & 0777, contents, commit));
      return {};
    }
  }
  if (options.backup) guarded.entries.push_back({file->backup_entry(), "the backup " + *name + "~"});
  if (options.in_place) {
    // Every name sees the new bytes.
    check(file->overwrite(contents, commit));
  } else {
    if (options.before_write) options.before_write(file->links());
    check(file->replace(contents, commit));
  }
  return {file->attributes_not_kept()};
}

void write_depfile_of_check(const std::string& output, FileIo& io, const WriteOptions& options) {
  Guarded guarded = guarded_of(options);
  guarded.entries.push_back({entry_of(output), "the output file " + output});
  if (const FileId id = id_of(output); id.ino != 0) guarded.files.push_back({id, "the output file " + output});
  const TargetResult r =
      write_beside(*options.depfile, options.depfile_rule(output), guarded, io, TempRole::depfile, &program_files());
  if (r.status != TargetStatus::ok) depfile_failed(*options.depfile, output, r);
}

}  // namespace zel

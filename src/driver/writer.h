// Write custom image: checks the target file and replaces everything behind
// its preserved head by the image of the working tables.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "base/console.h"
#include "image/tables.h"
#include "image/target_file.h"

namespace zel {

// Writes the image and puts it in place; returns the number of names the
// replaced file had (the others keep the old file). `may_commit` runs once
// the new file is on the disk and before it replaces the target; when it
// returns false the target stays as it was. A fault prints its message on
// `out` and throws Stop with status -2 and the system's reason; the target
// is then unchanged.
nlink_t write_custom_image(const std::string& target, const Tables& tables, Console& out,
                           FileIo& io, const std::function<bool()>& may_commit);

}  // namespace zel

// SPDX-License-Identifier: MIT
#include "reader_recording.h"

#include "base/console.h"
#include "base/diagnostics.h"
#include "base/messages.h"
#include "driver/run.h"
#include "test_support.h"

namespace zel::test {

namespace {

// Runs the reader's two passes over files held in memory and flattens the results into strings a
// test can compare. One Recording is shared by reference: the file opener counts into it, and the
// sink appends to its two parallel lists, one entry in each per statement. A fault in either pass
// ends the run early but still returns what was gathered up to then.
class RecordingSink : public StatementSink {
 public:
  RecordingSink(Recording& r, Diagnostics& d) : r_(r), d_(d) {}
  void handle(PassNo pass, int section, const Statement& s) override {
    std::string text = std::to_string(static_cast<int>(pass)) + " " + std::to_string(section) +
                       " " + std::string(s.key);
    if (s.value) text += "=" + std::string(*s.value);
    // The position is asked for while the statement is being handled, since the diagnostics object
    // moves on with the reader.
    text += " @" + std::string(d_.position().name) + ":" + std::to_string(d_.position().line);
    r_.statements.push_back(text);
    r_.copies.emplace_back(s.copy);
  }

 private:
  Recording& r_;
  Diagnostics& d_;
};

}  // namespace

std::vector<std::string> Recording::diagnostics() const { return diagnostics_of(output); }

std::vector<std::string> Recording::of_pass(int pass) const {
  std::vector<std::string> out;
  // The blank belongs to the prefix, so pass 1 can't match a number such as 10. For pass 2, "2 3
  // C=x @zel.cfg:2" becomes "3 C=x @zel.cfg:2".
  const std::string prefix = std::to_string(pass) + " ";
  for (const std::string& s : statements)
    if (s.starts_with(prefix)) out.push_back(s.substr(prefix.size()));
  return out;
}

Recording record(const std::map<std::string, std::string>& files, uint64_t read_budget) {
  Recording r;
  struct Counting : FileOpener {
    MemoryFiles files;
    uint64_t& opens;
    explicit Counting(uint64_t& o) : opens(o) {}
    OpenedFile open(const std::string& name, const std::string* including) override {
      ++opens;
      return files.open(name, including);
    }
  } memory(r.opens);
  for (const auto& [name, contents] : files) memory.files.add(name, contents);
  StringConsole out;
  Diagnostics diag(out);
  RecordingSink sink(r, diag);
  Reader reader(diag, memory, sink, read_budget);
  try {
    reader.run_pass(PassNo::one, "zel.cfg");
    // Lands in the output between the diagnostics of the two passes; a fault in pass one skips it.
    out.write(sjis(Text::kPath2));
    reader.run_pass(PassNo::two, "zel.cfg");
  } catch (const Fault& fault) {
    // Text sent to this console is dropped; only what reaches `out` is recorded.
    StringConsole err;
    r.status = static_cast<int>(report_fault(fault, {out, err, err}));
  }
  r.output = out.text();
  return r;
}

Recording record(const std::string& config) {
  return record(std::map<std::string, std::string>{{"zel.cfg", config}});
}

}  // namespace zel::test

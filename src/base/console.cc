#include "base/console.h"

#include <iconv.h>
#include <langinfo.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>

namespace zel {

void StreamConsole::write(std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size() && error_ == 0)
    error_ = errno ? errno : EIO;
}

int StreamConsole::flush() {
  if (std::fflush(stream_) != 0 && error_ == 0) error_ = errno ? errno : EIO;
  return error_;
}

namespace {
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);
}  // namespace

Utf8Console::Utf8Console(Console& next) : next_(next), cd_(iconv_open("UTF-8", "CP932")) {}

Utf8Console::~Utf8Console() {
  finish();
  if (static_cast<iconv_t>(cd_) != kNoConverter) iconv_close(static_cast<iconv_t>(cd_));
}

void Utf8Console::write(std::string_view bytes) {
  pending_.append(bytes);
  iconv_t cd = static_cast<iconv_t>(cd_);
  if (cd == kNoConverter) {
    // Without a converter the bytes go out as they are.
    next_.write(pending_);
    pending_.clear();
    return;
  }
  std::string out;
  char buf[1024];
  char* in = pending_.data();
  size_t in_left = pending_.size();
  while (in_left > 0) {
    char* dst = buf;
    size_t dst_left = sizeof buf;
    size_t r = iconv(cd, &in, &in_left, &dst, &dst_left);
    out.append(buf, dst - buf);
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    if (errno == EINVAL) break;  // a lead byte at the end: wait for the next write
    out.append(kReplacement);    // EILSEQ: drop one byte, go on behind it
    ++in;
    --in_left;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  pending_.erase(0, pending_.size() - in_left);
  if (!out.empty()) next_.write(out);
}

void Utf8Console::finish() {
  if (pending_.empty()) return;
  pending_.clear();
  next_.write(kReplacement);
}

StandardOutput::StandardOutput() : stream_(stdout) {
  // The locale only matters for a terminal; loading it would double the
  // time of a short run.
  const bool terminal = isatty(STDOUT_FILENO);
  if (terminal) std::setlocale(LC_CTYPE, "");
  if (console_wants_utf8(std::getenv("ZELCUST_CHARSET"), terminal,
                         terminal ? nl_langinfo(CODESET) : nullptr))
    utf8_ = std::make_unique<Utf8Console>(stream_);
}

StandardOutput::~StandardOutput() {
  utf8_.reset();  // shows a lead byte still waiting
  stream_.flush();
}

bool console_wants_utf8(const char* charset, bool is_terminal, const char* locale_codeset) {
  if (charset && *charset) {
    if (strcasecmp(charset, "utf-8") == 0 || strcasecmp(charset, "utf8") == 0) return true;
    if (strcasecmp(charset, "sjis") == 0) return false;
  }
  return is_terminal && locale_codeset &&
         (strcasecmp(locale_codeset, "UTF-8") == 0 || strcasecmp(locale_codeset, "utf8") == 0);
}

}  // namespace zel

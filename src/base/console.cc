// SPDX-License-Identifier: MIT
#include "base/console.h"

#include <iconv.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/byte_scan.h"
#include "base/charset.h"
#include "base/sjis.h"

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
  // ASCII is the same in both (0x5C and 0x7E too, in code page 932): it
  // needs no converter.
  if (pending_.empty() && is_ascii(bytes)) {
    next_.write(bytes);
    return;
  }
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

void Utf8Console::write_name(std::string_view bytes) {
  bool multibyte = false;
  if (!is_valid_utf8(bytes, &multibyte) || !multibyte) return write(bytes);
  finish();
  next_.write(bytes);
}

void Utf8Console::finish() {
  if (pending_.empty()) return;
  pending_.clear();
  next_.write(kReplacement);
}

StandardOutput::StandardOutput(const LocaleEnvironment& env) : stream_(stdout) {
  // A line of standard error in one write, not one for each piece of it.
  std::setvbuf(stderr, nullptr, _IOLBF, BUFSIZ);
  const char* charset = env.zelcust_charset;
  const char* name = env.ctype();
  if (console_wants_utf8(charset, isatty(STDOUT_FILENO), name)) utf8_ = std::make_unique<Utf8Console>(stream_);
  if (console_wants_utf8(charset, isatty(STDERR_FILENO), name))
    errors_utf8_ = std::make_unique<Utf8Console>(errors_);
}

StandardOutput::~StandardOutput() {
  utf8_.reset();  // shows a lead byte still waiting
  errors_utf8_.reset();
  stream_.flush();
}

std::string utf8_of(std::string_view sjis, bool* lossless) {
  StringConsole out;
  {
    Utf8Console converter(out);
    converter.write(sjis);
  }
  if (lossless) {
    // U+FFFD has no Shift_JIS form, so each one in the result is a byte
    // that did not convert.
    *lossless = out.text().find(kReplacement) == std::string::npos;
  }
  return out.text();
}

bool console_wants_utf8(const char* charset, bool is_terminal, const char* locale_name) {
  if (charset && *charset) {
    if (strcasecmp(charset, "utf-8") == 0 || strcasecmp(charset, "utf8") == 0) return true;
    if (strcasecmp(charset, "sjis") == 0) return false;
  }
  if (locale_name_says_utf8(locale_name)) return true;
  const bool plain = !locale_name || std::strcmp(locale_name, "C") == 0 || std::strcmp(locale_name, "POSIX") == 0;
  return is_terminal && plain;
}

}  // namespace zel

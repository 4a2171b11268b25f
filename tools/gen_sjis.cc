// SPDX-License-Identifier: MIT
// Build-time converter: reads the UTF-8 texts of messages.def and writes them
// as Shift_JIS (code page 932) string literals, so the program carries the
// exact console bytes and needs no converter at run time.
#include <iconv.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Entry {
  const char* macro;
  std::string name;
  const char* ja;
  const char* en;  // empty: the same as `ja`
};

#define ZEL_TEXT(name, ja, en) {"ZEL_SJIS_TEXT", #name, ja, en},
#define ZEL_ERROR(code, name, ja, en) {"ZEL_SJIS_ERROR", #code ", " #name, ja, en},
#define ZEL_WARNING(name, id, ja, en) {"ZEL_SJIS_WARNING", #name, ja, en},
const Entry kEntries[] = {
#include "messages.def"
};
#undef ZEL_TEXT
#undef ZEL_ERROR
#undef ZEL_WARNING

bool to_cp932(const char* utf8, std::string& out) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string in(utf8);
  out.assign(in.size() * 2 + 4, '\0');
  char* src = in.data();
  size_t src_left = in.size();
  char* dst = out.data();
  size_t dst_left = out.size();
  size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || src_left != 0) return false;
  out.resize(out.size() - dst_left);
  return true;
}

// Octal escapes for every byte outside printable ASCII: a hex escape would
// swallow a following hex digit.
std::string literal(const std::string& bytes) {
  std::string s = "\"";
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\' || c == '?') {
      s += '\\';
      s += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      s += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      s += buf;
    }
  }
  return s + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_sjis OUTPUT\n");
    return 2;
  }
  std::string text = "// Generated from messages.def by gen_sjis; do not edit.\n";
  for (const Entry& e : kEntries) {
    std::string sjis;
    if (!to_cp932(e.ja, sjis)) {
      std::fprintf(stderr, "gen_sjis: cannot convert %s to CP932\n", e.name.c_str());
      return 1;
    }
    std::string english;
    if (!to_cp932(*e.en ? e.en : e.ja, english)) {
      std::fprintf(stderr, "gen_sjis: cannot convert the English text of %s to CP932\n", e.name.c_str());
      return 1;
    }
    text += std::string(e.macro) + "(" + e.name + ", " + literal(sjis) + ", " + literal(english) + ")\n";
  }
  FILE* f = std::fopen(argv[1], "wb");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = (std::fclose(f) == 0) && ok;
  return ok ? 0 : 1;
}

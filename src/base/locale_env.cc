// SPDX-License-Identifier: MIT
#include "base/locale_env.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/sjis.h"

namespace zel {

namespace {

// Turns a few environment variables into two answers: whether a locale name claims UTF-8, and
// which language the messages use. of_process fills a struct of pointers in which unset and empty
// both become null, so the decisions need only null checks and work the same on a struct filled by
// hand. The pointers come straight from getenv, so a later change to the environment can
// invalidate them.
const char* variable(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

const char* first_of(const char* a, const char* b, const char* c) { return a ? a : b ? b : c; }

// The language part of a locale name or a LANGUAGE entry: "ja" of
// "ja_JP.UTF-8@x".
std::string_view language_of(std::string_view name) { return name.substr(0, name.find_first_of("_.@")); }

bool is_c_or_posix(std::string_view name) { return name == "C" || name == "POSIX"; }

}  // namespace

LocaleEnvironment LocaleEnvironment::of_process() {
  LocaleEnvironment env;
  env.lc_all = variable("LC_ALL");
  env.lc_ctype = variable("LC_CTYPE");
  env.lc_messages = variable("LC_MESSAGES");
  env.lang = variable("LANG");
  env.language = variable("LANGUAGE");
  env.zelcust_charset = variable("ZELCUST_CHARSET");
  env.zelcust_lang = variable("ZELCUST_LANG");
  return env;
}

const char* LocaleEnvironment::ctype() const { return first_of(lc_all, lc_ctype, lang); }
const char* LocaleEnvironment::messages() const { return first_of(lc_all, lc_messages, lang); }

bool locale_name_says_utf8(const char* name) {
  if (!name) return false;
  const char* dot = std::strchr(name, '.');
  if (!dot) return false;
  std::string_view codeset(dot + 1);
  // Drops a modifier: "ja_JP.UTF-8@x" leaves "UTF-8". Without '@', find gives npos and substr
  // keeps everything.
  codeset = codeset.substr(0, codeset.find('@'));
  return equal_ignoring_case(codeset, "utf-8") || equal_ignoring_case(codeset, "utf8");
}

Lang message_lang(const LocaleEnvironment& env) {
  if (env.zelcust_lang) {
    if (std::strcmp(env.zelcust_lang, "en") == 0) return Lang::en;
    if (std::strcmp(env.zelcust_lang, "ja") == 0) return Lang::ja;
  }
  const char* locale = env.messages();
  // The whole name is tested here, so "C" skips LANGUAGE but "C.UTF-8" still consults it.
  if (locale && !is_c_or_posix(locale) && env.language) {
    std::string_view list(env.language);
    while (!list.empty()) {
      const size_t colon = list.find(':');
      const std::string_view lang = language_of(list.substr(0, colon));
      if (lang == "ja") return Lang::ja;
      if (lang == "en") return Lang::en;
      // "fr:en_US" passes over "fr", then matches "en". The last entry has no colon, so the list
      // empties and the loop ends.
      list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
  }
  if (!locale) return Lang::ja;
  const std::string_view lang = language_of(locale);
  return lang == "ja" || is_c_or_posix(lang) ? Lang::ja : Lang::en;
}

}  // namespace zel

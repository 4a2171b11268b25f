// SPDX-License-Identifier: MIT
// What the environment says about how the programs talk: the encoding of
// the console and the language of the messages. Read once, by each
// program's main; everything below gets the values.
#pragma once

#include "base/messages.h"

namespace zel {

// The variables that count, each null when unset or empty.
struct LocaleEnvironment {
  const char* lc_all = nullptr;
  const char* lc_ctype = nullptr;
  const char* lc_messages = nullptr;
  const char* lang = nullptr;
  const char* language = nullptr;  // a gettext list: "fr:en"
  const char* zelcust_charset = nullptr;
  const char* zelcust_lang = nullptr;

  static LocaleEnvironment of_process();
  // The locale of the characters: the first of LC_ALL, LC_CTYPE and LANG.
  const char* ctype() const;
  // The locale of the messages: the first of LC_ALL, LC_MESSAGES and LANG.
  const char* messages() const;
};

// Whether a locale uses UTF-8 ("ja_JP.UTF-8", "C.utf8"), by its name alone:
// it need not be installed.
bool locale_name_says_utf8(const char* name);

// The language of the messages: ZELCUST_LANG where it is "ja" or "en";
// else the first entry of LANGUAGE that is Japanese or English, where the
// messages' locale is set and neither C nor POSIX (as gettext reads it);
// else the messages' locale: Japanese for a Japanese one, for C, POSIX and
// C.UTF-8 and for none, English for any other.
Lang message_lang(const LocaleEnvironment& env);

}  // namespace zel

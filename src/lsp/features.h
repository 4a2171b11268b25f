// SPDX-License-Identifier: MIT
// The language features of the server, answered from a configuration's
// outline: hover, completion, definitions and references, rename, symbols,
// links, folding and the quick fixes of misspelt names. Each takes and
// gives the protocol's JSON; positions are the client's (UTF-16 code units,
// or UTF-8 bytes where the client asked for them) and are turned into the
// bytes of the lines as the compiler reads them here.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/files.h"
#include "compile/outline.h"

namespace zel::lsp {

using nlohmann::json;

// Columns of a Shift_JIS line in the client's units: every character of
// code page 932 is one UTF-16 unit; in UTF-8 its bytes there.
size_t client_column(std::string_view sjis_line, size_t byte, bool utf8);
size_t byte_of_client_column(std::string_view sjis_line, size_t column, bool utf8);

// The URI of a file as the compile names it.
std::string uri_of_file(std::string_view file);

// A request's position in a file of the outline.
struct Place {
  int file = -1;
  int32_t line = 0;  // 1-based
  uint32_t byte = 0;
};

class Features {
 public:
  // `opener` finds the files the #include lines name.
  Features(const Outline& outline, bool utf8, FileOpener& opener, Lang lang = Lang::en);

  // The place of a textDocument/position pair, if the file is the outline's.
  std::optional<Place> place_of(const std::string& path, const json& position) const;
  json range(const NamePlace& at) const;
  json location(const NamePlace& at) const;

  json hover(const Place& at) const;
  json completion(const Place& at, const std::vector<std::string>& files_beside) const;
  json definition(const Place& at) const;
  json references(const Place& at, bool with_definition) const;
  // A workspace edit, or the reason the rename is refused.
  // The range of the name a rename would change, or null.
  json rename_range(const Place& at) const;
  json rename(const Place& at, const std::string& new_name_utf8, std::string& refusal) const;
  json document_symbols(int file) const;
  json document_links(int file) const;
  json folding_ranges(int file) const;
  // The quick fixes for the diagnostics of a code-action request.
  json code_actions(const std::string& uri, const json& diagnostics) const;

 private:
  std::string shown_place(const NamePlace& at) const;
  const NameUse* name_at(const Place& at) const;
  // A text of the message list in the client's language, each %s filled
  // with an argument in UTF-8.
  std::string text(Text t, std::initializer_list<std::string> args) const;
  std::string kind_text(NameKind kind) const;
  json hover_of_name(const NameUse& name) const;
  std::optional<json> hover_of_word(const Place& at) const;
  json names_of_kind(NameKind kind, int item_kind) const;
  json macro_completion(std::string_view typed) const;

  const Outline& outline_;
  bool utf8_;
  Lang lang_;
  std::vector<std::string> includes_;  // the path each #include reads, by its place in outline_.names
};

}  // namespace zel::lsp

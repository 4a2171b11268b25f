// SPDX-License-Identifier: MIT
#include "lsp/server.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "base/charset.h"
#include "base/console.h"
#include "base/diagnostics.h"
#include "base/format.h"
#include "base/messages.h"
#include "base/sjis.h"
#include "compile/compile.h"

namespace zel::lsp {

using nlohmann::json;

namespace {

// JSON-RPC's and the protocol's error codes.
constexpr int kParseError = -32700, kInvalidRequest = -32600, kMethodNotFound = -32601,
              kServerNotInitialized = -32002;

std::string reply(const json& id, json result) { return json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}.dump(); }

std::string error_reply(const json& id, int code, const std::string& message) {
  return json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}}.dump();
}

std::string notification(const std::string& method, json params) {
  return json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}}.dump();
}

// The UTF-16 code units of Shift_JIS bytes: one for each character, as
// every character of code page 932 lies in the Basic Multilingual Plane.
size_t utf16_units(std::string_view sjis) {
  size_t units = 0;
  for (size_t i = 0; i < sjis.size(); ++units)
    i += is_lead_byte(static_cast<unsigned char>(sjis[i])) && i + 1 < sjis.size() ? 2 : 1;
  return units;
}

// Collects the findings of a compile as the protocol's diagnostics, by the
// file they are in (the path as opened).
// The URI of a file as the compile names it.
std::string uri_of_file(std::string_view file) {
  return uri_of_path(std::filesystem::absolute(std::string(file)).lexically_normal().string());
}

// A line of a file as a location.
json location(std::string_view file, int32_t line) {
  const int l = line > 0 ? line - 1 : 0;
  return {{"uri", uri_of_file(file)},
          {"range", {{"start", {{"line", l}, {"character", 0}}}, {"end", {{"line", l + 1}, {"character", 0}}}}}};
}

class Collector : public CompileSink {
 public:
  explicit Collector(Lang lang) : lang_(lang) {}
  std::map<std::string, json> by_file;

  void emit(const Finding& f, const SourcePosition& at) override {
    if (at.name.empty()) return;
    const bool error = f.severity == Severity::error;
    std::string message = utf8_of(error ? error_message(f.error, lang_) : warning_message(f.warning, lang_));
    if (!f.word.empty()) message += " '" + utf8_of(f.word) + "'";
    const int line = at.line > 0 ? at.line - 1 : 0;
    json range = {{"start", {{"line", line}, {"character", 0}}}, {"end", {{"line", line + 1}, {"character", 0}}}};
    if (at.words && !f.word.empty())
      if (const std::optional<WordSpan> span = at.words->locate(f.word, at)) {
        range["start"]["character"] = utf16_units(span->line.substr(0, span->begin));
        range["end"] = {{"line", line}, {"character", utf16_units(span->line.substr(0, span->end))}};
      }
    json d = {{"range", range},
              {"severity", error || f.as_error ? 1 : 2},
              {"code", error ? "E" + std::to_string(static_cast<int>(f.error)) : std::string(warning_id(f.warning))},
              {"source", "zelcust"},
              {"message", message}};
    // The #include lines that lead to the file, and the call of a body.
    json related = json::array();
    for (const SourceSite& site : at.includes)
      related.push_back({{"location", location(as_opened(site.name, site.path), site.line)},
                         {"message", utf8_of(sjis(Text::kNoteIncluded, lang_))}});
    if (at.call)
      related.push_back({{"location", location(as_opened(at.call->name, at.call->path), at.call->line)},
                         {"message", format(utf8_of(sjis(Text::kNoteReplayed, lang_)), {utf8_of(at.body)})}});
    if (!related.empty()) d["relatedInformation"] = std::move(related);
    by_file[std::string(as_opened(at.name, at.path))].push_back(std::move(d));
  }

 private:
  Lang lang_;
};

}  // namespace

std::string path_of_uri(const std::string& uri) {
  constexpr std::string_view kScheme = "file://";
  if (!uri.starts_with(kScheme)) return {};
  std::string path;
  for (size_t i = kScheme.size(); i < uri.size(); ++i) {
    if (uri[i] == '%' && i + 2 < uri.size() && std::isxdigit(static_cast<unsigned char>(uri[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(uri[i + 2]))) {
      path += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      path += uri[i];
    }
  }
  return path;
}

// The text of a file: its open buffer, else the disk's bytes.
std::optional<std::string> Server::text_of(const std::string& path) {
  // By its path: clients spell a URI's bytes in more than one way.
  for (const auto& [uri, text] : buffers_)
    if (path_of_uri(uri) == path) return text;
  OpenedFile opened = disk_.open(path, nullptr);
  if (!opened.bytes) return std::nullopt;
  KeptBytes kept(*opened.bytes);
  return std::string(kept.bytes());
}

// The configuration a file belongs to: a zel.cfg in its folder or a parent
// that #includes it (by its name from that folder: a DOS name's
// backslashes as slashes, letter case aside), else the file itself.
std::string Server::main_of(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path file = fs::path(path).lexically_normal();
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  for (fs::path dir = file.parent_path();; dir = dir.parent_path()) {
    const std::string main = (dir / "zel.cfg").string();
    if (main != file.string())
      if (const std::optional<std::string> text = text_of(main)) {
        const std::string name = lower(file.lexically_relative(dir).string());
        for (size_t at = 0; at < text->size();) {
          const size_t lf = std::min(text->find('\n', at), text->size());
          std::string line = text->substr(at, lf - at);
          at = lf + 1;
          const size_t start = line.find_first_not_of(" \t");
          if (start == std::string::npos || lower(line.substr(start, 9)) != "#include,") continue;
          std::string included = line.substr(start + 9);
          included = included.substr(0, included.find(';'));
          while (!included.empty() && (included.back() == ' ' || included.back() == '\t' || included.back() == '\r'))
            included.pop_back();
          std::replace(included.begin(), included.end(), '\\', '/');
          if (lower(included) == name) return main;
        }
      }
    if (dir == dir.parent_path() || dir.empty()) return path;
  }
}

std::vector<std::string> Server::diagnostics_of(const std::string& uri) {
  const std::string path = path_of_uri(uri);
  if (path.empty()) return {};
  // The configuration the buffer belongs to, with every open buffer over
  // the disk; each file read as its bytes say (a buffer comes in UTF-8, a
  // file on the disk mostly in Shift_JIS).
  const std::string main = main_of(path);
  OverlayFiles files(&disk_);
  for (const auto& [open, text] : buffers_)
    if (const std::string p = path_of_uri(open); !p.empty()) files.add(p, text);
  Collector collector(lang_);
  CompileInput how;
  how.file = main;
  how.files = &files;
  how.charset = InputCharset::automatic;
  compile(how, collector);
  // Every file of the configuration that is open, and each one with
  // findings; an empty list takes old ones away.
  collector.by_file.try_emplace(path, json::array());
  for (const auto& [open, text] : buffers_)
    if (const std::string p = path_of_uri(open); !p.empty() && (p == main || main_of(p) == main))
      collector.by_file.try_emplace(p, json::array());
  std::vector<std::string> out;
  for (auto& [file, diagnostics] : collector.by_file) {
    out.push_back(notification("textDocument/publishDiagnostics",
                               {{"uri", uri_of_file(file)}, {"diagnostics", std::move(diagnostics)}}));
  }
  return out;
}

std::vector<std::string> Server::handle(const std::string& body) {
  json message = json::parse(body, nullptr, false);
  if (message.is_discarded() || !message.is_object()) return {error_reply(nullptr, kParseError, "not a JSON object")};
  const json id = message.contains("id") ? message["id"] : json();
  const bool request = message.contains("id");
  if (!message.contains("method") || !message["method"].is_string()) {
    if (request) return {error_reply(id, kInvalidRequest, "no method")};
    return {};
  }
  const std::string method = message["method"];
  const json params = message.value("params", json::object());
  if (method == "exit") {
    exited_ = true;
    return {};
  }
  if (shut_down_) return request ? std::vector<std::string>{error_reply(id, kInvalidRequest, "the server is shut down")}
                                 : std::vector<std::string>{};
  if (method == "initialize") {
    initialized_ = true;
    // The client's language, as --lang takes it: Japanese for ja, else
    // English.
    lang_ = params.value("locale", std::string()).starts_with("ja") ? Lang::ja : Lang::en;
    return {reply(id, {{"capabilities",
                        {{"textDocumentSync", {{"openClose", true}, {"change", 1}, {"save", true}}}}},
                       {"serverInfo", {{"name", "zelcust-lsp"}, {"version", ZEL_VERSION}}}})};
  }
  if (!initialized_) return request ? std::vector<std::string>{error_reply(id, kServerNotInitialized, "not initialized")}
                                    : std::vector<std::string>{};
  if (method == "shutdown") {
    shut_down_ = true;
    return {reply(id, nullptr)};
  }
  try {
    if (method == "textDocument/didOpen") {
      const std::string uri = params.at("textDocument").at("uri");
      buffers_[uri] = params.at("textDocument").at("text");
      return diagnostics_of(uri);
    }
    if (method == "textDocument/didChange") {
      const std::string uri = params.at("textDocument").at("uri");
      const json& changes = params.at("contentChanges");
      if (!changes.empty()) buffers_[uri] = changes.back().at("text");
      return diagnostics_of(uri);
    }
    if (method == "textDocument/didSave") return diagnostics_of(params.at("textDocument").at("uri"));
    if (method == "textDocument/didClose") {
      const std::string uri = params.at("textDocument").at("uri");
      buffers_.erase(uri);
      return {notification("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}})};
    }
  } catch (const json::exception& e) {
    if (request) return {error_reply(id, kInvalidRequest, e.what())};
    return {};
  }
  if (request) return {error_reply(id, kMethodNotFound, "no method " + method)};
  return {};  // a notification the server does not take
}

}  // namespace zel::lsp

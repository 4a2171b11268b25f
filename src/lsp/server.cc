// SPDX-License-Identifier: MIT
#include "lsp/server.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <span>

#include <nlohmann/json.hpp>

#include "base/charset.h"
#include "base/console.h"
#include "base/diagnostics.h"
#include "base/format.h"
#include "base/messages.h"
#include "base/sjis.h"
#include "compile/compile.h"
#include "lsp/features.h"
#include "platform/dos_names.h"

namespace zel::lsp {

using nlohmann::json;

namespace {

// JSON-RPC's and the protocol's error codes.
constexpr int kParseError = -32700, kInvalidRequest = -32600, kMethodNotFound = -32601,
              kServerNotInitialized = -32002, kRequestFailed = -32803;

std::string reply(const json& id, json result) { return json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}.dump(); }

std::string error_reply(const json& id, int code, const std::string& message) {
  return json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}}.dump();
}

std::string notification_message(const std::string& method, json params) {
  return json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}}.dump();
}

// A line of a file as a location.
json line_location(const std::string& uri, int32_t line) {
  const int l = line > 0 ? line - 1 : 0;
  return {{"uri", uri},
          {"range", {{"start", {{"line", l}, {"character", 0}}}, {"end", {{"line", l + 1}, {"character", 0}}}}}};
}

// The lines of the files of a compile as the compiler read them
// (Shift_JIS), read again through the same files where a finding needs its
// word placed and the compile could not place it.
class LineTexts {
 public:
  explicit LineTexts(FileOpener& files) : files_(files) {}

  std::string line(const std::string& path, int32_t number) {
    auto it = texts_.find(path);
    if (it == texts_.end()) {
      Text text;
      OpenedFile opened = files_.open(path, nullptr);
      if (opened.bytes) {
        KeptBytes kept(*opened.bytes);
        text.bytes = kept.bytes();
        text.utf8 = charset_of_bytes(text.bytes) == InputCharset::utf8;
      }
      for (size_t at = 0; at <= text.bytes.size(); at = text.bytes.find('\n', at) + 1) {
        text.starts.push_back(at);
        if (text.bytes.find('\n', at) == std::string::npos) break;
      }
      it = texts_.emplace(path, std::move(text)).first;
    }
    const Text& t = it->second;
    if (number < 1 || static_cast<size_t>(number) > t.starts.size()) return {};
    const size_t begin = t.starts[static_cast<size_t>(number - 1)];
    std::string_view line = std::string_view(t.bytes).substr(begin);
    line = line.substr(0, std::min(line.find('\n'), line.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!t.utf8) return std::string(line);
    std::string sjis;
    to_sjis_.convert(line, sjis);
    return sjis;
  }

 private:
  struct Text {
    std::string bytes;
    bool utf8 = false;
    std::vector<size_t> starts;
  };
  FileOpener& files_;
  std::map<std::string, Text> texts_;
  Utf8ToSjis to_sjis_;
};

// The name a definition warning names, in its line: behind the line's first
// '>' (a label) or ',' (a #def or #string line).
std::optional<std::pair<size_t, size_t>> name_in_line(std::string_view line, std::string_view name) {
  const size_t mark = line.find_first_of(">,");
  const size_t at = line.find(name, mark == std::string_view::npos ? 0 : mark + 1);
  if (at == std::string_view::npos || name.empty()) return std::nullopt;
  return std::pair{at, at + name.size()};
}

// A warning that needs the whole configuration: a hint in the editor.
bool is_unused_name(const Finding& f) {
  return f.severity == Severity::warning &&
         std::find(std::begin(kUnusedNameWarnings), std::end(kUnusedNameWarnings), f.warning) !=
             std::end(kUnusedNameWarnings);
}

// The #include lines that lead to a file, as related information.
json included_from(std::span<const SourceSite> includes, Lang lang,
                   const std::function<std::string(std::string_view)>& uri_of) {
  json related = json::array();
  for (const SourceSite& site : includes)
    related.push_back({{"location", line_location(uri_of(as_opened(site.name, site.path)), site.line)},
                       {"message", utf8_of(sjis(Text::kNoteIncluded, lang))}});
  return related;
}

// A line in Shift_JIS: each character Shift_JIS lacks as a '?', and its
// place (a byte of the Shift_JIS line) in `lacking`.
std::string sjis_line(std::string_view utf8, Utf8ToSjis& to_sjis, std::vector<size_t>& lacking) {
  std::string out, part;
  while (!to_sjis.convert(utf8, part)) {
    out += part;
    lacking.push_back(out.size());
    out += '?';
    // Behind what did convert, the character that did not: its UTF-8
    // bytes, by its lead byte.
    const size_t at = std::min(utf8_of(part).size(), utf8.size());
    const auto lead = at < utf8.size() ? static_cast<unsigned char>(utf8[at]) : 0;
    const size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    utf8.remove_prefix(std::min(utf8.size(), at + size));
  }
  return out + part;
}

// Collects the findings of a compile as the protocol's diagnostics, by the
// file they are in (the path as opened), each with its suggestion where a
// misspelt name has a near one.
class Collector : public CompileSink {
 public:
  Collector(Lang lang, LineTexts& lines, bool utf8) : lang_(lang), lines_(lines), utf8_(utf8) {}
  std::map<std::string, json> by_file;

  void emit(const Finding& f, const SourcePosition& at) override {
    if (at.name.empty()) return;
    const bool error = f.severity == Severity::error;
    std::string message = utf8_of(error ? error_message(f.error, lang_) : warning_message(f.warning, lang_));
    if (!f.word.empty()) message += " '" + utf8_of(f.word) + "'";
    const int line = at.line > 0 ? at.line - 1 : 0;
    json range = {{"start", {{"line", line}, {"character", 0}}}, {"end", {{"line", line + 1}, {"character", 0}}}};
    if (at.words && !f.word.empty()) {
      if (const std::optional<WordSpan> span = at.words->locate(f.word, at)) {
        range["start"]["character"] = client_column(span->line, span->begin, utf8_);
        range["end"] = {{"line", line}, {"character", client_column(span->line, span->end, utf8_)}};
      }
    } else if (is_unused_name(f)) {
      // Reported after the passes, at its definition: placed in its line.
      const std::string text = lines_.line(std::string(as_opened(at.name, at.path)), at.line);
      if (const auto span = name_in_line(text, f.word)) {
        range["start"]["character"] = client_column(text, span->first, utf8_);
        range["end"] = {{"line", line}, {"character", client_column(text, span->second, utf8_)}};
      }
    }
    // The names never named are hints: ZEL may reach what the
    // configuration does not name.
    constexpr int kError = 1, kWarning = 2, kHint = 4;
    json d = {{"range", range},
              {"severity", error || f.as_error ? kError : is_unused_name(f) ? kHint : kWarning},
              {"code", error ? "E" + std::to_string(static_cast<int>(f.error)) : std::string(warning_id(f.warning))},
              {"source", "zelcust"},
              {"message", message}};
    if (!f.suggestion.empty()) d["data"] = {{"suggestion", utf8_of(f.suggestion)}};
    // The #include lines that lead to the file, and the call of a body.
    json related = included_from(at.includes, lang_, [this](std::string_view file) { return uri_of(file); });
    if (at.call)
      related.push_back({{"location", line_location(uri_of(as_opened(at.call->name, at.call->path)), at.call->line)},
                         {"message", format(utf8_of(sjis(Text::kNoteReplayed, lang_)), {utf8_of(at.body)})}});
    if (!related.empty()) d["relatedInformation"] = std::move(related);
    by_file[std::string(as_opened(at.name, at.path))].push_back(std::move(d));
  }

 private:
  // The URI of a file, made once for all its findings.
  const std::string& uri_of(std::string_view file) {
    auto it = uris_.find(file);
    if (it == uris_.end()) it = uris_.emplace(std::string(file), uri_of_file(file)).first;
    return it->second;
  }

  Lang lang_;
  std::map<std::string, std::string, std::less<>> uris_;
  LineTexts& lines_;
  bool utf8_;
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
    if (path_of_uri(uri) == path) return text.text;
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
  if (!main_setting_.empty()) return fs::absolute(main_setting_).lexically_normal().string();
  const fs::path file = fs::path(path).lexically_normal();
  for (fs::path dir = file.parent_path();; dir = dir.parent_path()) {
    const std::string main = (dir / "zel.cfg").string();
    if (main != file.string())
      if (const std::optional<std::string> text = text_of(main)) {
        // Its #include lines as the reader takes them, each name as DOS
        // finds it.
        const std::string name = file.lexically_relative(dir).string();
        for (const NameUse& use : zel::outline_of({OutlineFile{main, *text}}).names)
          if (use.kind == NameKind::include && same_name_ignoring_case(with_slashes(use.name), name)) return main;
      }
    if (dir == dir.parent_path() || dir.empty()) return path;
  }
}

std::optional<std::string> Server::bytes_of(const std::string& path, const Buffer& buffer, json& faults) {
  // A buffer that holds what the disk holds is the disk's bytes. An edited
  // file that is Shift_JIS on the disk stays Shift_JIS; one that is UTF-8
  // there, or is on no disk, is compiled as the UTF-8 it is.
  OpenedFile opened = disk_.open(path, nullptr);
  if (!opened.bytes) return buffer.text;
  KeptBytes kept(*opened.bytes);
  const bool utf8 = charset_of_bytes(kept.bytes()) == InputCharset::utf8;
  if (utf8 ? kept.bytes() == buffer.text : utf8_of(kept.bytes()) == buffer.text) return std::nullopt;
  if (utf8) return buffer.text;
  Utf8ToSjis to_sjis;
  std::string sjis;
  const std::string_view text = buffer.text;
  int32_t number = 0;
  for (size_t at = 0; at <= text.size(); ++number) {
    const size_t lf = std::min(text.find('\n', at), text.size());
    std::vector<size_t> lacking;
    const std::string line = sjis_line(text.substr(at, lf - at), to_sjis, lacking);
    for (const size_t byte : lacking) {
      const size_t column = client_column(line, byte, utf8_positions_);
      faults.push_back({{"range", {{"start", {{"line", number}, {"character", column}}},
                                   {"end", {{"line", number}, {"character", column + 1}}}}},
                        {"severity", 1},
                        {"code", "E40"},
                        {"source", "zelcust"},
                        {"message", utf8_of(error_message(Error::unconvertible_line, lang_))}});
    }
    sjis += line;
    if (lf < text.size()) sjis += '\n';
    at = lf + 1;
  }
  return sjis;
}

void Server::lay_buffers_over(OverlayFiles& files, std::map<std::string, json>* faults) {
  json ignored = json::array();
  for (const auto& [uri, buffer] : buffers_)
    if (const std::string p = path_of_uri(uri); !p.empty()) {
      json& f = faults ? ((*faults)[p] = json::array()) : ignored;
      if (std::optional<std::string> bytes = bytes_of(p, buffer, f)) files.add(p, std::move(*bytes));
    }
}

// The files of a configuration as its compile reads them, for as long as
// this lives: every open buffer over the disk, relative names looked up
// from the configuration's folder, then in the client's include folders.
class Server::Files {
 public:
  Files(Server& server, const std::string& main, std::map<std::string, json>* faults)
      : disk_(server.disk_), overlay(&server.disk_) {
    disk_.work_in(server.folder_of(main));
    disk_.include_from(server.include_dirs_);
    server.lay_buffers_over(overlay, faults);
  }
  ~Files() { disk_.work_in({}); }
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

 private:
  FileOpener& disk_;

 public:
  OverlayFiles overlay;
};

std::string Server::folder_of(const std::string& main) const {
  // #include names are looked up from the main file's folder, or the
  // client's.
  return folder_setting_.empty() ? std::filesystem::path(main).parent_path().string() : folder_setting_;
}

Server::Snapshot& Server::snapshot_of(const std::string& main) {
  if (const auto it = snapshots_.find(main); it != snapshots_.end()) return it->second;
  std::map<std::string, json> faults;
  Files files(*this, main, &faults);
  Snapshot& snapshot = snapshots_[main];
  LineTexts lines(files.overlay);
  Collector collector(lang_, lines, utf8_positions_);
  CompileInput how;
  how.file = main;
  how.files = &files.overlay;
  how.charset = InputCharset::automatic;
  how.suggest = true;
  for (Warning w : kUnusedNameWarnings) how.warnings.off.reset(static_cast<size_t>(w));
  const CompileResult result = compile(how, collector);
  snapshot.diagnostics = std::move(collector.by_file);
  if (result.fault && result.fault->of_input) add_fault(*result.fault, main, snapshot.diagnostics);
  for (auto& [path, list] : faults)
    for (json& fault : list) snapshot.diagnostics[path].push_back(std::move(fault));
  return snapshot;
}

const Outline& Server::outline_of(const std::string& main) {
  Snapshot& snapshot = snapshot_of(main);
  if (!snapshot.outline) {
    Files files(*this, main, nullptr);
    snapshot.outline = outline_of_configuration(main, files.overlay, InputCharset::automatic);
  }
  return *snapshot.outline;
}

// A file that cannot be opened or read ends the compile: an error at the
// #include line that names it, or at the configuration's first line.
void Server::add_fault(const Fault& fault, const std::string& main, std::map<std::string, json>& diagnostics) const {
  const std::string file = fault.where ? std::string(as_opened(fault.where->name, fault.where->path)) : main;
  json d = line_location(uri_of_file(file), fault.where ? fault.where->line : 1);
  std::string message = fault.text ? format(utf8_of(sjis(*fault.text, lang_)), {utf8_of(fault.word)}) : fault.word;
  while (!message.empty() && message.back() == '\n') message.pop_back();
  if (!fault.reason.empty()) message += ": " + fault.reason;
  json related = included_from(fault.includes, lang_, [](std::string_view f) { return uri_of_file(f); });
  json diagnostic = {{"range", d["range"]},
                     {"severity", 1},
                     {"code", fault.text ? text_name(*fault.text) : "input_failed"},
                     {"source", "zelcust"},
                     {"message", message}};
  if (!related.empty()) diagnostic["relatedInformation"] = std::move(related);
  diagnostics[file].push_back(std::move(diagnostic));
}

std::vector<std::string> Server::diagnostics_of(const std::string& uri) {
  const std::string path = path_of_uri(uri);
  if (path.empty()) return {};
  const std::string main = main_of(path);
  // Published once: every change makes a new snapshot.
  std::map<std::string, json> by_file = std::move(snapshot_of(main).diagnostics);
  // Every file of the configuration that is open, and each one with
  // findings; an empty list takes old ones away.
  by_file.try_emplace(path, json::array());
  for (const auto& [open, text] : buffers_)
    if (const std::string p = path_of_uri(open); !p.empty() && !by_file.contains(p) && (p == main || main_of(p) == main))
      by_file.try_emplace(p, json::array());
  std::vector<std::string> out;
  for (auto& [file, diagnostics] : by_file)
    out.push_back(notification_message("textDocument/publishDiagnostics",
                               {{"uri", uri_of_file(file)}, {"diagnostics", std::move(diagnostics)}}));
  return out;
}

void Server::configure(const json& settings) {
  if (!settings.is_object()) return;
  const json& s = settings.contains("zelcust") ? settings["zelcust"] : settings;
  if (!s.is_object()) return;
  main_setting_ = s.value("mainFile", std::string());
  folder_setting_ = s.value("includeFolder", std::string());
  include_dirs_.clear();
  if (s.contains("includeDirs") && s["includeDirs"].is_array())
    for (const json& d : s["includeDirs"])
      if (d.is_string()) include_dirs_.push_back(d);
  snapshots_.clear();
}

std::vector<std::string> Server::handle(const std::string& body) {
  json message = json::parse(body, nullptr, false);
  if (message.is_discarded() || !message.is_object()) return {error_reply(nullptr, kParseError, "not a JSON object")};
  const json id = message.contains("id") ? message["id"] : json();
  const bool is_request = message.contains("id");
  if (!message.contains("method") || !message["method"].is_string()) {
    if (is_request) return {error_reply(id, kInvalidRequest, "no method")};
    return {};
  }
  const std::string method = message["method"];
  const json params = message.value("params", json::object());
  if (method == "exit") {
    exited_ = true;
    return {};
  }
  if (shut_down_) return is_request ? std::vector<std::string>{error_reply(id, kInvalidRequest, "the server is shut down")}
                                    : std::vector<std::string>{};
  if (!initialized_ && method != "initialize")
    return is_request ? std::vector<std::string>{error_reply(id, kServerNotInitialized, "not initialized")}
                      : std::vector<std::string>{};
  try {
    return is_request ? request(method, id, params) : notification(method, params);
  } catch (const json::exception& e) {
    if (is_request) return {error_reply(id, kInvalidRequest, e.what())};
    return {};
  }
}

json Server::capabilities() const {
  return {{"positionEncoding", utf8_positions_ ? "utf-8" : "utf-16"},
          {"textDocumentSync", {{"openClose", true}, {"change", 1}, {"save", true}}},
          {"hoverProvider", true},
          {"completionProvider", {{"triggerCharacters", json::array({"*", "#", "%", "'", "[", ",", ">"})}}},
          {"definitionProvider", true},
          {"referencesProvider", true},
          {"renameProvider", true},
          {"documentSymbolProvider", true},
          {"documentLinkProvider", json::object()},
          {"foldingRangeProvider", true},
          {"codeActionProvider", {{"codeActionKinds", json::array({"quickfix"})}}}};
}

std::vector<std::string> Server::request(const std::string& method, const json& id, const json& params) {
  if (method == "initialize") {
    if (initialized_) return {error_reply(id, kInvalidRequest, "initialized already")};
    initialized_ = true;
    // The client's language, as --lang takes it: Japanese for ja, else
    // English; and UTF-8 positions where the client offers them.
    lang_ = params.value("locale", std::string()).starts_with("ja") ? Lang::ja : Lang::en;
    const json encodings = params.value("capabilities", json::object()).value("general", json::object())
                               .value("positionEncodings", json::array());
    utf8_positions_ = std::find(encodings.begin(), encodings.end(), "utf-8") != encodings.end();
    configure(params.value("initializationOptions", json::object()));
    return {reply(id, {{"capabilities", capabilities()},
                       {"serverInfo", {{"name", "zelcust-lsp"}, {"version", ZEL_VERSION}}}})};
  }
  if (method == "shutdown") {
    shut_down_ = true;
    return {reply(id, nullptr)};
  }
  const std::string uri = params.contains("textDocument") ? params.at("textDocument").at("uri").get<std::string>() : "";
  const std::string path = path_of_uri(uri);
  static const std::set<std::string> kDocumentRequests = {
      "textDocument/hover",          "textDocument/completion",     "textDocument/definition",
      "textDocument/references",     "textDocument/rename",         "textDocument/documentSymbol",
      "textDocument/documentLink",   "textDocument/foldingRange",   "textDocument/codeAction",
      "textDocument/prepareRename"};
  if (!kDocumentRequests.contains(method)) return {error_reply(id, kMethodNotFound, "no method " + method)};
  if (path.empty()) return {reply(id, nullptr)};
  const std::string main = main_of(path);
  const Outline& outline = outline_of(main);
  Files files(*this, main, nullptr);
  const Features features(outline, utf8_positions_, files.overlay, lang_);
  const int file = outline.file_index(path);
  if (method == "textDocument/documentSymbol") return {reply(id, file < 0 ? json::array() : features.document_symbols(file))};
  if (method == "textDocument/documentLink") return {reply(id, file < 0 ? json::array() : features.document_links(file))};
  if (method == "textDocument/foldingRange") return {reply(id, file < 0 ? json::array() : features.folding_ranges(file))};
  if (method == "textDocument/codeAction")
    return {reply(id, features.code_actions(uri, params.value("context", json::object()).value("diagnostics", json::array())))};
  const std::optional<Place> at = features.place_of(path, params.value("position", json::object()));
  if (!at) return {reply(id, nullptr)};
  if (method == "textDocument/hover") return {reply(id, features.hover(*at))};
  if (method == "textDocument/completion") return {reply(id, features.completion(*at, files_beside(main)))};
  if (method == "textDocument/definition") return {reply(id, features.definition(*at))};
  if (method == "textDocument/references")
    return {reply(id, features.references(*at, params.value("context", json::object()).value("includeDeclaration", true)))};
  if (method == "textDocument/prepareRename") return {reply(id, features.rename_range(*at))};
  std::string refusal;
  json edit = features.rename(*at, params.at("newName").get<std::string>(), refusal);
  if (edit.is_null()) return {error_reply(id, kRequestFailed, refusal)};
  return {reply(id, std::move(edit))};
}

std::vector<std::string> Server::notification(const std::string& method, const json& params) {
  if (method == "workspace/didChangeConfiguration") {
    configure(params.value("settings", json::object()));
    return {};
  }
  if (!method.starts_with("textDocument/did")) return {};  // a notification the server does not take
  const std::string uri = params.at("textDocument").at("uri");
  if (method == "textDocument/didOpen") {
    buffers_[uri] = {params.at("textDocument").at("text")};
  } else if (method == "textDocument/didChange") {
    const json& changes = params.at("contentChanges");
    if (!changes.empty()) buffers_[uri] = {changes.back().at("text")};
  } else if (method == "textDocument/didSave") {
    // The disk has changed: compiled again.
  } else if (method == "textDocument/didClose") {
    buffers_.erase(uri);
    snapshots_.clear();
    return {notification_message("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}})};
  } else {
    return {};
  }
  snapshots_.clear();
  return diagnostics_of(uri);
}

// The files an #include in the main file's folder may name.
std::vector<std::string> Server::files_beside(const std::string& main) const {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder_of(main), error))
    if (entry.is_regular_file(error) && entry.path().string() != main) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace zel::lsp

// SPDX-License-Identifier: MIT
#include "lsp/server.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include <nlohmann/json.hpp>

#include "lsp/framing.h"
#include "platform/disk_files.h"
#include "test_support.h"

namespace zel::lsp {
namespace {

using nlohmann::json;

std::string request(int id, const std::string& method, json params = json::object()) {
  return json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}.dump();
}
std::string note(const std::string& method, json params = json::object()) {
  return json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}.dump();
}
json only(const std::vector<std::string>& out) {
  EXPECT_EQ(out.size(), 1u);
  return out.empty() ? json() : json::parse(out[0]);
}

TEST(LanguageServer, FollowsTheLifecycle) {
  MemoryFiles none;
  Server server(none);
  EXPECT_EQ(only(server.handle(request(1, "textDocument/hover")))["error"]["code"], -32002);  // before initialize
  const json init = only(server.handle(request(2, "initialize", {{"capabilities", json::object()}})));
  EXPECT_EQ(init["result"]["capabilities"]["textDocumentSync"]["change"], 1);
  EXPECT_EQ(init["result"]["serverInfo"]["name"], "zelcust-lsp");
  EXPECT_TRUE(server.handle(note("initialized")).empty());
  EXPECT_EQ(only(server.handle(request(3, "no/such/method")))["error"]["code"], -32601);
  EXPECT_TRUE(server.handle(note("no/such/notification")).empty());
  EXPECT_EQ(only(server.handle("{not json"))["error"]["code"], -32700);
  EXPECT_EQ(only(server.handle(request(4, "textDocument/didOpen", {{"textDocument", 5}})))["error"]["code"], -32600);
  EXPECT_TRUE(only(server.handle(request(5, "shutdown")))["result"].is_null());
  EXPECT_EQ(only(server.handle(request(6, "initialize")))["error"]["code"], -32600);  // after shutdown
  EXPECT_FALSE(server.exited());
  EXPECT_TRUE(server.handle(note("exit")).empty());
  EXPECT_TRUE(server.exited());
  EXPECT_EQ(server.exit_status(), 0);
  Server abrupt(none);
  abrupt.handle(note("exit"));
  EXPECT_EQ(abrupt.exit_status(), 1);  // exit without shutdown
}

TEST(LanguageServer, PublishesTheDiagnosticsOfABufferAsItChanges) {
  test::TempDir dir;
  MemoryFiles disk;  // nothing beside the buffer
  Server server(disk);
  server.handle(request(1, "initialize"));
  const std::string uri = uri_of_path(dir.file("zel.cfg"));
  // Unsaved text in UTF-8: the word at fault behind two double-byte
  // characters, in UTF-16 code units.
  const std::vector<std::string> opened = server.handle(
      note("textDocument/didOpen", {{"textDocument", {{"uri", uri}, {"languageId", "zelcust"}, {"version", 1},
                                                      {"text", "*TREEDIR\nC=\"表示\":*FOO\n"}}}}));
  ASSERT_EQ(opened.size(), 1u);
  const json published = json::parse(opened[0]);
  EXPECT_EQ(published["method"], "textDocument/publishDiagnostics");
  EXPECT_EQ(published["params"]["uri"], uri);
  const json& d = published["params"]["diagnostics"];
  ASSERT_GE(d.size(), 1u);
  EXPECT_EQ(d[0]["code"], "E4");
  EXPECT_EQ(d[0]["severity"], 1);
  EXPECT_EQ(d[0]["message"], "unknown section '*FOO'");
  EXPECT_EQ(d[0]["range"], json::parse(R"({"start":{"line":1,"character":7},"end":{"line":1,"character":11}})"));
  // Mended in the buffer: no diagnostic is left.
  const json mended = only(server.handle(note(
      "textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", 2}}},
                                 {"contentChanges", json::array({{{"text", "*TREEDIR\nC=x\n"}}})}})));
  EXPECT_TRUE(mended["params"]["diagnostics"].empty()) << mended.dump();
}

TEST(LanguageServer, AFragmentIsCompiledAsPartOfTheConfigurationThatIncludesIt) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.file("sub"));
  test::write_file(dir.file("zel.cfg"), "*MACRO\n#include,sub\\KEYS.cfg\n*TREEDIR\nC=x\n");
  test::write_file(dir.file("sub/keys.cfg"), ">a=[f1]\nbeep\n");
  DiskFiles disk;
  Server server(disk);
  server.handle(request(1, "initialize"));
  // Unsaved: a key that does not exist, in the section its includer opened.
  const std::string fragment = uri_of_path(dir.file("sub/keys.cfg"));
  std::map<std::string, json> published;
  for (const std::string& out : server.handle(note(
           "textDocument/didOpen",
           {{"textDocument", {{"uri", fragment}, {"languageId", "zelcust"}, {"version", 1}, {"text", ">b=[nokey]\nbeep\n"}}}})))
    published[json::parse(out)["params"]["uri"]] = json::parse(out)["params"]["diagnostics"];
  ASSERT_TRUE(published.contains(fragment)) << json(published).dump();
  ASSERT_EQ(published[fragment].size(), 1u) << published[fragment].dump();
  EXPECT_EQ(published[fragment][0]["code"], "E2");
  EXPECT_EQ(published[fragment][0]["range"]["start"], json::parse(R"({"line":0,"character":4})"));
  // The line that includes it, as related information.
  const std::string main_uri = uri_of_path(dir.file("zel.cfg"));
  ASSERT_EQ(published[fragment][0]["relatedInformation"].size(), 1u);
  EXPECT_EQ(published[fragment][0]["relatedInformation"][0]["location"]["uri"], main_uri);
  EXPECT_EQ(published[fragment][0]["relatedInformation"][0]["location"]["range"]["start"]["line"], 1);
  // The main file edited unsaved so that it no longer includes the
  // fragment: the fragment is a configuration of its own, whose lines are
  // in no section but the first.
  const std::string main = uri_of_path(dir.file("zel.cfg"));
  server.handle(note("textDocument/didOpen", {{"textDocument", {{"uri", main}, {"languageId", "zelcust"}, {"version", 1},
                                                                {"text", "*TREEDIR\nC=x\n"}}}}));
  published.clear();
  for (const std::string& out : server.handle(note("textDocument/didSave", {{"textDocument", {{"uri", fragment}}}})))
    published[json::parse(out)["params"]["uri"]] = json::parse(out)["params"]["diagnostics"];
  ASSERT_FALSE(published[fragment].empty()) << json(published).dump();
  EXPECT_EQ(published[fragment][0]["code"], "E5");
}

TEST(LanguageServer, SpeaksTheClientsLanguage) {
  test::TempDir dir;
  MemoryFiles disk;
  Server server(disk);
  server.handle(request(1, "initialize", {{"locale", "ja-JP"}}));
  const json published = only(server.handle(note(
      "textDocument/didOpen", {{"textDocument", {{"uri", uri_of_path(dir.file("zel.cfg"))}, {"languageId", "zelcust"},
                                                 {"version", 1}, {"text", "*FOO\n"}}}})));
  EXPECT_EQ(published["params"]["diagnostics"][0]["message"], "項目が異常です。 '*FOO'");
}

TEST(LanguageServer, FramesAndReadsMessages) {
  EXPECT_EQ(framed("{}"), "Content-Length: 2\r\n\r\n{}");
  test::TempDir dir;
  test::write_file(dir.file("in"), "X-Other: 1\r\n\r\n" + framed("{\"a\":1}") + "\r\n" + framed("[]"));
  std::FILE* in = std::fopen(dir.file("in").c_str(), "rb");
  ASSERT_TRUE(in);
  MessageReader reader(in);
  EXPECT_EQ(reader.next(), "{\"a\":1}");  // behind a block without a length
  EXPECT_EQ(reader.next(), "[]");
  EXPECT_EQ(reader.next(), std::nullopt);
  EXPECT_EQ(reader.malformed(), 1);
  std::fclose(in);
}

TEST(LanguageServer, ASessionThroughTheProgram) {
  test::TempDir dir;
  const std::string uri = uri_of_path(dir.file("zel.cfg"));
  std::string session;
  for (const std::string& m :
       {request(1, "initialize"), note("initialized"),
        note("textDocument/didOpen", {{"textDocument", {{"uri", uri}, {"languageId", "zelcust"}, {"version", 1},
                                                        {"text", "*MACRO\n>a=[nokey]\nbeep\n"}}}}),
        request(2, "shutdown"), note("exit")})
    session += framed(m);
  test::write_file(dir.file("session"), session);
  const test::BinaryRun r = test::run_shell(dir, "'" ZELCUST_LSP_BINARY "' < session");
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.errors, "");
  EXPECT_NE(r.output.find("\"serverInfo\""), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("unknown key name 'nokey'"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("{\"id\":2,\"jsonrpc\":\"2.0\",\"result\":null}"), std::string::npos) << r.output;
  // Without shutdown, exit ends with status 1.
  test::write_file(dir.file("abrupt"), framed(request(1, "initialize")) + framed(note("exit")));
  EXPECT_EQ(test::run_shell(dir, "'" ZELCUST_LSP_BINARY "' < abrupt > /dev/null").status, 1);
}

}  // namespace
}  // namespace zel::lsp

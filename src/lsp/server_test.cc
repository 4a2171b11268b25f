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

// Drives the server in two ways: message by message through handle() in the same process, and as
// the built program fed a file of framed messages on its standard input. Small helpers build
// requests and notifications as JSON text and parse what comes back, so the checks read the
// replies by field. A session starts with initialize, then opens a buffer, and only then asks
// about it or changes it. Positions count lines and characters from 0, and the expected values
// depend on the exact text of each sample configuration, so an edit to a sample moves them.
std::string request(int id, const std::string& method, json params = json::object()) {
  return json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}.dump();
}
// A message without an id gets no reply of its own, so whatever handle() returns for it is
// notifications the server chose to send, usually diagnostics.
std::string note(const std::string& method, json params = json::object()) {
  return json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}.dump();
}
// A count other than one fails the test but does not stop it. An empty list gives a null value
// instead of reading past the end of the vector.
json only(const std::vector<std::string>& out) {
  EXPECT_EQ(out.size(), 1u);
  return out.empty() ? json() : json::parse(out[0]);
}

// One server is taken through the states in order, since each check depends on what was sent
// before: uninitialized, running, shut down, exited.
TEST(LanguageServer, FollowsTheLifecycle) {
  MemoryFiles none;
  Server server(none);
  EXPECT_EQ(only(server.handle(request(1, "textDocument/hover")))["error"]["code"], -32002);  // before initialize
  const json init = only(server.handle(request(2, "initialize", {{"capabilities", json::object()}})));
  EXPECT_EQ(init["result"]["capabilities"]["textDocumentSync"]["change"], 1);
  EXPECT_EQ(init["result"]["serverInfo"]["name"], "zelcust-lsp");
  EXPECT_TRUE(server.handle(note("initialized")).empty());
  // An unknown request must be answered, as its sender waits for the id; the unknown notification
  // after it is dropped without a word.
  EXPECT_EQ(only(server.handle(request(3, "no/such/method")))["error"]["code"], -32601);
  EXPECT_TRUE(server.handle(note("no/such/notification")).empty());
  EXPECT_EQ(only(server.handle("{not json"))["error"]["code"], -32700);
  // The textDocument here is a number where an object is expected. Bad parameters have to end in
  // an error reply, not in an exception out of handle().
  EXPECT_EQ(only(server.handle(request(4, "textDocument/didOpen", {{"textDocument", 5}})))["error"]["code"], -32600);
  EXPECT_TRUE(only(server.handle(request(5, "shutdown")))["result"].is_null());
  EXPECT_EQ(only(server.handle(request(6, "initialize")))["error"]["code"], -32600);  // after shutdown
  // Shutdown alone leaves the server running, so that it can still answer; only the exit
  // notification sets the flag.
  EXPECT_FALSE(server.exited());
  EXPECT_TRUE(server.handle(note("exit")).empty());
  EXPECT_TRUE(server.exited());
  EXPECT_EQ(server.exit_status(), 0);
  // A second server is needed because the shutdown flag of the first one stays set. Both can share
  // the empty disk, which neither changes.
  Server abrupt(none);
  abrupt.handle(note("exit"));
  EXPECT_EQ(abrupt.exit_status(), 1);  // exit without shutdown
}

// The temporary folder only supplies an absolute path for the URI. No file is written there, so
// the text compiled can only come from the buffer.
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
  // Stops the test here on a wrong count, because the next line reads the first element.
  ASSERT_EQ(opened.size(), 1u);
  const json published = json::parse(opened[0]);
  EXPECT_EQ(published["method"], "textDocument/publishDiagnostics");
  EXPECT_EQ(published["params"]["uri"], uri);
  const json& d = published["params"]["diagnostics"];
  ASSERT_GE(d.size(), 1u);
  EXPECT_EQ(d[0]["code"], "E4");
  EXPECT_EQ(d[0]["severity"], 1);
  EXPECT_EQ(d[0]["message"], "unknown section '*FOO'");
  // In C="表示":*FOO the two wide characters take columns 3 and 4, the closing quote 5 and the colon
  // 6, so *FOO covers 7 up to but not including 11. Counted in UTF-8 bytes it would start at 11.
  EXPECT_EQ(d[0]["range"], json::parse(R"({"start":{"line":1,"character":7},"end":{"line":1,"character":11}})"));
  // Mended in the buffer: no diagnostic is left.
  const json mended = only(server.handle(note(
      "textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", 2}}},
                                 {"contentChanges", json::array({{{"text", "*TREEDIR\nC=x\n"}}})}})));
  // The empty list has to be sent, not left out: a client keeps showing the last list it received
  // for a URI until another replaces it.
  EXPECT_TRUE(mended["params"]["diagnostics"].empty()) << mended.dump();
}

// Runs against real files, because the server must find the including configuration on the disk
// when only the fragment is open.
TEST(LanguageServer, AFragmentIsCompiledAsPartOfTheConfigurationThatIncludesIt) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.file("sub"));
  // The #include spells the name with a backslash and capitals while the file is written as
  // sub/keys.cfg. The lookup has to match the two, and the diagnostics must still go out under the
  // URI the client opened.
  test::write_file(dir.file("zel.cfg"), "*MACRO\n#include,sub\\KEYS.cfg\n*TREEDIR\nC=x\n");
  test::write_file(dir.file("sub/keys.cfg"), ">a=[f1]\nbeep\n");
  DiskFiles disk;
  Server server(disk);
  server.handle(request(1, "initialize"));
  // Unsaved: a key that does not exist, in the section its includer opened.
  const std::string fragment = uri_of_path(dir.file("sub/keys.cfg"));
  // One message can publish lists for several files, so they are gathered by URI instead of by
  // place in the output.
  std::map<std::string, json> published;
  for (const std::string& out : server.handle(note(
           "textDocument/didOpen",
           {{"textDocument", {{"uri", fragment}, {"languageId", "zelcust"}, {"version", 1}, {"text", ">b=[nokey]\nbeep\n"}}}})))
    published[json::parse(out)["params"]["uri"]] = json::parse(out)["params"]["diagnostics"];
  // Checked first because operator[] on the map would otherwise create an empty entry for a
  // missing URI.
  ASSERT_TRUE(published.contains(fragment)) << json(published).dump();
  ASSERT_EQ(published[fragment].size(), 2u) << published[fragment].dump();
  EXPECT_EQ(published[fragment][0]["code"], "E2");
  EXPECT_EQ(published[fragment][1]["code"], "W-unused-label");  // the label its key would have bound
  // In >b=[nokey] the name follows four characters, so it starts at column 4, inside the bracket.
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
  // The disk's zel.cfg still has its #include. Only the open buffer lacks it, so this shows that
  // the buffer wins when the server looks for the fragment's main file.
  server.handle(note("textDocument/didOpen", {{"textDocument", {{"uri", main}, {"languageId", "zelcust"}, {"version", 1},
                                                                {"text", "*TREEDIR\nC=x\n"}}}}));
  // Cleared so that the lists from the first compile cannot satisfy the checks below.
  published.clear();
  // The save carries no text. It makes the server compile again, with the fragment's buffer still
  // holding the unknown key.
  for (const std::string& out : server.handle(note("textDocument/didSave", {{"textDocument", {{"uri", fragment}}}})))
    published[json::parse(out)["params"]["uri"]] = json::parse(out)["params"]["diagnostics"];
  ASSERT_FALSE(published[fragment].empty()) << json(published).dump();
  EXPECT_EQ(published[fragment][0]["code"], "E5");
}

// The locale carries a region, ja-JP, and must still select Japanese. Diagnostics, hover texts and
// error replies are each checked, since all three have to follow the choice made at initialize.
TEST(LanguageServer, SpeaksTheClientsLanguage) {
  test::TempDir dir;
  MemoryFiles disk;
  Server server(disk);
  server.handle(request(1, "initialize", {{"locale", "ja-JP"}}));
  const json published = only(server.handle(note(
      "textDocument/didOpen", {{"textDocument", {{"uri", uri_of_path(dir.file("zel.cfg"))}, {"languageId", "zelcust"},
                                                 {"version", 1}, {"text", "*FOO\n"}}}})));
  EXPECT_EQ(published["params"]["diagnostics"][0]["message"], "項目が異常です。 '*FOO'");
  // Hover too.
  const std::string uri = uri_of_path(dir.file("zel.cfg"));
  server.handle(note("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", 2}}},
                                                {"contentChanges", json::array({{{"text", "*MACRO\n    jump,x\n"}}})}}));
  // Character 5 is the u of jump, after four spaces, so a position inside a word finds the whole
  // word.
  const json hover = only(server.handle(request(
      2, "textDocument/hover", {{"textDocument", {{"uri", uri}}}, {"position", {{"line", 1}, {"character", 5}}}})));
  EXPECT_EQ(hover["result"]["contents"]["value"],
            "**jump**: マクロコマンド、コード 24\n\n引数: 最後の欄がマクロラベルで、ラベルの番号の10進数になります");
  // Twenty-one bytes is one more than the limit. Character 9 is the x after the comma, a label
  // that this text names but does not define; the length is still what the reply complains about.
  const json refused = only(server.handle(request(3, "textDocument/rename",
                                                  {{"textDocument", {{"uri", uri}}},
                                                   {"position", {{"line", 1}, {"character", 9}}},
                                                   {"newName", std::string(21, 'y')}})));
  EXPECT_EQ(refused["error"]["message"], "名前は1から20バイトです");
}

TEST(LanguageServer, FramesAndReadsMessages) {
  // The length counts the bytes of the body alone, here 2, and not the header or the blank line.
  EXPECT_EQ(framed("{}"), "Content-Length: 2\r\n\r\n{}");
  test::TempDir dir;
  // The input holds a header block without a length, then a message, then a stray line end, then
  // another message. The reader has to get past both oddities and keep its place.
  test::write_file(dir.file("in"), "X-Other: 1\r\n\r\n" + framed("{\"a\":1}") + "\r\n" + framed("[]"));
  // Opened as binary because the lengths count raw bytes and the header ends in CR LF, which a
  // text mode may translate.
  std::FILE* in = std::fopen(dir.file("in").c_str(), "rb");
  ASSERT_TRUE(in);
  MessageReader reader(in);
  EXPECT_EQ(reader.next(), "{\"a\":1}");  // behind a block without a length
  EXPECT_EQ(reader.next(), "[]");
  // The end of the input gives no value, which is how a caller's loop knows to stop.
  EXPECT_EQ(reader.next(), std::nullopt);
  // Just the block without a length is counted; the stray line end between the two messages is
  // not.
  EXPECT_EQ(reader.malformed(), 1);
  std::fclose(in);
}

// The same server behind its real input and output: this covers the framing and the exit status of
// the process, which calls to handle() do not reach.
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
  // The single quotes keep a path with spaces in one piece for the shell. The whole session is on
  // the input before the program starts, so nothing here waits for a reply.
  const test::BinaryRun r = test::run_shell(dir, "'" ZELCUST_LSP_BINARY "' < session");
  EXPECT_EQ(r.status, 0) << r.errors;
  // Standard output belongs to the protocol, and a normal session must leave the error stream
  // empty too.
  EXPECT_EQ(r.errors, "");
  EXPECT_NE(r.output.find("\"serverInfo\""), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("unknown key name 'nokey'"), std::string::npos) << r.output;
  // The keys are in alphabetical order because the JSON library keeps objects sorted, which makes
  // this exact text stable. A null result must be written out, as a reply without result or error
  // is not valid.
  EXPECT_NE(r.output.find("{\"id\":2,\"jsonrpc\":\"2.0\",\"result\":null}"), std::string::npos) << r.output;
  // Without shutdown, exit ends with status 1.
  test::write_file(dir.file("abrupt"), framed(request(1, "initialize")) + framed(note("exit")));
  EXPECT_EQ(test::run_shell(dir, "'" ZELCUST_LSP_BINARY "' < abrupt > /dev/null").status, 1);
}

}  // namespace
}  // namespace zel::lsp

namespace zel::lsp {
namespace {

// The messages the program writes for a session, by id (notifications by
// their method and uri).
struct Replies {
  // Replies with a numeric id; if an id is used twice in a session, the later reply replaces the
  // earlier one.
  std::map<int, json> by_id;
  // Everything else, in the order written. Besides notifications this takes an error reply whose
  // id is null, so a reader must not assume that a method is present.
  std::vector<json> notes;
  int status = 0;
};

// Frames the messages into one input file, runs the program on it and splits its output again by
// the announced lengths. The bytes in before go first and unframed, so a test can put a broken
// header there.
Replies run_session(test::TempDir& dir, const std::vector<std::string>& messages, const std::string& before = {}) {
  std::string session = before;
  for (const std::string& m : messages) session += framed(m);
  test::write_file(dir.file("session"), session);
  const test::BinaryRun r = test::run_shell(dir, "'" ZELCUST_LSP_BINARY "' < session");
  Replies replies;
  replies.status = r.status;
  for (size_t at = 0; (at = r.output.find("Content-Length: ", at)) != std::string::npos;) {
    // The header name with its colon and space is 16 characters, and stoul stops at the CR behind
    // the digits.
    const size_t length = std::stoul(r.output.substr(at + 16));
    const size_t body = r.output.find("\r\n\r\n", at) + 4;
    const json m = json::parse(r.output.substr(body, length));
    if (m.contains("id") && m["id"].is_number()) replies.by_id[m["id"]] = m;
    else replies.notes.push_back(m);
    // Continues behind the body, so that header text quoted inside a message is not taken for a
    // header. For Content-Length: 2 and {} at the start of the output, the body begins at 21 and
    // the search goes on at 23.
    at = body + length;
  }
  return replies;
}

json position(const std::string& text, const std::string& before, size_t plus = 0) {
  const size_t at = text.find(before);
  EXPECT_NE(at, std::string::npos) << before;
  const std::string head = text.substr(0, at);
  const size_t line = static_cast<size_t>(std::count(head.begin(), head.end(), '\n'));
  const size_t column = at - (head.rfind('\n') == std::string::npos ? 0 : head.rfind('\n') + 1);
  return {{"line", line}, {"character", column + plus}};  // ASCII lines: bytes are UTF-16 units
}

// One long session sends every request up front and the checks then look replies up by id, so the
// program starts once for nearly all the features. The ids are grouped by tens to match the groups
// of checks.
TEST(LanguageServer, AnswersEveryRequestOfASessionThroughTheProgram) {
  test::TempDir dir;
  const std::string main_text =
      "#string,ed=vz.com\n#string,idle=x\n#def,ask\n    message,\"'ed'\"\n#enddef\n*COLOR\nframe = 5\n*MACRO\n"
      ">view=[v],^[f1]%\"Show\"\n    %ask\n    jump,done\n    menu,files\n>done\n    redisp\n>lone=[entr]\n"
      "#include,keys.cfg\n*MENU\n>files = 1, 2, 3, Files\n-One\n*EXECNAME\n>grp\n-*.TXT=>view\n*MACRO\n>run=[r]\n"
      "    extexec,grp\n";
  // Its #if block starts on the line of the body's #def in the other file.
  const std::string keys_text = ">top=[home]\n    jump,view\n#if,a,a\n    beep\n#endif\n#include,more.cfg\n";
  test::write_file(dir.file("zel.cfg"), main_text);
  test::write_file(dir.file("keys.cfg"), keys_text);
  // Empty, but it has to exist so that the #include in keys.cfg resolves without adding a
  // diagnostic.
  test::write_file(dir.file("more.cfg"), "");
  const std::string uri = uri_of_path(dir.file("zel.cfg")), keys = uri_of_path(dir.file("keys.cfg"));
  auto doc = [&](const std::string& u) { return json{{"uri", u}}; };
  // Builds a request at a place in main_text. That holds only while the buffer still has this
  // text, so these requests come before the didChange notifications in the session.
  auto at = [&](int id, const std::string& method, const std::string& before, size_t plus = 0, json extra = {}) {
    json params = {{"textDocument", doc(uri)}, {"position", position(main_text, before, plus)}};
    // The default for extra is a null value, and update() throws on anything but an object.
    if (extra.is_object()) params.update(extra);
    return request(id, method, params);
  };
  // The order matters: one request before initialize, the questions about the unedited text, the
  // broken message, the edits, then one request after shutdown. keys.cfg is asked for its folds
  // before it is opened, so that answer comes from the disk.
  const Replies r = run_session(
      dir,
      {request(1, "textDocument/hover"),  // before initialize
       request(2, "initialize", {{"capabilities", json::object()}}), note("initialized"),
       note("textDocument/didOpen", {{"textDocument", {{"uri", uri}, {"languageId", "zelcust"}, {"version", 1},
                                                       {"text", main_text}}}}),
       at(10, "textDocument/hover", "jump,done"), at(11, "textDocument/hover", "done\n    redisp", 1),
       at(12, "textDocument/hover", "^[f1]", 1), at(13, "textDocument/hover", "frame"),
       at(14, "textDocument/hover", "%ask", 2), at(15, "textDocument/hover", "'ed'", 1),
       at(20, "textDocument/completion", "*COLOR", 1), at(21, "textDocument/completion", "%ask", 1),
       at(22, "textDocument/completion", "[v]", 1), at(23, "textDocument/completion", "jump,done", 5),
       at(24, "textDocument/completion", "frame"), at(25, "textDocument/completion", "#include", 9),
       at(26, "textDocument/completion", "#include", 1), at(27, "textDocument/completion", "-One", 2),
       at(30, "textDocument/definition", "jump,done", 6), at(31, "textDocument/definition", "keys.cfg", 1),
       at(32, "textDocument/references", "done\n    redisp", 1, {{"context", {{"includeDeclaration", true}}}}),
       at(33, "textDocument/references", ">view", 1, {{"context", {{"includeDeclaration", false}}}}),
       at(34, "textDocument/hover", "extexec,grp", 9),
       at(40, "textDocument/rename", "jump,done", 6, {{"newName", "fin"}}),
       at(41, "textDocument/rename", "jump,done", 6, {{"newName", "view"}}),
       at(42, "textDocument/rename", "jump,done", 6, {{"newName", std::string(21, 'x')}}),
       at(43, "textDocument/prepareRename", "jump,done", 6),
       request(50, "textDocument/documentSymbol", {{"textDocument", doc(uri)}}),
       request(51, "textDocument/documentLink", {{"textDocument", doc(uri)}}),
       request(52, "textDocument/foldingRange", {{"textDocument", doc(uri)}}),
       request(53, "textDocument/foldingRange", {{"textDocument", doc(keys)}}),
       request(60, "no/such/method"), "{broken json",
       note("textDocument/didOpen", {{"textDocument", {{"uri", keys}, {"languageId", "zelcust"}, {"version", 1},
                                                       {"text", keys_text}}}}),
       note("textDocument/didChange", {{"textDocument", {{"uri", keys}, {"version", 2}}},
                                       {"contentChanges", json::array({{{"text", ">top=[home]\n    jump,vew\n"}}})}}),
       // The main file edited unsaved too: the label the fragment names is
       // defined there now.
       note("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", 2}}},
                                       {"contentChanges", json::array({{{"text", main_text + ">vew\n"}}})}}),
       request(70, "shutdown"), request(71, "textDocument/hover"), note("exit")},
      "Content-Length: x\r\n\r\n");  // a header without a number is passed over
  // The bad header and the broken JSON do not count against the session; the status depends on
  // shutdown having come before exit.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.by_id.at(1)["error"]["code"], -32002);
  EXPECT_TRUE(r.by_id.at(2)["result"]["capabilities"]["hoverProvider"]);
  // at() throws when a reply is missing, so a lost answer fails the test instead of comparing
  // against an empty entry.
  auto hover = [&](int id) { return r.by_id.at(id)["result"]["contents"]["value"].get<std::string>(); };
  EXPECT_EQ(hover(10), "**jump**: macro command, code 24\n\nArgument: its last field is a macro label, compiled into "
                       "the label's index in decimal");
  EXPECT_EQ(hover(11), "**done**: macro label, defined at zel.cfg:13");
  // The position is on the bracket behind the ^, and the answer still takes in the modifier, so
  // the whole key is one unit.
  EXPECT_EQ(hover(12), "**^[f1]**: key 98, modifier 2 (^), slot 394\n\nBound here to `view`");
  EXPECT_EQ(hover(13), "**frame**: *COLOR item, default 5\n\nThis configuration sets it to `5` (the last setting counts)");
  // The body is shown as written, without its #def and #enddef lines and with 'ed' not replaced by
  // its value.
  EXPECT_EQ(hover(14), "**ask**: #def body, defined at zel.cfg:3\n\n```\n    message,\"'ed'\"\n```");
  EXPECT_EQ(hover(15), "**ed**: #string variable, defined at zel.cfg:1\n\nValue at zel.cfg:1: `vz.com`");
  auto labels = [&](int id) {
    std::vector<std::string> names;
    for (const json& item : r.by_id.at(id)["result"]) names.push_back(item["label"]);
    return names;
  };
  EXPECT_EQ(labels(20).size(), 7u);
  EXPECT_EQ(labels(21), std::vector<std::string>{"ask"});
  EXPECT_EQ(labels(22).size(), 80u);  // the keys with a name
  // The labels of the main file come first and those of keys.cfg last, although its #include
  // stands before >run. The names files and grp are absent because they label a menu and a launch
  // group, which jump cannot reach; lone is offered despite its misspelt key.
  EXPECT_EQ(labels(23), (std::vector<std::string>{"view", "done", "lone", "run", "top"}));
  EXPECT_EQ(labels(24).size(), 28u);  // the *COLOR items
  // Offset 9 is just behind "#include,", where a file name begins. The file being edited is not
  // offered, and session is the input file that run_session wrote into the same folder, so
  // renaming that file changes this list.
  EXPECT_EQ(labels(25), (std::vector<std::string>{"keys.cfg", "more.cfg", "session"}));
  EXPECT_EQ(labels(26), (std::vector<std::string>{"#include", "#def", "#string", "#if", "#else", "#endif"}));
  EXPECT_EQ(r.by_id.at(26)["result"][0]["kind"], 14);  // a keyword
  EXPECT_EQ(labels(27), std::vector<std::string>{});   // a menu item takes no name
  // The range starts behind the > of the definition, so it covers the name alone.
  EXPECT_EQ(r.by_id.at(30)["result"]["range"]["start"], json::parse(R"({"line":12,"character":1})"));
  EXPECT_EQ(r.by_id.at(31)["result"]["uri"], keys);
  EXPECT_EQ(r.by_id.at(32)["result"].size(), 2u);  // the definition and the jump
  // view: named by the jump of keys.cfg and the launch entry.
  std::vector<std::string> named;
  // Shortens each location to its file name and line, since the folder differs from run to run.
  for (const json& l : r.by_id.at(33)["result"])
    named.push_back(l["uri"].get<std::string>().substr(l["uri"].get<std::string>().rfind('/') + 1) + ":" +
                    std::to_string(l["range"]["start"]["line"].get<int>()));
  // With includeDeclaration false the line that defines view is left out.
  EXPECT_EQ(named, (std::vector<std::string>{"zel.cfg:21", "keys.cfg:1"}));  // 0-based lines
  EXPECT_EQ(hover(34), "**grp**: launch label, defined at zel.cfg:21");
  const json& changes = r.by_id.at(40)["result"]["changes"][uri];
  // The definition and the one jump. A rename that missed either would leave the configuration
  // with an undefined label.
  EXPECT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0]["newText"], "fin");
  // Renaming done to view would give two macros one label, so the reply is an error and no edits.
  EXPECT_EQ(r.by_id.at(41)["error"]["message"], "the name view is taken");
  EXPECT_EQ(r.by_id.at(42)["error"]["message"], "a name has 1 to 20 bytes");
  EXPECT_EQ(r.by_id.at(43)["result"]["placeholder"], "done");
  EXPECT_EQ(r.by_id.at(43)["result"]["range"]["start"], json::parse(R"({"line":10,"character":9})"));
  std::vector<std::string> symbols;
  for (const json& s : r.by_id.at(50)["result"]) symbols.push_back(s["name"]);
  // The list follows the order of the file. A section that is opened twice appears twice, and the
  // #string lines are not symbols.
  EXPECT_EQ(symbols, (std::vector<std::string>{"ask", "*COLOR", "*MACRO", "*MENU", "*EXECNAME", "*MACRO"}));
  // view, done and lone. The label top, which keys.cfg adds to this section, belongs to the other
  // file, and run is under the second *MACRO.
  EXPECT_EQ(r.by_id.at(50)["result"][2]["children"].size(), 3u);
  ASSERT_EQ(r.by_id.at(51)["result"].size(), 1u);  // its own #include, not that of keys.cfg
  EXPECT_EQ(r.by_id.at(51)["result"][0]["target"], keys);
  // One #def body and five sections. The #if block of keys.cfg starts on the same line number as
  // the #def here, so folds mixed up between the files would show in this reply or the next.
  EXPECT_EQ(r.by_id.at(52)["result"].size(), 6u);  // the body and the sections of more than a line
  // keys.cfg: the section it starts in, and its #if block.
  EXPECT_EQ(r.by_id.at(53)["result"], json::parse(R"([{"startLine":2,"endLine":4,"kind":"region"},
                                                      {"startLine":0,"endLine":5,"kind":"region"}])"));
  EXPECT_EQ(r.by_id.at(60)["error"]["code"], -32601);
  EXPECT_EQ(r.by_id.at(71)["error"]["code"], -32600);  // after shutdown
  // The diagnostics: the misspelt key with its fix, the idle #string as a
  // hint; then the fragment edited unsaved, its misspelt label with the fix.
  // The fragment's diagnostics as each change published them.
  json first;
  std::vector<json> fragment_states;
  // Keeps the first list for the main file, the one from opening it, because the later edit
  // publishes another. For the fragment each list is kept in order.
  for (const json& n : r.notes)
    if (n.value("method", "") == "textDocument/publishDiagnostics") {
      if (n["params"]["uri"] == uri && first.is_null()) first = n["params"]["diagnostics"];
      if (n["params"]["uri"] == keys) fragment_states.push_back(n["params"]["diagnostics"]);
    }
  ASSERT_GE(fragment_states.size(), 3u);  // opened, edited, its main file edited
  // Counted from the end, because earlier compiles may publish the fragment more than once. The
  // last list follows the edit of the main file, so the one before it shows the misspelt label
  // still undefined. The size check above keeps the subtraction from wrapping.
  const json fragment = fragment_states[fragment_states.size() - 2];
  ASSERT_EQ(first.size(), 3u) << first.dump();
  EXPECT_EQ(first[0]["code"], "E2");
  // The suggestion travels in the diagnostic's data, which the client sends back when it asks for
  // the quick fix below.
  EXPECT_EQ(first[0]["data"]["suggestion"], "enter");
  EXPECT_EQ(first[1]["code"], "W-unused-string");
  EXPECT_EQ(first[1]["severity"], 4);
  EXPECT_EQ(first[2]["code"], "W-unused-label");  // lone: its key is misspelt
  ASSERT_EQ(fragment.size(), 1u) << fragment.dump();
  EXPECT_EQ(fragment[0]["code"], "E11");
  EXPECT_EQ(fragment[0]["data"]["suggestion"], "view");
  // The label follows four spaces and "jump,", so it starts at column 9.
  EXPECT_EQ(fragment[0]["range"]["start"], json::parse(R"({"line":1,"character":9})"));
  // Once the main file defines vew, the fragment's jump finds it.
  EXPECT_EQ(fragment_states.back(), json::array()) << fragment_states.back().dump();
  // The quick fix of a diagnostic, asked for as a client does.
  const Replies fix = run_session(
      dir, {request(1, "initialize"),
            request(2, "textDocument/codeAction", {{"textDocument", doc(uri)},
                                                   {"range", first[0]["range"]},
                                                   {"context", {{"diagnostics", json::array({first[0]})}}}})});
  // This second session opens no buffer; the request brings the diagnostic from the first one
  // along, and the edit comes back under the same URI.
  const json& action = fix.by_id.at(2)["result"][0];
  EXPECT_EQ(action["title"], "Did you mean 'enter'?");
  EXPECT_EQ(action["edit"]["changes"][uri][0]["newText"], "enter");
  EXPECT_EQ(fix.status, 1);  // no shutdown, no exit: the end of its input
}

}  // namespace
}  // namespace zel::lsp

#include <malloc.h>

namespace zel::lsp {
namespace {

// The heap in use: what the server keeps between messages.
size_t heap_in_use() { return mallinfo2().uordblks; }

// Edits one buffer over and over with text that never repeats, so anything kept per label, string
// or diagnostic would pile up and show in the heap.
TEST(LanguageServer, MemoryStaysFlatOverTenThousandEdits) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator keeps freed memory aside";
#endif
  test::TempDir dir;
  MemoryFiles disk;
  Server server(disk);
  server.handle(request(1, "initialize"));
  const std::string uri = uri_of_path(dir.file("zel.cfg"));
  server.handle(note("textDocument/didOpen", {{"textDocument", {{"uri", uri}, {"languageId", "zelcust"}, {"version", 1},
                                                                {"text", "*MACRO\n>a=[f1]\nbeep\n"}}}}));
  // For n = 14 the text has >a14=[f1], a jump to the undefined b14 and a string s14. The versions
  // start at 2 because the buffer was opened as version 1.
  auto edit = [&](int n) {
    // Each edit another text: a label and a fault of its own.
    const std::string text = "*MACRO\n>a" + std::to_string(n) + "=[f" + std::to_string(n % 13) + "]\n    jump,b" +
                             std::to_string(n) + "\n#string,s" + std::to_string(n) + "=x\n";
    const std::vector<std::string> out = server.handle(note(
        "textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", n + 2}}},
                                   {"contentChanges", json::array({{{"text", text}}})}}));
    // Inside a lambda this ends only the current edit, and the loop outside goes on.
    ASSERT_EQ(out.size(), 1u);
  };
  for (int n = 0; n < 1000; ++n) edit(n);
  // Measured after a thousand edits, once buffers and tables have grown to their working size, so
  // that this first growth is not taken for a leak.
  const size_t settled = heap_in_use();
  for (int n = 1000; n < 10000; ++n) edit(n);
  // The allowance of 64 KiB over 9000 edits is about 7 bytes each, so even 8 bytes kept per edit,
  // 72000 in all, would fail. It is added on the right because the heap may have shrunk and an
  // unsigned difference would wrap.
  EXPECT_LT(heap_in_use(), settled + 64 * 1024) << "from " << settled;
}

}  // namespace
}  // namespace zel::lsp

namespace zel::lsp {
namespace {

// Sorts the published lists by URI and passes over other messages. When a URI is published twice
// in one answer, the later list stands, as it would in a client.
std::map<std::string, json> published_of(const std::vector<std::string>& out) {
  std::map<std::string, json> by_uri;
  for (const std::string& m : out) {
    const json j = json::parse(m);
    if (j.value("method", "") == "textDocument/publishDiagnostics") by_uri[j["params"]["uri"]] = j["params"]["diagnostics"];
  }
  return by_uri;
}

// Three encodings meet here: Shift_JIS on the disk, UTF-8 in the messages and the unit of columns
// agreed at initialize. Each expected column shows which one was used.
TEST(LanguageServer, KeepsAShiftJisFileShiftJisAndCountsInTheClientsUnits) {
  test::TempDir dir;
  // On the disk in Shift_JIS; the client sends UTF-8.
  test::write_file(dir.file("zel.cfg"), test::sjis_of("*MACRO\n>a=[f1]%\"表示\"\n    beep\n"));
  DiskFiles disk;
  Server server(disk);
  // UTF-16 is the protocol's default, so the client has to offer UTF-8 before the server may count
  // in it, and the reply must name the choice.
  const json init = only(server.handle(request(
      1, "initialize", {{"capabilities", {{"general", {{"positionEncodings", json::array({"utf-8", "utf-16"})}}}}}})));
  EXPECT_EQ(init["result"]["capabilities"]["positionEncoding"], "utf-8");
  const std::string uri = uri_of_path(dir.file("zel.cfg"));
  // As on the disk: no diagnostic (the label is bound, the help text whole).
  EXPECT_EQ(published_of(server.handle(note("textDocument/didOpen",
                                            {{"textDocument", {{"uri", uri}, {"languageId", "zelcust"}, {"version", 1},
                                                               {"text", "*MACRO\n>a=[f1]%\"表示\"\n    beep\n"}}}})))[uri],
            json::array());
  // Edited: a character Shift_JIS lacks is an error at its place, and a
  // word behind double-byte characters is placed in UTF-8 bytes.
  const std::map<std::string, json> edited = published_of(server.handle(note(
      "textDocument/didChange",
      {{"textDocument", {{"uri", uri}, {"version", 2}}},
       {"contentChanges", json::array({{{"text", "*MACRO\n>a=[f1]%\"表示\"\n    beep\n    message,\"añb\"\n表示:bep\n"}}})}})));
  const json& d = edited.at(uri);
  // The characters that the charset lacks come after the compiler's own diagnostics, so E40 is
  // last although its line is the earliest of the three.
  ASSERT_EQ(d.size(), 3u) << d.dump();
  EXPECT_EQ(d[0]["code"], "E3");  // 表示: six bytes of UTF-8
  EXPECT_EQ(d[0]["range"]["end"], json::parse(R"({"line":4,"character":6})"));
  EXPECT_EQ(d[1]["code"], "E3");  // bep, behind 表示 and ':'
  // The six bytes of 表示 and the colon come first, so bep covers 7 to 10. In UTF-16 units it would
  // start at 3.
  EXPECT_EQ(d[1]["range"]["start"], json::parse(R"({"line":4,"character":7})"));
  EXPECT_EQ(d[1]["range"]["end"], json::parse(R"({"line":4,"character":10})"));
  EXPECT_EQ(d[2]["code"], "E40");
  // Four spaces, "message,", the quote and the a make 14 bytes before the ñ, which Shift_JIS
  // cannot hold.
  EXPECT_EQ(d[2]["range"]["start"], json::parse(R"({"line":3,"character":14})"));
}

// The open fragment is reached through two includes, one of them found only by way of the client's
// settings, so without them its main file could not be known.
TEST(LanguageServer, TheClientsSettingsNameTheMainFileAndTheIncludeFolders) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.file("conf"));
  std::filesystem::create_directories(dir.file("lib"));
  // The main file lies elsewhere and includes a file found only in the
  // client's include folder, which includes the open fragment.
  test::write_file(dir.file("conf/main.cfg"), "*MACRO\n>a=[f1]\n    jump,b\n#include,keys.cfg\n");
  test::write_file(dir.file("lib/keys.cfg"), ">b\n    beep\n#include,frag.cfg\n");
  test::write_file(dir.file("lib/frag.cfg"), "    jump,c\n");
  DiskFiles disk;
  Server server(disk);
  server.handle(request(1, "initialize", {{"initializationOptions",
                                           {{"mainFile", dir.file("conf/main.cfg")},
                                            {"includeDirs", json::array({dir.file("lib")})}}}}));
  const std::string frag = uri_of_path(dir.file("lib/frag.cfg"));
  std::map<std::string, json> p = published_of(server.handle(note(
      "textDocument/didOpen",
      {{"textDocument", {{"uri", frag}, {"languageId", "zelcust"}, {"version", 1}, {"text", "    jump,c\n"}}}})));
  ASSERT_EQ(p[frag].size(), 1u) << json(p).dump();
  EXPECT_EQ(p[frag][0]["code"], "E11");  // c: in the section of the main file, with its labels
  // One entry for each step of the include chain, from the file that includes the fragment outward
  // to the main file.
  EXPECT_EQ(p[frag][0]["relatedInformation"].size(), 2u);  // included from keys.cfg, from main.cfg
  // Without the include folder the chain breaks at keys.cfg.
  server.handle(note("workspace/didChangeConfiguration",
                     {{"settings", {{"zelcust", {{"mainFile", dir.file("conf/main.cfg")}}}}}}));
  // The settings just sent name no include folder, and that drops the earlier one instead of
  // keeping it. The save then makes the server compile under the new settings.
  p = published_of(server.handle(note("textDocument/didSave", {{"textDocument", {{"uri", frag}}}})));
  // The reference stays valid although p[frag] below may insert an entry, because a std::map does
  // not move its elements.
  const json& main_diagnostics = p[uri_of_path(dir.file("conf/main.cfg"))];
  EXPECT_TRUE(p[frag].empty()) << json(p).dump();
  // The missing file is the only fault reported. The jump to b, which keys.cfg would have defined,
  // adds none of its own.
  ASSERT_EQ(main_diagnostics.size(), 1u) << json(p).dump();
  EXPECT_EQ(main_diagnostics[0]["code"], "file_not_found");
  EXPECT_EQ(main_diagnostics[0]["range"]["start"]["line"], 3);
  EXPECT_NE(main_diagnostics[0]["message"].get<std::string>().find("keys.cfg"), std::string::npos);
}

}  // namespace
}  // namespace zel::lsp

namespace zel::lsp {
namespace {

// The client offers no encoding here, so columns are UTF-16 units, while the names have to be
// found in text that was converted for the compiler.
TEST(LanguageServer, NamesOfAUtf8FileArePlacedInItsCharacters) {
  test::TempDir dir;
  // On the disk in UTF-8, with DOS line ends, and not open: the request
  // reads it as the compiler does, converted line by line.
  test::write_file(dir.file("zel.cfg"), "*MACRO\r\n#include,keys.cfg\r\n    jump,表示\r\n");
  test::write_file(dir.file("keys.cfg"), "; キー\n>表示=[f1]\n    beep\n");
  DiskFiles disk;
  Server server(disk);
  server.handle(request(1, "initialize"));
  const std::string uri = uri_of_path(dir.file("zel.cfg"));
  server.handle(note("textDocument/didOpen", {{"textDocument", {{"uri", uri}, {"languageId", "zelcust"}, {"version", 1},
                                                                {"text", test::read_file(dir.file("zel.cfg"))}}}}));
  // Character 10 is the second half of the name: four spaces and "jump," take 0 to 8, 表 is at 9
  // and 示 at 10.
  const json def = only(server.handle(
      request(2, "textDocument/definition", {{"textDocument", {{"uri", uri}}}, {"position", {{"line", 2}, {"character", 10}}}})));
  EXPECT_EQ(def["result"]["uri"], uri_of_path(dir.file("keys.cfg")));
  // The name follows the > and is two units long, so it ends at 3. In UTF-8 bytes the end would be
  // 7, and in Shift_JIS bytes 5.
  EXPECT_EQ(def["result"]["range"], json::parse(R"({"start":{"line":1,"character":1},"end":{"line":1,"character":3}})"));
}

}  // namespace
}  // namespace zel::lsp

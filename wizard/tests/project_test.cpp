// Gantrel's projects as a user gets them: made by its command line, built by
// CMake and the real compiler (warnings are errors) against the staged SDK
// that the registration step named, and loaded by qoraload beside a real
// list. The exports, the export table's order and the host's transcript
// follow the choices.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "testsupport/testenv.h"

namespace {

namespace fs = std::filesystem;
using qortest::ShellQuoted;

// The words the template puts into the menu texts, indexed by command number; there are five
// because that is the largest count.
const char* const kOrdinals[] = {"第一个", "第二个", "第三个", "第四个", "第五个"};

// Quoted for the shell, so a stage folder with blanks works.
std::string Bin(const std::string& program) { return ShellQuoted(qortest::StageDir() + "/bin/" + program); }

// Gives Gantrel its install folder, so it has to run before a project is generated unless the
// missing folder is what is being tested.
void Register(const std::string& stage) {
  qortest::RunOrFail(Bin("qorsetup") + " --register " + ShellQuoted(stage));
}

// Returns the exit code and leaves the output in out. The arguments are shell text, so callers
// quote paths and names themselves.
int Gantrel(const std::string& args, std::string* out) { return qortest::RunCommand(Bin("Gantrel") + " " + args, out); }

// Configures and builds a generated project with g++, warnings as errors.
int Build(const std::string& dir, const std::string& extra, std::string* out) {
  // The two commands are joined with &&, so a failed configuration skips the build and its code is
  // what comes back. The extra arguments reach the configuration only.
  return qortest::RunCommand("cmake -G Ninja -S " + ShellQuoted(dir) + " -B " + ShellQuoted(dir + "/build") +
                                 " -DCMAKE_CXX_COMPILER=g++ -DCMAKE_CXX_FLAGS=-Werror " + extra + " && cmake --build " +
                                 ShellQuoted(dir + "/build"),
                             out);
}

// A final line break adds no empty line: "a\nb\n" gives two entries. The symbol count in
// CheckLibrary depends on that.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The QORA_ names in the order a text lists them.
std::vector<std::string> QoraNames(const std::string& text) {
  std::vector<std::string> names;
  for (const std::string& line : Lines(text)) {
    // Takes the first match on a line and extends it over letters, digits and underscores, so the
    // name is cut free of whatever surrounds it. Lines without the prefix are skipped.
    const size_t at = line.find("QORA_");
    if (at == std::string::npos) continue;
    size_t end = at;
    while (end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_')) ++end;
    names.push_back(line.substr(at, end - at));
  }
  return names;
}

// A list of two drawings for the host (UTF-8 with its mark).
std::string WriteList(const std::string& dir) {
  // The literal is split after the byte order mark because a hex escape takes in as many hex
  // digits as follow, and the 0 that begins the first entry would become part of it.
  return qortest::WriteFile(dir + "/files.kwp", "\xEF\xBB\xBF" "0*/home/用户/图纸/总图.dwg\r\n0*/srv/b.dwg\r\n");
}
// The paths WriteList writes, in the same order; the index is the file number expected in the
// transcript.
const char* const kListed[] = {"/home/用户/图纸/总图.dwg", "/srv/b.dwg"};

// Pairs the command-line arguments with the result expected from them. Nothing derives one from
// the other, so a change to args needs the matching change in the fields after it.
struct Choice {
  const char* label;
  const char* args;
  int commands;
  bool tip, enable, prep, message, extension, comments;
  const char* softName;
};

// What a host must see of a library made with the choice.
void CheckLibrary(const Choice& c, const std::string& dir) {
  const std::string library = dir + "/build/demo.so";
  ASSERT_TRUE(fs::exists(library)) << library;
  // The order is that of the export table, in which the enable function precedes the tip function
  // although the source template defines them the other way round.
  std::vector<std::string> expected = {"QORA_GetAddSoftName", "QORA_GetCommandCount", "QORA_GetCommandMenuInfo"};
  if (c.enable) expected.push_back("QORA_GetCommandMenuEnable");
  if (c.tip) expected.push_back("QORA_GetCommandMenuTip");
  if (c.prep) expected.push_back("QORA_GetCommandPrep");
  expected.push_back("QORA_GetCommandDoUI");
  if (c.message) expected.push_back("QORA_OnCommandMessage");
  // The export table in the contract's order, and exactly its names
  // exported: nothing else of the library shows.
  EXPECT_EQ(QoraNames(qortest::ReadFile(dir + "/demo.map")), expected);
  const std::string symbols = qortest::RunOrFail("nm -D --defined-only " + ShellQuoted(library));
  // The symbol listing need not follow the table's order, so both sides are sorted; expected
  // itself stays as it is for the checks on the table.
  std::vector<std::string> exported = QoraNames(symbols), sorted = expected;
  std::sort(exported.begin(), exported.end());
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(exported, sorted);
  // QoraNames passes over symbols without the prefix, so the plain line count is what reveals any
  // other exported symbol.
  EXPECT_EQ(Lines(symbols).size(), expected.size()) << symbols;

  std::string transcript;
  EXPECT_EQ(qortest::RunCommand(Bin("qoraload") + " " + ShellQuoted(library) + " " + ShellQuoted(WriteList(dir)),
                                &transcript),
            0)
      << transcript;
  EXPECT_EQ(transcript.find("contract broken"), std::string::npos) << transcript;
  std::vector<std::string> want = {"QORA_GetAddSoftName: TRUE version 1 name " + std::string(c.softName),
                                   "QORA_GetCommandCount: " + std::to_string(c.commands)};
  const std::string n = std::to_string(c.commands);
  // Builds the lines for one command index. With one command and no options, index 0 gives a menu
  // line with the first ordinal's name and tip, and a line for the command's interface.
  for (int i = 0; i < c.commands; ++i) {
    const std::string at = "(" + std::to_string(i) + "): ";
    const std::string name = std::string(kOrdinals[i]) + "命令(&T)", tip = std::string(kOrdinals[i]) + "命令显示在状态栏的说明";
    want.push_back("QORA_GetCommandMenuInfo" + at + "TRUE " + name + " | " + tip);
    if (c.tip) want.push_back("QORA_GetCommandMenuTip" + at + "TRUE " + tip);
    if (c.enable) want.push_back("QORA_GetCommandMenuEnable" + at + "TRUE");
    if (c.prep) want.push_back("QORA_GetCommandPrep" + at + "TRUE");
    want.push_back("QORA_GetCommandDoUI" + at + "TRUE");
    if (!c.message) continue;
    // Four messages for each of the two listed files make eight lines per command.
    for (int file = 0; file < 2; ++file)
      for (const char* message : {"KVTMESSAGE_OPENPR", "KVTMESSAGE_OPENED", "KVTMESSAGE_CLOSEPR", "KVTMESSAGE_CLOSEED"})
        want.push_back("QORA_OnCommandMessage(" + std::to_string(i) + ", " + message + ", " + std::to_string(file) + ", " +
                       kListed[file] + "): TRUE success TRUE 信息");
    // Message 0 matches no case in the generated switch, so its default returns FALSE and leaves
    // the result text null.
    want.push_back("QORA_OnCommandMessage(" + std::to_string(i) + ", 0 (no message), -1, ): FALSE (null)");
  }
  // The index equal to the count is the first one without a case block, so the default branch
  // answers FALSE. The prep function is not asked about here, since the generated one returns TRUE
  // whatever the index.
  want.push_back("QORA_GetCommandMenuInfo(" + n + "): FALSE (beyond the count)");
  if (c.tip) want.push_back("QORA_GetCommandMenuTip(" + n + "): FALSE (beyond the count)");
  if (c.enable) want.push_back("QORA_GetCommandMenuEnable(" + n + "): FALSE (beyond the count)");
  want.push_back("QORA_GetCommandDoUI(" + n + "): FALSE (beyond the count)");
  const std::vector<std::string> got = Lines(transcript);
  // Looks for each line anywhere in the transcript, so neither order nor additional lines matter.
  for (const std::string& line : want)
    EXPECT_NE(std::find(got.begin(), got.end(), line), got.end()) << "missing: " << line << "\n" << transcript;
  // The host must also report which optional functions it found, so an option that was left out is
  // checked as well as one that was chosen.
  for (const auto& [name, on] : {std::pair{"QORA_GetCommandMenuTip", c.tip}, std::pair{"QORA_GetCommandMenuEnable", c.enable},
                                 std::pair{"QORA_GetCommandPrep", c.prep}, std::pair{"QORA_OnCommandMessage", c.message}})
    EXPECT_NE(std::find(got.begin(), got.end(), std::string(name) + (on ? ": exported" : ": not exported")), got.end())
        << name;
}

// GoogleTest finds this by argument type and prints the label in place of the struct's raw bytes.
void PrintTo(const Choice& c, std::ostream* os) { *os << c.label; }

class GantrelProject : public ::testing::TestWithParam<Choice> {
 protected:
  // Runs before each parameterised case, so none depends on a registration made by another.
  void SetUp() override { Register(qortest::StageDir()); }
};

TEST_P(GantrelProject, BuildsAndLoads) {
  const Choice& c = GetParam();
  // The demo folder does not exist yet; Gantrel has to create it.
  const std::string dir = qortest::MakeTempSubdir("project") + "/demo";
  std::string out;
  ASSERT_EQ(Gantrel(std::string("--name demo --dir ") + ShellQuoted(dir) + " " + c.args, &out), 0) << out;
  std::vector<std::string> files = {"CMakeLists.txt", "Resource.h", "StdAfx.cpp", "StdAfx.h", "demo.cpp", "demo.map"};
  // An extension library has no application class, and its source does not include this header.
  if (!c.extension) files.push_back("demo.h");
  std::sort(files.begin(), files.end());
  EXPECT_EQ(qortest::RegularFileNames(dir), files);
  for (const std::string& file : files) EXPECT_NE(out.find(dir + "/" + file), std::string::npos) << out;
  // No warning may appear, because SetUp registered an install folder.
  EXPECT_EQ(out.find("警告"), std::string::npos) << out;
  const std::string source = qortest::ReadFile(dir + "/demo.cpp");
  // The application object belongs to the regular library only, so finding it must be the opposite
  // of the extension choice.
  EXPECT_EQ(source.find("CDemoApp theApp;") != std::string::npos, !c.extension);
  EXPECT_EQ(source.find("TODO") != std::string::npos, c.comments);
  EXPECT_EQ(qortest::ReadFile(dir + "/demo.map").find("QOR批量处理系统专用接口") != std::string::npos, c.comments);
  ASSERT_EQ(Build(dir, "", &out), 0) << out;
  CheckLibrary(c, dir);
}

// Cases without --commands expect two commands, the step's default. The awkward name is in single
// quotes for the shell; it must survive escaping and compiling and come back from the host
// unchanged. Labels become test names, so they may hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Choices, GantrelProject,
    ::testing::Values(Choice{"OneCommand", "--commands 1", 1, false, false, false, false, false, true, "My"},
                      Choice{"ThreeAndNoOptions", "--commands 3", 3, false, false, false, false, false, true, "My"},
                      Choice{"FiveAndAllOptions", "--commands 5 --menu-tip --menu-enable --prep --command-message", 5,
                             true, true, true, true, false, true, "My"},
                      Choice{"ExtensionWithMenuTip", "--extension --menu-tip", 2, true, false, false, false, true, true,
                             "My"},
                      Choice{"NoComments", "--no-comments --prep", 2, false, false, true, false, false, false, "My"},
                      Choice{"AwkwardSoftName", "--command-message --soft-name '插件 \"A\" \\ */ 名'", 2, false, false,
                             false, true, false, true, "插件 \"A\" \\ */ 名"}),
    [](const auto& info) { return std::string(info.param.label); });

// The staged SDK copied to a folder with a blank and Chinese in its name and
// registered there.
TEST(GantrelProjectPlaces, AnInstallFolderWithABlankAndChinese) {
  const std::string stage = qortest::MakeTempSubdir("stage") + "/QOR 批量处理";
  const std::string bin = stage + "/bin";
  fs::create_directories(bin);
  // Just the SDK and the library to link are copied. The programs still run from the original
  // stage, while the registered folder is the copy.
  fs::copy(qortest::StageDir() + "/bin/SDK", bin + "/SDK", fs::copy_options::recursive);
  fs::copy(qortest::StageDir() + "/bin/libPlenar.so", bin + "/libPlenar.so");
  Register(stage);
  const std::string dir = qortest::MakeTempSubdir("project") + "/目录 带空格/demo";
  std::string out;
  ASSERT_EQ(Gantrel("--name demo --dir " + ShellQuoted(dir) + " --commands 1", &out), 0) << out;
  // A CMake bracket argument takes its text literally, so the path needs no escaping for its
  // blank.
  EXPECT_NE(qortest::ReadFile(dir + "/CMakeLists.txt").find("[==[" + bin + "]==]"), std::string::npos);
  ASSERT_EQ(Build(dir, "", &out), 0) << out;
  // The copy's SDK is the one used, and its library the one linked.
  EXPECT_NE(qortest::ReadFile(dir + "/build/CMakeCache.txt").find("PLENAR_SDK_DIR:PATH=" + bin + "/SDK/SDK"),
            std::string::npos);
  // The dynamic section must mention the copy's folder, which shows that the library was linked
  // from there and not from the original stage.
  EXPECT_NE(qortest::RunOrFail("readelf -d " + ShellQuoted(dir + "/build/demo.so")).find(bin), std::string::npos);
  // The project already exists, so args is empty; the count of 1 matches the --commands 1 given
  // above.
  CheckLibrary({"Copy", "", 1, false, false, false, false, false, true, "My"}, dir);
}

// Registers nothing on purpose. Generating still succeeds with a warning, and it is the build that
// fails until the SDK folder is given by hand.
TEST(GantrelProjectPlaces, WithoutAnInstallFolder) {
  const std::string dir = qortest::MakeTempSubdir("project") + "/demo";
  std::string out;
  ASSERT_EQ(Gantrel("--name demo --dir " + ShellQuoted(dir) + " --commands 1", &out), 0) << out;
  EXPECT_NE(out.find("警告：注册表中没有QOR批量处理系统的安装位置"), std::string::npos) << out;
  EXPECT_NE(out.find("PLENAR_SDK_DIR"), std::string::npos) << out;
  EXPECT_NE(Build(dir, "", &out), 0) << out;
  EXPECT_NE(out.find("PLENAR_SDK_DIR"), std::string::npos) << out;
  EXPECT_NE(out.find("Location"), std::string::npos) << out;
  // Starts the second configuration without the cache and files the failed one may have left.
  fs::remove_all(dir + "/build");
  ASSERT_EQ(Build(dir, "-DPLENAR_SDK_DIR=" + ShellQuoted(qortest::StageDir() + "/bin/SDK/SDK"), &out), 0) << out;
  CheckLibrary({"Given", "", 1, false, false, false, false, false, true, "My"}, dir);
}

// Covers three kinds of refusal, with the same demand on each: whatever was on disk before the run
// is there unchanged afterwards, and nothing new remains.
TEST(GantrelRefusals, AnExistingFileAFailedWriteAndBadNames) {
  Register(qortest::StageDir());
  const std::string dir = qortest::MakeTempSubdir("project");
  qortest::WriteFile(dir + "/demo.cpp", "mine\n");
  qortest::WriteFile(dir + "/notes.txt", "keep\n");
  std::string out;
  EXPECT_EQ(Gantrel("--name demo --dir " + ShellQuoted(dir), &out), 1) << out;
  EXPECT_NE(out.find("文件已存在：" + dir + "/demo.cpp"), std::string::npos) << out;
  // The complete listing shows that Gantrel wrote none of its other files before noticing the one
  // in the way.
  EXPECT_EQ(qortest::FolderNames(dir), (std::vector<std::string>{"demo.cpp", "notes.txt"}));
  EXPECT_EQ(qortest::ReadFile(dir + "/demo.cpp"), "mine\n");

  // A write that fails half way (the file-size limit stops the long source
  // after the first files were written) takes away what the run wrote,
  // the folder it made too.
  const std::string halfway = qortest::MakeTempSubdir("halfway") + "/demo";
  // Ignoring XFSZ lets a write beyond the limit fail with an error instead of ending the process,
  // so Gantrel gets the chance to clean up. The ignored signal and the limit both carry over
  // through exec.
  EXPECT_EQ(qortest::RunCommand("trap '' XFSZ; ulimit -f 8; exec " + Bin("Gantrel") + " --name demo --dir " +
                                    ShellQuoted(halfway),
                                &out),
            1)
      << out;
  EXPECT_NE(out.find("无法写入 " + halfway + "/demo.cpp"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(halfway)) << qortest::RunOrFail("ls -la " + ShellQuoted(halfway));

  // Exit code 1 stands for a name the wizard refuses, 2 for an argument the command line itself
  // rejects. In the tab case the shell's printf turns the two characters \t into a real tab before
  // Gantrel sees the name.
  const struct {
    const char* args;
    int rc;
    const char* message;
  } cases[] = {
      {"--name 2demo", 1, "工程名称必须以字母开头"},
      {"--name 'my plug'", 1, "工程名称只能包含字母、数字、“_”和“-”"},
      {"--name ''", 1, "请输入工程名称"},
      {"--name demo --soft-name ''", 1, "软件名称不能为空"},
      {"--name demo --soft-name \"$(printf 'a\\tb')\"", 1, "软件名称不能包含控制字符"},
      {"--name demo --commands 6", 2, "--commands takes 1 to 5"},
      {"--name demo --commands 0", 2, "--commands takes 1 to 5"},
  };
  for (const auto& c : cases) {
    // The p folder is not created beforehand, so finding it afterwards would mean that Gantrel
    // made it before checking its input.
    const std::string fresh = qortest::MakeTempSubdir("fresh") + "/p";
    EXPECT_EQ(Gantrel(std::string(c.args) + " --dir " + ShellQuoted(fresh), &out), c.rc) << c.args << "\n" << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.args << "\n" << out;
    EXPECT_FALSE(fs::exists(fresh)) << c.args;
  }
}

}  // namespace

// Printing on the command line, files (open, read-line, write-line …),
// findfile and load.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "afx/crt.h"
#include "afx/encoding.h"
#include "afx/filename.h"
#include "arx/services/adslib.h"
#include "machine.h"

namespace lisp {

namespace {

void NeedFiles(Machine& m) {
  if (!m.options().fileFunctions) Fail(L"file functions are not available here");
}

// A path as the program uses it: "\" separators become "/"; a relative
// one is taken in the first search folder (the drawing's).
std::wstring PathArg(Machine& m, const Value& v) {
  std::wstring path = StrArg(v);
  for (wchar_t& c : path)
    if (c == L'\\') c = L'/';
  if (!path.empty() && path[0] != L'/') {
    std::vector<std::wstring> folders = m.host().SearchFolders();
    if (!folders.empty() && !folders[0].empty()) {
      std::wstring folder = folders[0];
      if (folder.back() != L'/') folder += L'/';
      path = folder + path;
    }
  }
  return path;
}

FileObj* FileArg(const Value& v) {
  if (v.type() != Type::File || !v.As<FileObj>()->open) FailArgType(L"streamp", v);
  return v.As<FileObj>();
}

// Writes text to a file opened for writing, in GBK with CR LF line ends as
// the program's text files are.
void WriteText(FileObj* f, const std::wstring& text) {
  if (!f->writing) FailArgType(L"streamp", Value(f));
  std::wstring crlf;
  crlf.reserve(text.size());
  for (wchar_t c : text) {
    if (c == L'\n') crlf += L'\r';
    crlf += c;
  }
  std::string bytes;
  size_t bad = 0;
  if (!afx::GbkEncode(wxString(crlf), bytes, &bad))
    Fail(L"the text cannot be written in GBK: \"" + text.substr(0, 40) + L"\"");
  if (std::fwrite(bytes.data(), 1, bytes.size(), f->out) != bytes.size()) Fail(L"the file cannot be written: " + f->path);
}

// The output of princ, prin1, print and write-line: a file or the command line.
void Output(Machine& m, const Args& a, size_t fileIndex, const std::wstring& text) {
  if (a.size() > fileIndex && !a[fileIndex].IsNil()) {
    WriteText(FileArg(a[fileIndex]), text);
    return;
  }
  m.host().Print(text);
}

Value Princ(Machine& m, Args& a) {
  if (a.empty()) return m.Quiet();
  Output(m, a, 1, PrintValue(a[0], false));
  return a[0];
}

Value Prin1(Machine& m, Args& a) {
  if (a.empty()) return m.Quiet();
  Output(m, a, 1, PrintValue(a[0], true));
  return a[0];
}

Value Print(Machine& m, Args& a) {
  if (a.empty()) return m.Quiet();
  Output(m, a, 1, L"\n" + PrintValue(a[0], true) + L" ");
  return a[0];
}

Value Terpri(Machine& m, Args&) {
  m.host().Print(L"\n");
  return Value();
}

Value Prompt(Machine& m, Args& a) {
  m.host().Print(StrArg(a[0]));
  return Value();
}

Value Alert(Machine& m, Args& a) {
  m.host().Alert(StrArg(a[0]));
  return Value();
}

Value Open(Machine& m, Args& a) {
  NeedFiles(m);
  const std::wstring path = PathArg(m, a[0]);
  const std::wstring mode = afx::ToLower(StrArg(a[1]));
  if (mode != L"r" && mode != L"w" && mode != L"a") FailArgValue(L"\"" + StrArg(a[1]) + L"\"");
  auto* f = new FileObj;
  Value file(f);
  f->path = path;
  if (mode == L"r") {
    if (!Machine::ReadTextFile(path, f->text, nullptr)) return Value();
  } else {
    struct stat st;
    const std::string bytes = afx::FileNameToBytes(path);
    if (::stat(bytes.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return Value();
    f->out = std::fopen(bytes.c_str(), mode == L"w" ? "wb" : "ab");
    if (!f->out) return Value();
    f->writing = true;
  }
  f->open = true;
  m.NoteOpened(f);
  return file;
}

Value Close(Machine&, Args& a) {
  FileArg(a[0])->Close();
  return Value();
}

Value ReadLine(Machine& m, Args& a) {
  if (a.empty() || a[0].IsNil()) {
    PromptAnswer r = m.host().Prompt(PromptKind::StringWithBlanks, std::wstring(), Value());
    return r.status == PromptAnswer::Ok ? r.value : Value();
  }
  FileObj* f = FileArg(a[0]);
  if (f->writing) FailArgType(L"streamp", a[0]);
  if (f->pos >= f->text.size()) return Value();
  size_t end = f->text.find(L'\n', f->pos);
  if (end == std::wstring::npos) end = f->text.size();
  std::wstring line = f->text.substr(f->pos, end - f->pos);
  f->pos = std::min(end + 1, f->text.size());
  if (!line.empty() && line.back() == L'\r') line.pop_back();
  return MakeStr(std::move(line));
}

Value ReadChar(Machine& m, Args& a) {
  if (a.empty() || a[0].IsNil()) {
    PromptAnswer r = m.host().Prompt(PromptKind::StringWithBlanks, std::wstring(), Value());
    if (r.status != PromptAnswer::Ok || r.value.type() != Type::Str || r.value.As<Str>()->text.empty())
      return Value::Int(10);
    return Value::Int(static_cast<std::int32_t>(r.value.As<Str>()->text[0]));
  }
  FileObj* f = FileArg(a[0]);
  if (f->writing) FailArgType(L"streamp", a[0]);
  if (f->pos >= f->text.size()) return Value();
  wchar_t c = f->text[f->pos++];
  if (c == L'\r' && f->pos < f->text.size() && f->text[f->pos] == L'\n') c = f->text[f->pos++];
  return Value::Int(static_cast<std::int32_t>(c == L'\r' ? L'\n' : c));
}

Value WriteLine(Machine& m, Args& a) {
  const std::wstring& text = StrArg(a[0]);
  Output(m, a, 1, text + L"\n");
  return a[0];
}

Value WriteChar(Machine& m, Args& a) {
  const std::int32_t c = IntArg(a[0]);
  if (c <= 0 || c > 0x10FFFF) FailArgValue(std::to_wstring(c));
  Output(m, a, 1, std::wstring(1, static_cast<wchar_t>(c)));
  return a[0];
}

Value Findfile(Machine& m, Args& a) {
  NeedFiles(m);
  std::wstring found = m.FindFile(StrArg(a[0]));
  return found.empty() ? Value() : MakeStr(std::move(found));
}

Value FileDirectoryP(Machine& m, Args& a) {
  NeedFiles(m);
  return afx::IsFolder(CString(PathArg(m, a[0]))) ? m.True() : Value();
}

Value DirectoryFiles(Machine& m, Args& a) {
  NeedFiles(m);
  const std::wstring dir = a.empty() || a[0].IsNil() ? std::wstring(L".") : PathArg(m, a[0]);
  const std::wstring pattern = a.size() > 1 && !a[1].IsNil() ? StrArg(a[1]) : std::wstring(L"*");
  const std::int32_t mode = a.size() > 2 && !a[2].IsNil() ? IntArg(a[2]) : 0;
  const std::string dirBytes = afx::FileNameToBytes(dir);
  DIR* d = ::opendir(dirBytes.c_str());
  if (!d) return Value();
  std::vector<std::wstring> names;
  while (dirent* e = ::readdir(d)) {
    struct stat st;
    const std::string full = dirBytes + "/" + e->d_name;
    const bool isDir = ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if ((mode < 0 && !isDir) || (mode > 0 && isDir)) continue;
    std::wstring name = afx::FileNameToText(e->d_name);
    if (!qarx::WildcardMatch(wxString(name), wxString(pattern), true)) continue;
    names.push_back(std::move(name));
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  std::vector<Value> items;
  for (std::wstring& n : names) items.push_back(MakeStr(std::move(n)));
  return MakeList(items);
}

Value FileDelete(Machine& m, Args& a) {
  NeedFiles(m);
  const std::string path = afx::FileNameToBytes(PathArg(m, a[0]));
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return Value();
  return ::unlink(path.c_str()) == 0 ? m.True() : Value();
}

class CallTaskOnce final : public Task {
 public:
  explicit CallTaskOnce(Value fn) : m_fn(std::move(fn)) {}
  TaskStep Step(Machine&, Value* result) override {
    if (result) return TaskStep::MakeDone(std::move(*result));
    return TaskStep::MakeCall(m_fn, Args{});
  }

 private:
  Value m_fn;
};

class ValueTask final : public Task {
 public:
  explicit ValueTask(Value v) : m_value(std::move(v)) {}
  TaskStep Step(Machine&, Value*) override { return TaskStep::MakeDone(std::move(m_value)); }

 private:
  Value m_value;
};

bool EndsWithNoCase(const std::wstring& s, const wchar_t* suffix) {
  const std::wstring tail = afx::ToLower(s.size() >= std::wcslen(suffix) ? s.substr(s.size() - std::wcslen(suffix)) : s);
  return tail == suffix;
}

std::unique_ptr<Task> Load(Machine& m, Args& a) {
  std::wstring name = StrArg(a[0]);
  const bool hasFailure = a.size() > 1;
  auto failed = [&](const std::wstring& message) -> std::unique_ptr<Task> {
    if (!hasFailure) Fail(message);
    const Type t = a[1].type();
    if (t == Type::Usubr || t == Type::Subr) return std::make_unique<CallTaskOnce>(a[1]);
    return std::make_unique<ValueTask>(a[1]);
  };
  if (!m.options().fileFunctions) return failed(L"LOAD failed: \"" + name + L"\"");
  for (wchar_t& c : name)
    if (c == L'\\') c = L'/';
  const size_t slash = name.rfind(L'/');
  const size_t dot = name.rfind(L'.');
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) name += L".lsp";
  const std::wstring path = m.FindFile(name);
  if (EndsWithNoCase(name, L".fas") || EndsWithNoCase(name, L".vlx"))
    return failed(L"compiled LISP (.fas/.vlx) cannot be loaded here: " + (path.empty() ? name : path));
  if (path.empty()) return failed(L"LOAD failed: \"" + StrArg(a[0]) + L"\"");
  std::wstring text;
  std::wstring why;
  if (!Machine::ReadTextFile(path, text, &why)) return failed(L"LOAD failed: " + why);
  return MakeTextTask(m, std::move(text));
}

Value Nothing(Machine&, Args&) { return Value(); }


const Builtin kIo[] = {
    LISP_PLAIN(L"princ", Princ, 0, 2),
    LISP_PLAIN(L"prin1", Prin1, 0, 2),
    LISP_PLAIN(L"print", Print, 0, 2),
    LISP_PLAIN(L"terpri", Terpri, 0, 0),
    LISP_PLAIN(L"prompt", Prompt, 1, 1),
    LISP_PLAIN(L"alert", Alert, 1, 1),
    LISP_PLAIN(L"open", Open, 2, 2),
    LISP_PLAIN(L"close", Close, 1, 1),
    LISP_PLAIN(L"read-line", ReadLine, 0, 1),
    LISP_PLAIN(L"read-char", ReadChar, 0, 1),
    LISP_PLAIN(L"write-line", WriteLine, 1, 2),
    LISP_PLAIN(L"write-char", WriteChar, 1, 2),
    LISP_PLAIN(L"findfile", Findfile, 1, 1),
    LISP_PLAIN(L"vl-file-directory-p", FileDirectoryP, 1, 1),
    LISP_PLAIN(L"vl-directory-files", DirectoryFiles, 0, 3),
    LISP_PLAIN(L"vl-file-delete", FileDelete, 1, 1),
    LISP_PLAIN(L"vl-load-com", Nothing, 0, 0),
    LISP_TASKED(L"load", Load, 1, 2),
};

}  // namespace

BuiltinTable IoBuiltins() { return BuiltinTable{kIo, sizeof kIo / sizeof kIo[0]}; }

}  // namespace lisp

/*
 * Carries out merging, page counting and outline writing by handing each job to a separate helper
 * program under a time limit, so this process does no PDF parsing itself. A call checks its
 * arguments, packs a list of strings, sends it over a socket, reads the answer until end of file,
 * and turns the answer into a success flag and a message. Documents exist only as records in
 * memory: opening asks the helper for the page count, adding entries only grows a list, and saving
 * sends the whole list at once. An entry can therefore be added or saved only between opening and
 * closing its document.
 */
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <thread>

#include "afx/filename.h"
#include "afx/spawn.h"
#include "pdfmerge/pdfmerge.h"
#include "wire.h"

namespace pdfmerge {

// The handle a caller holds for one outline entry. It is owned by its document and dies with it,
// so it must not be used as a parent once that document is closed.
class CPdfOutlineEntry {
 public:
  CPdfOutlineEntry(CPdfDocument* owner, long index) : document(owner), index(index) {}
  CPdfDocument* document;
  long index;  // among the document's entries
};

// What is remembered of an open file. items and entries grow together, so entries[i] is the handle
// of items[i]. The handles sit behind unique_ptr because callers keep raw pointers to them, which
// must survive the vector's growth.
class CPdfDocument {
 public:
  struct Item {
    std::string title;  // UTF-8
    long page;
    long parent;  // index of an earlier item, -1 at the top
  };
  CString name;
  std::string path;  // bytes
  long pages = 0;
  std::vector<Item> items;
  std::vector<std::unique_ptr<CPdfOutlineEntry>> entries;
};

namespace {

using Clock = std::chrono::steady_clock;

// The answer of one run of the helper.
struct HelperRun {
  // Failed is the default, so the early returns need only fill in the reason.
  enum class End { Answered, TimedOut, Failed } end = End::Failed;
  std::vector<std::string> fields;
  std::string failure;  // End::Failed: why
};

std::string ProgramFolder() {
  char path[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string p(path, static_cast<size_t>(n));
  const size_t slash = p.rfind('/');
  return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
}

bool IsProgram(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Runs the helper on one request, for at most limit. A helper that is not
// done by then is ended with its process group.
HelperRun RunHelper(const std::string& helper, const std::string& request, std::chrono::seconds limit) {
  HelperRun run;
  // Sockets rather than pipes: sending to a helper that has gone answers an
  // error instead of raising SIGPIPE in this process.
  int input[2];
  int output[2];
  // Close-on-exec keeps this process's ends out of the helper. If it inherited a copy of input[0],
  // it would never see the end of its own request.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0) {
    run.failure = std::strerror(errno);
    return run;
  }
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, output) != 0) {
    run.failure = std::strerror(errno);
    close(input[0]);
    close(input[1]);
    return run;
  }
  // A process group of its own, to be ended whole.
  afx::SpawnOptions options;
  options.input = input[1];
  options.output = output[1];
  options.apart = afx::SpawnOptions::Apart::ProcessGroup;
  const int pid = afx::SpawnProcess({helper}, options, &run.failure);
  // The helper's ends must be closed here: while this process held output[1], reading output[0]
  // could never report end of file.
  close(input[1]);
  close(output[1]);
  if (pid < 0) {
    close(input[0]);
    close(output[0]);
    return run;
  }
  // Only this side is made non-blocking; each end of a pair has its own flags, so the helper's
  // ends are unaffected.
  SetNonBlocking(input[0]);
  SetNonBlocking(output[0]);

  const auto deadline = Clock::now() + limit;
  size_t sent = 0;
  int toHelper = input[0];
  std::string answer;
  bool answered = false;
  // Sending and receiving share one loop, since a helper that answers before it has read
  // everything could otherwise leave both sides waiting on full buffers.
  while (!answered && Clock::now() < deadline) {
    pollfd fds[2];
    int n = 0;
    if (toHelper >= 0) fds[n++] = {toHelper, POLLOUT, 0};
    fds[n++] = {output[0], POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // The wait is kept between 1 and 1000 ms. With 60 s left it is 1000, and the deadline is
    // looked at again each second; a remainder of zero or below becomes 1, as a negative timeout
    // would make poll wait without end.
    if (poll(fds, static_cast<nfds_t>(n), static_cast<int>(std::clamp<long long>(left, 1, 1000))) < 0 && errno != EINTR)
      break;
    // Slot 0 belongs to the sending socket only while that is open; afterwards the answer's socket
    // takes the slot, hence the test of toHelper first.
    if (toHelper >= 0 && fds[0].revents != 0) {
      const ssize_t w = send(toHelper, request.data() + sent, request.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (w > 0) sent += static_cast<size_t>(w);
      // Counting the request as sent closes the socket but keeps the loop reading, so an answer
      // given before the helper stopped reading still arrives.
      if (w < 0 && errno != EAGAIN && errno != EINTR) sent = request.size();  // it stopped reading
      if (sent == request.size()) {
        close(toHelper);  // the end of the request
        toHelper = -1;
      }
    }
    char buffer[4096];
    // Reads whatever is there, whatever poll reported: the socket does not block, so an empty one
    // gives an error and leaves the inner loop. Only a read of 0, the end of file, completes the
    // answer.
    for (;;) {
      const ssize_t r = read(output[0], buffer, sizeof buffer);
      if (r > 0) {
        answer.append(buffer, static_cast<size_t>(r));
        continue;
      }
      if (r == 0) answered = true;
      break;
    }
  }
  if (toHelper >= 0) close(toHelper);
  close(output[0]);

  // The helper ends right after its answer; one that does not (or has not
  // answered) by the deadline is ended.
  int status = 0;
  bool reaped = false;
  while (!reaped && Clock::now() < deadline) {
    const pid_t w = waitpid(pid, &status, WNOHANG);
    // ECHILD means there is no such child left to wait for. status then stays 0, which reads as a
    // normal exit below.
    if (w == pid || (w < 0 && errno == ECHILD)) {
      reaped = true;
      break;
    }
    if (!answered) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!reaped) {
    // Signalled before the final waitpid, because until the child is reaped its pid cannot pass to
    // another process. The blocking wait then leaves no zombie behind.
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.end = HelperRun::End::TimedOut;
    return run;
  }
  // The exit status does not decide success; it only words the failure when the answer cannot be
  // unpacked or is empty. An Answered run thus has at least one field, which Ask relies on.
  if (!wire::Unpack(answer, run.fields) || run.fields.empty()) {
    run.failure = WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status)) : "no answer";
    return run;
  }
  run.end = HelperRun::End::Answered;
  return run;
}

CString Text(const std::string& utf8) { return CString(utf8); }

class Component final : public IPdfComponent {
 public:
  Component(std::string helper, int seconds) : m_helper(std::move(helper)), m_limit(seconds) {}

  void Merge(const std::vector<CString>& sources, long count, const CString& target, CString& message,
             bool& success) override {
    success = false;
    message.clear();
    if (count <= 0) {
      message = L"没有要合并的文件";
      return;
    }
    if (static_cast<size_t>(count) > sources.size()) {
      message.Format(L"文件数目%ld多于给出的%d个文件", count, static_cast<int>(sources.size()));
      return;
    }
    if (target.IsEmpty()) {
      message = L"没有给出目标文件";
      return;
    }
    // Only the first count files take part: with count 3 and four sources, the fourth is neither
    // checked nor sent. The helper's source numbers index this list.
    const std::vector<CString> used(sources.begin(), sources.begin() + count);
    for (const CString& source : used)
      if (!CheckSource(source, message)) return;
    std::vector<std::string> request = {"merge", afx::FileNameToBytes(target)};
    for (const CString& source : used) request.push_back(afx::FileNameToBytes(source));
    success = Ask(request, used, target, message, nullptr);
  }

  void Open(const CString& file, long mode, CPdfDocument*& document, CString& message, bool& success) override {
    document = nullptr;
    success = false;
    message.clear();
    if (mode != 0) {
      message.Format(L"打开方式%ld无效", mode);
      return;
    }
    if (!CheckSource(file, message)) return;
    std::string pages;
    if (!Ask({"pages", afx::FileNameToBytes(file)}, {file}, CString(), message, &pages)) return;
    auto opened = std::make_unique<CPdfDocument>();
    opened->name = file;
    opened->path = afx::FileNameToBytes(file);
    // Text that is no number gives 0 pages, and AddEntry then refuses every page index.
    opened->pages = std::atol(pages.c_str());
    document = opened.get();
    m_documents.push_back(std::move(opened));
    success = true;
  }

  void Close(CPdfDocument* document, CString& message, bool& success) override {
    message.clear();
    const auto it = Find(document);
    success = it != m_documents.end();
    if (!success) {
      message = L"文档没有打开";
      return;
    }
    // Destroys the document with its entries; items not saved by now are lost.
    m_documents.erase(it);
  }

  void Save(CPdfDocument* document, const CString& file, CString& message, bool& success) override {
    success = false;
    message.clear();
    if (Find(document) == m_documents.end()) {
      message = L"文档没有打开";
      return;
    }
    if (file.IsEmpty()) {
      message = L"没有给出目标文件";
      return;
    }
    // Each item adds three fields in a flat list. A top entry A on the first page with B under it
    // on the second gives A, 0, -1, B, 1, 0 after the two paths.
    std::vector<std::string> request = {"outline", document->path, afx::FileNameToBytes(file)};
    for (const CPdfDocument::Item& item : document->items) {
      request.push_back(item.title);
      request.push_back(std::to_string(item.page));
      request.push_back(std::to_string(item.parent));
    }
    success = Ask(request, {document->name}, file, message, nullptr);
  }

  void AddEntry(CPdfDocument* document, const CString& title, long pageIndex, CPdfOutlineEntry*& entry,
                CString& message, CPdfOutlineEntry* parent, bool& success) override {
    entry = nullptr;
    success = false;
    message.clear();
    if (Find(document) == m_documents.end()) {
      message = L"文档没有打开";
      return;
    }
    if (pageIndex < 0 || pageIndex >= document->pages) {
      message.Format(L"页码%ld超出范围（共%ld页）", pageIndex, document->pages);
      return;
    }
    if (parent != nullptr && parent->document != document) {
      message = L"上级书签不属于这个文档";
      return;
    }
    // The index is taken before the push, so it is the new item's own place. A parent has to exist
    // before its child, which keeps every parent index smaller than the child's.
    const long index = static_cast<long>(document->items.size());
    document->items.push_back({title.ToUtf8String(), pageIndex, parent != nullptr ? parent->index : -1});
    document->entries.push_back(std::make_unique<CPdfOutlineEntry>(document, index));
    entry = document->entries.back().get();
    success = true;
  }

 private:
  // Compares addresses without following the pointer, so null or a closed document is simply not
  // found. The public methods call it before they touch the document.
  std::vector<std::unique_ptr<CPdfDocument>>::iterator Find(const CPdfDocument* document) {
    return std::find_if(m_documents.begin(), m_documents.end(),
                        [document](const std::unique_ptr<CPdfDocument>& d) { return d.get() == document; });
  }

  // A missing input is named at once, without the helper.
  static bool CheckSource(const CString& source, CString& message) {
    struct stat st {};
    if (stat(afx::FileNameToBytes(source).c_str(), &st) != 0) {
      message.Format(L"找不到文件%s", source);
      return false;
    }
    if (!S_ISREG(st.st_mode)) {
      message.Format(L"%s不是普通文件", source);
      return false;
    }
    return true;
  }

  // Runs a request; true on "ok" (its value into *value). Otherwise the
  // message names the file the helper blames.
  bool Ask(const std::vector<std::string>& request, const std::vector<CString>& sources, const CString& target,
           CString& message, std::string* value) {
    const HelperRun run = RunHelper(m_helper, wire::Pack(request), std::chrono::seconds(m_limit));
    if (run.end == HelperRun::End::TimedOut) {
      message = kMergeTimeOutText;
      return false;
    }
    if (run.end == HelperRun::End::Failed) {
      message.Format(L"PDF合并程序%s没有完成：%s", Text(m_helper), Text(run.failure));
      return false;
    }
    const std::vector<std::string>& f = run.fields;
    if (f[0] == "ok" && f.size() == 2) {
      if (value != nullptr) *value = f[1];
      return true;
    }
    if (f[0] != "error" || f.size() != 3) {
      message = L"PDF合并程序的回答无效";
      return false;
    }
    CString named;
    if (f[1] == "target") {
      named = target;
    } else if (f[1].rfind("source ", 0) == 0) {
      // The number starts after the 7 characters of "source " and counts from 0: "source 2" names
      // the third file. A negative number turns huge in the cast and fails the range test, leaving
      // the message without a name.
      const size_t i = static_cast<size_t>(std::atol(f[1].c_str() + 7));
      if (i < sources.size()) named = sources[i];
    }
    if (named.IsEmpty())
      message = Text(f[2]);
    else
      message.Format(L"%s：%s", named, Text(f[2]));
    return false;
  }

  std::string m_helper;
  int m_limit;
  std::vector<std::unique_ptr<CPdfDocument>> m_documents;
};

}  // namespace

// Gives null when the helper is not an executable regular file, so callers must test the result. A
// time below 1 second is replaced by the default.
std::unique_ptr<IPdfComponent> CreatePdfComponent(int mergeFileTime, const std::string& helperPath) {
  const std::string helper = helperPath.empty() ? ProgramFolder() + "/qorpdfmerge" : helperPath;
  if (!IsProgram(helper)) return nullptr;
  return std::make_unique<Component>(helper, mergeFileTime >= 1 ? mergeFileTime : kDefaultMergeFileTime);
}

}  // namespace pdfmerge

/*
 * Fetches one http or https address into a local file through libcurl, with an optional progress
 * window. DownloadHttpFile checks the address, lets curl write the body to a temporary file beside
 * the target, and renames it over the target only after a complete answer 200. While curl runs,
 * OnBody and OnProgress share one CTransfer, in which they note why they stopped the transfer.
 * DownloadHttpFile reads those notes afterwards to choose the message, since curl's own code
 * cannot tell the cases apart.
 */
#include "qorupdate/download.h"

#include <curl/curl.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "afx/filename.h"
#include "afx/folders.h"
#include "mainui/uiseams.h"
#include "qorupdate/updatetexts.h"
#include "registry/winreg.h"

namespace {

// Null means that downloads run without a window.
ProgressFactory g_progressFactory = nullptr;

// Used when the server announces no length: 69632 bytes, which lies below kWindowThreshold, so
// such a download shows no window.
constexpr long long kAssumedLength = 0x11000;
constexpr long long kBlock = 1024;
// Each full 40 MiB of length adds one block to a step, which keeps the bar's upper bound at 40960
// or less.
constexpr long long kBytesPerStepUnit = 41943040;
constexpr long long kWindowThreshold = 102400;

// One download's state as curl's callbacks see it.
struct CTransfer {
  int fd = -1;
  // Borrowed from DownloadHttpFile's caller and valid only during that call.
  const CDownloadSettings* settings = nullptr;
  CString caption;
  std::unique_ptr<IDownloadProgress> progress;
  CProgressPlan plan;
  bool planned = false;
  long long received = 0;
  // Steps already sent to the window; OnBody sends just the difference.
  long long stepsDone = 0;
  // 0 while nothing failed to be written.
  int writeErrno = 0;
  bool tooLarge = false;
  bool cancelled = false;
  bool wrongStatus = false;
  CURL* curl = nullptr;
};

void ShowMessage(const CString& text) { qorui::MessageBox(text, update::kCaption, MB_OK | MB_ICONINFORMATION); }

// Once the headers are in: the length the bar is planned on, and the window.
void StartProgress(CTransfer& t) {
  // OnBody calls this for every piece of data; only the first call plans.
  if (t.planned) return;
  t.planned = true;
  curl_off_t length = -1;
  curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  t.plan = PlanProgress(length >= 0 ? static_cast<long long>(length) : -1);
  if (!t.plan.window || !g_progressFactory) return;
  t.progress = g_progressFactory();
  // A window that cannot be created is dropped and the download goes on without it.
  if (!t.progress || !t.progress->Create()) {
    t.progress.reset();
    return;
  }
  t.progress->SetCaption(t.caption);
  CString status;
  status.Format(L"正在下载升级程序（%.1f MB）......", static_cast<double>(t.plan.length) / 1024.0 / 1024.0);
  t.progress->SetStatus(status);
  t.progress->SetRange(0, t.plan.upper);
  t.progress->SetStep(1);
}

// Cancel pressed: the user is asked; Yes stops the download.
bool CancelConfirmed(CTransfer& t) {
  if (!t.progress || !t.progress->CheckCancel()) return false;
  // Any answer but Yes lets the transfer continue.
  if (qorui::MessageBox(L"网络升级程序已经启动，确实需要取消吗？", update::kCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return false;
  t.cancelled = true;
  return true;
}

long Status(CURL* curl) {
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

// Curl ends the transfer with the same write error for each abort here, so the flag or errno
// telling the reason is set before returning.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<CTransfer*>(user);
  const size_t n = size * count;
  // Only the answer 200 carries the file; an error page is never kept.
  if (Status(t.curl) != 200) {
    // Redirects are not followed, so the body of a 302 ends here too.
    t.wrongStatus = true;
    return CURL_WRITEFUNC_ERROR;
  }
  StartProgress(t);
  // Checked before writing, so the file never grows past the limit even when no length was
  // announced.
  if (t.settings->maxBytes && static_cast<unsigned long long>(t.received) + n > t.settings->maxBytes) {
    t.tooLarge = true;
    return CURL_WRITEFUNC_ERROR;
  }
  // write() may take fewer bytes than offered, so the rest is offered again.
  for (size_t done = 0; done < n;) {
    const ssize_t w = ::write(t.fd, data + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      // A write of 0 bytes sets no errno; it is reported as a full disk.
      t.writeErrno = w < 0 ? errno : ENOSPC;
      return CURL_WRITEFUNC_ERROR;
    }
    done += static_cast<size_t>(w);
  }
  t.received += static_cast<long long>(n);
  if (t.progress) {
    // The bar moves by whole 1024-byte blocks, one step every k of them.
    const long long steps = t.received / kBlock / t.plan.blocksPerStep;
    // Steps come from the running total, so remainders under 1024 bytes are not lost: at one block
    // per step, 1500 bytes give 1 step, and 3000 give 2, of which one is new.
    for (; t.stepsDone < steps; ++t.stepsDone) t.progress->StepIt();
    if (CancelConfirmed(t)) return CURL_WRITEFUNC_ERROR;
  }
  return n;
}

// Called while the transfer waits too, so Cancel works on a stalled server.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& t = *static_cast<CTransfer*>(user);
  // A nonzero answer makes curl abort the transfer.
  return CancelConfirmed(t) ? 1 : 0;
}

// Several curl codes share one text; those not listed get curl's own description.
CString CurlFailure(CURLcode rc) {
  switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return L"找不到服务器";
    case CURLE_COULDNT_CONNECT: return L"无法连接服务器";
    case CURLE_OPERATION_TIMEDOUT: return L"连接超时或网络长时间没有数据";
    case CURLE_PARTIAL_FILE: return L"文件没有下载完整";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CONNECT_ERROR: return L"服务器的安全证书无法验证";
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR: return L"服务器没有应答";
    default: return CString(curl_easy_strerror(rc));
  }
}

std::string Utf8(const CString& s) { return s.ToUtf8String(); }

}  // namespace

// Answers the previous factory so that the caller can put it back.
ProgressFactory SetProgressFactory(ProgressFactory factory) {
  ProgressFactory previous = g_progressFactory;
  g_progressFactory = factory;
  return previous;
}

CString ProgressPercentText(int position, int lower, int upper) {
  // The product is formed in 64 bits, since position times 100 can exceed an int. An empty range
  // gives 0 instead of dividing by zero.
  int percent = upper > lower ? static_cast<int>(static_cast<long long>(position - lower) * 100 / (upper - lower)) : 0;
  // Above 100 the figure starts again: 150 of 100 shows 50%, while exactly 100 stays.
  if (percent != 100) percent %= 100;
  CString text;
  text.Format(L"%d%c", percent, L'%');
  return text;
}

// Example: 41943040 bytes give 41943040 / 41943040 + 1 = 2 blocks per step and 40960 / 2 + 1 =
// 20481 as upper bound. A complete file makes 20480 steps, one short of that bound.
CProgressPlan PlanProgress(long long length) {
  CProgressPlan plan;
  plan.length = length >= 0 ? length : kAssumedLength;
  plan.blocksPerStep = static_cast<int>(plan.length / kBytesPerStepUnit + 1);
  plan.upper = static_cast<int>(plan.length / kBlock / plan.blocksPerStep + 1);
  plan.window = plan.length > kWindowThreshold;
  return plan;
}

CDownloadSettings ReadDownloadSettings() {
  CDownloadSettings settings;
  DWORD value = 0;
  if (qreg::ReadDword(HKEY_CURRENT_USER, update::kSettingsKey, L"ConnectTimeout", value) == ERROR_SUCCESS && value > 0)
    settings.connectTimeout = static_cast<long>(value);
  // Zero is ignored like a missing value: to curl a low-speed time of 0 means no stall check at
  // all.
  if (qreg::ReadDword(HKEY_CURRENT_USER, update::kSettingsKey, L"StallTimeout", value) == ERROR_SUCCESS && value > 0)
    settings.stallTimeout = static_cast<long>(value);
  return settings;
}

BOOL GetTempDownloadFolder(CString& folder, BOOL trailingSlash) {
  folder = afx::GetTempFolder();
  if (folder.IsEmpty()) return FALSE;
  // Adds a slash only where none is, or strips all trailing ones; the length test keeps the root
  // folder "/" from becoming empty.
  if (trailingSlash) {
    if (!folder.EndsWith(L"/")) folder += L"/";
  } else {
    while (folder.GetLength() > 1 && folder.EndsWith(L"/")) folder.RemoveLast();
  }
  return TRUE;
}

// Failures up to the creation of the temporary file leave an earlier file at the target alone;
// later ones remove it along with the temporary file.
BOOL DownloadHttpFile(const CString& address, const CString& localPath, const CString& name, const CString& version,
                      const CDownloadSettings& settings, BOOL* cancelled) {
  if (cancelled) *cancelled = FALSE;
  // Runs once per process; later calls reuse the result.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  // Only http and https: other services (ftp, file …) are refused as the
  // original refused everything but http.
  bool addressOk = false;
  if (CURLU* url = curl_url()) {
    char* scheme = nullptr;
    char* host = nullptr;
    // Without flags curl refuses a text that has no scheme, so an empty address fails here.
    if (curl_url_set(url, CURLUPART_URL, Utf8(address).c_str(), 0) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_HOST, &host, 0) == CURLUE_OK)
      addressOk = (strcmp(scheme, "http") == 0 || strcmp(scheme, "https") == 0) && host && *host;
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(url);
  }
  if (!addressOk || !initialised) {
    ShowMessage(L"指定的安装程序下载路径不存在，请稍候重试！");
    return FALSE;
  }

  const std::string target = afx::FileNameToBytes(localPath);
  // In the target's own folder, so that the final rename stays on one file system and replaces the
  // target in one step.
  std::string temporary = target + ".XXXXXX";
  CTransfer t;
  t.settings = &settings;
  t.caption.Format(L"升级 %s%s", name, version);
  t.fd = mkstemp(temporary.data());
  if (t.fd < 0) {
    // Kept at once, because later calls may change errno.
    const int e = errno;
    ShowMessage(CString(L"下载失败（无法写入文件：") + localPath + L"，" + CString(strerror(e)) + L"）");
    return FALSE;
  }

  CURL* curl = curl_easy_init();
  t.curl = curl;
  curl_slist* headers = curl_slist_append(nullptr, "Accept: text/*");
  headers = curl_slist_append(headers, "User-Agent:HttpClient");
  char errorText[CURL_ERROR_SIZE] = "";
  // Stays a failure when curl or the header list could not be set up.
  CURLcode rc = CURLE_FAILED_INIT;
  if (curl && headers) {
    curl_easy_setopt(curl, CURLOPT_URL, Utf8(address).c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect comes back with its own status and counts as a failure.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, settings.connectTimeout);
    // Less than 1 byte a second for stallTimeout seconds ends the transfer as timed out. There is
    // no limit on the total time.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, settings.stallTimeout);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    // Curl calls OnProgress only when this is 0.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024L);
    // A length above the limit is refused before its body comes.
    if (settings.maxBytes)
      curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.maxBytes));
    rc = curl_easy_perform(curl);
  }
  // Must be read before curl_easy_cleanup frees the handle.
  const long status = curl ? Status(curl) : 0;
  if (rc == CURLE_OK && status == 200) StartProgress(t);  // an empty body still ends the bar's run
  if (t.progress) t.progress->DestroyWindow();
  t.progress.reset();
  // close() can report a delayed write error; it counts only if nothing failed earlier.
  if (::close(t.fd) != 0 && rc == CURLE_OK && !t.writeErrno) t.writeErrno = errno;
  curl_slist_free_all(headers);
  if (curl) curl_easy_cleanup(curl);

  // The rename stands last, so it runs only when all the other conditions hold.
  const bool ok = rc == CURLE_OK && status == 200 && !t.writeErrno &&
                  ::rename(temporary.c_str(), target.c_str()) == 0;
  if (ok) return TRUE;
  // Saved before unlink can change it; used only in the last branch below, which is reached just
  // when the rename failed.
  const int renameErrno = errno;
  ::unlink(temporary.c_str());
  ::unlink(target.c_str());
  // The user has already confirmed the cancel, so no failure box follows.
  if (t.cancelled) {
    if (cancelled) *cancelled = TRUE;
    return FALSE;
  }
  CString failure;
  // The transfer's own notes go before curl's code, which after an abort in OnBody would say only
  // that writing failed.
  if (t.writeErrno) failure = CString(L"无法写入文件：") + localPath + L"，" + CString(strerror(t.writeErrno));
  else if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) failure = L"文件过大";
  else if (t.wrongStatus || (rc == CURLE_OK && status != 200)) failure.Format(L"HTTP %d", static_cast<int>(status));
  else if (rc != CURLE_OK) failure = CurlFailure(rc);
  else failure = CString(L"无法写入文件：") + localPath + L"，" + CString(strerror(renameErrno));
  ShowMessage(L"下载失败（" + failure + L"）");
  return FALSE;
}

// The running object table, with servers inside this process (each served
// by a thread of its own standing in for a host's main thread).
#include "rot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>

#include <filesystem>
#include <thread>

#include "com/afxdisp.h"
#include "com/server.h"
#include "testsupport/testenv.h"

namespace {

const CLSID kClsid = {0x0A1B2C3D, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};

class Named : public com::CServedObject {
 public:
  explicit Named(int id) : m_id(id) {}
  HRESULT Invoke(DISPID, WORD, const std::vector<VARIANT>&, VARIANT* result, EXCEPINFO*) override {
    com::SetResult(result, static_cast<LONG>(m_id));
    return S_OK;
  }

 private:
  int m_id;
};

// A server of kClsid answering `id` to every call, run on its own thread.
class LocalServer {
 public:
  explicit LocalServer(int id)
      : m_object(new Named(id)), m_server({kClsid}, [this](REFCLSID, IDispatch** out) {
          m_object->AddRef();
          *out = m_object;
          return S_OK;
        }) {
    std::string why;
    EXPECT_TRUE(m_server.Start(&why)) << why;
    m_thread = std::thread([this] { m_server.RunLoop(); });
  }
  ~LocalServer() {
    m_server.Quit();
    m_thread.join();
    m_server.Shutdown();
    m_object->Release();
  }
  com::CAutomationServer& server() { return m_server; }

 private:
  Named* m_object;
  com::CAutomationServer m_server;
  std::thread m_thread;
};

int ActiveId() {
  IUnknown* unknown = nullptr;
  if (FAILED(GetActiveObject(kClsid, nullptr, &unknown))) return -1;
  COleDispatchDriver d(static_cast<IDispatch*>(unknown));
  LONG id = 0;
  d.GetProperty(1, VT_I4, &id);
  return id;
}

TEST(RunningObjectTableTest, AnswersTheMostRecentlyAnnouncedLiveServer) {
  EXPECT_EQ(ActiveId(), -1);
  {
    LocalServer first(1);
    EXPECT_EQ(ActiveId(), 1);
    {
      LocalServer second(2);
      EXPECT_EQ(com::rot::Live(kClsid).size(), 2u);
      EXPECT_EQ(ActiveId(), 2);
    }
    EXPECT_EQ(ActiveId(), 1);  // withdrawn at shutdown
  }
  EXPECT_EQ(ActiveId(), -1);
  EXPECT_TRUE(std::filesystem::is_empty(com::rot::Folder()));
}

TEST(RunningObjectTableTest, StaleAndBrokenEntriesAreIgnoredAndRemoved) {
  LocalServer live(3);
  const std::string dir = com::rot::Folder();
  const std::string prefix = dir + "/" + com::rot::GuidText(kClsid);
  // A process that has ended, our own pid with another start time (a
  // reused pid), an entry that is no entry, and one naming another class.
  const int dead = fork();
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  const std::string deadSocket = qortest::ScratchDir() + "/run/dead.sock";
  qortest::WriteFile(prefix + "-1.json", "{\"clsid\":\"" + com::rot::GuidText(kClsid) + "\",\"pid\":" +
                                             std::to_string(dead) + ",\"start\":1,\"announced\":9999999999999999999,\"socket\":\"" +
                                             deadSocket + "\"}");
  qortest::WriteFile(prefix + "-2.json", "{\"clsid\":\"" + com::rot::GuidText(kClsid) + "\",\"pid\":" +
                                             std::to_string(getpid()) + ",\"start\":1,\"announced\":1,\"socket\":\"/x\"}");
  qortest::WriteFile(prefix + "-3.json", "{not json");
  qortest::WriteFile(prefix + "-4.json", "{\"clsid\":\"{00000000-0000-0000-0000-000000000001}\",\"pid\":1,"
                                         "\"start\":1,\"announced\":1,\"socket\":\"/x\"}");
  EXPECT_EQ(ActiveId(), 3);
  const auto entries = com::rot::Live(kClsid);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].pid, getpid());
  for (int k = 1; k <= 4; ++k) EXPECT_FALSE(std::filesystem::exists(prefix + "-" + std::to_string(k) + ".json")) << k;
}

TEST(RunningObjectTableTest, AnnouncementsArePrivate) {
  LocalServer live(4);
  struct stat st {};
  ASSERT_EQ(stat(com::rot::Folder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(live.server().SocketPath().c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0077, 0u);
  for (const auto& e : com::rot::Live(kClsid)) {
    ASSERT_EQ(stat(e.file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
  }
}

TEST(RunningObjectTableTest, LastClientGoneIsReportedOnTheServingThread) {
  Named* object = new Named(5);
  com::CAutomationServer server({kClsid}, [object](REFCLSID, IDispatch** out) {
    object->AddRef();
    *out = object;
    return S_OK;
  });
  ASSERT_TRUE(server.Start());
  int gone = 0;
  server.SetLastClientGoneCallback([&] { ++gone; });
  std::atomic<bool> stop{false};
  std::thread serving([&] {
    while (!stop) server.RunOnce(20);
  });
  EXPECT_EQ(ActiveId(), 5);
  for (int k = 0; k < 500 && gone == 0; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  stop = true;
  serving.join();
  EXPECT_EQ(gone, 1);
  EXPECT_EQ(server.ClientCount(), 0);
  server.Shutdown();
  object->Release();
}

}  // namespace

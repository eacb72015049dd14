#include "fixtureserver.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "afx/spawn.h"

#ifndef QOR_FIXTURE_SERVER
#error QOR_FIXTURE_SERVER must name fixture_server.py
#endif

void CFixtureServer::ClearProxies() {
  for (const char* v : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy",
                        "NO_PROXY", "ftp_proxy", "FTP_PROXY"})
    unsetenv(v);
}

CFixtureServer::CFixtureServer(const std::string& root, const std::string& cert, const std::string& key)
    : m_tls(!cert.empty()), m_log(root + "/../server-" + std::to_string(getpid()) + "-" +
                                  std::to_string(reinterpret_cast<uintptr_t>(this)) + ".log") {
  ClearProxies();
  std::ofstream(m_log).close();
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0) return;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return;
  }
  std::vector<std::string> argv = {"/usr/bin/python3", QOR_FIXTURE_SERVER, "--root", root, "--log", m_log};
  if (m_tls) argv.insert(argv.end(), {"--cert", cert, "--key", key});
  afx::SpawnOptions options;
  options.input = in[0];
  options.output = out[1];
  options.apart = afx::SpawnOptions::Apart::ProcessGroup;
  m_pid = afx::SpawnProcess(argv, options);
  close(in[0]);
  close(out[1]);
  m_stdin = in[1];
  // The first line it writes is the port, once it listens.
  std::string line;
  char c;
  while (m_pid > 0 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  m_port = std::atoi(line.c_str());
}

CFixtureServer::~CFixtureServer() {
  if (m_stdin >= 0) close(m_stdin);
  if (m_pid > 0) {
    kill(-m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
  }
}

std::string CFixtureServer::Url(const std::string& path) const {
  return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + "/" + path;
}

std::string CFixtureServer::Log() const {
  std::ifstream in(m_log);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

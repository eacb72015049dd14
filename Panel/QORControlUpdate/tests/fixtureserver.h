// The local web server of the updater's tests and benchmark
// (fixture_server.py on 127.0.0.1, a port of its own), started with the
// proxies of the environment cleared so that nothing leaves the machine.
#pragma once

#include <string>

class CFixtureServer {
 public:
  // root: the folder served; tls: serve https with the certificate and key.
  explicit CFixtureServer(const std::string& root, const std::string& cert = {}, const std::string& key = {});
  ~CFixtureServer();
  CFixtureServer(const CFixtureServer&) = delete;
  CFixtureServer& operator=(const CFixtureServer&) = delete;

  bool Running() const { return m_port > 0; }
  // "http://127.0.0.1:PORT/" + path (https with a certificate).
  std::string Url(const std::string& path) const;
  // The paths asked for so far, one a line.
  std::string Log() const;

  // Clears every proxy variable of the environment.
  static void ClearProxies();

 private:
  int m_pid = -1;
  int m_stdin = -1;
  int m_port = 0;
  bool m_tls = false;
  std::string m_log;
};

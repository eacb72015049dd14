// What the updater's tests share: signify keys and signatures made by
// signify-openbsd, a progress window that records, scripted answers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "afx/cstring.h"
#include "qorupdate/download.h"

namespace updatetest {

// The GBK bytes of a text (the test fails when one has no GBK form).
std::string Gbk(const wchar_t* text);

// A key pair made by signify-openbsd in folder; answers the public key's path.
std::string MakeKeyPair(const std::string& folder, const std::string& name, std::string* secret = nullptr);
// Signs file with the secret key into file + ".sig".
void Sign(const std::string& secret, const std::string& file);
// A self-signed certificate for 127.0.0.1 and its key in folder
// (cert.pem, key.pem).
void MakeSelfSignedCertificate(const std::string& folder);

// A progress window that records what the download asked of it and presses
// Cancel at the given step (0: never).
struct CProgressLog {
  int created = 0;
  int destroyed = 0;
  int lower = -1;
  int upper = -1;
  int steps = 0;
  CString caption;
  CString status;
  int cancelAtStep = 0;
  bool cancelPressed = false;
};
CProgressLog& Progress();
// Installs the recording window for the life of the object.
class CRecordedProgress {
 public:
  CRecordedProgress();
  ~CRecordedProgress();
};

}  // namespace updatetest

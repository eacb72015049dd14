// Checking a downloaded file against its signify signature (Ed25519) and
// the publisher keys the updater trusts.
#pragma once

#include <string>
#include <vector>

#include "afx/cstring.h"

// One signify public key: its key number and the Ed25519 key.
struct CPublisherKey {
  unsigned char keyNumber[8] = {};
  unsigned char key[32] = {};
};

// Reads a file of signify public keys (each an "untrusted comment:" line and
// a base64 line; several may follow one another). FALSE, with the reason,
// when it cannot be read, holds no key, holds a malformed one, or others
// than its owner (or root) may change it or the folder it lies in.
BOOL ReadPublisherKeys(const CString& path, std::vector<CPublisherKey>& keys, CString& why);

// TRUE when signature (the text of a .sig file) is a signify Ed25519
// signature of the file's bytes by one of the keys (found by key number).
BOOL VerifySignedFile(const CString& file, const std::string& signature, const std::vector<CPublisherKey>& keys,
                      CString& why);

/*
 * Decides whether a file carries an Ed25519 signature made by one of the known publisher keys.
 * DecodeBlocks serves both public functions: it turns each pair of comment and base64 lines into a
 * block of 2 marker bytes, 8 bytes of key number and then the key or signature. ReadPublisherKeys
 * fills the key list, which VerifySignedFile needs to find the key by its number before OpenSSL
 * checks the file's bytes.
 */
#include "qorupdate/signature.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "afx/filename.h"

namespace {

constexpr const char kCommentPrefix[] = "untrusted comment: ";
constexpr size_t kPublicKeyBytes = 2 + 8 + 32;
constexpr size_t kSignatureBytes = 2 + 8 + 64;

// The base64 lines of a signify file, decoded, each of the expected size.
bool DecodeBlocks(const std::string& text, size_t size, std::vector<std::string>& blocks) {
  std::istringstream in(text);
  std::string line;
  // Flips between the two kinds of line: a comment must come first, and exactly one data line must
  // follow it.
  bool expectData = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (!expectData) {
      if (line.rfind(kCommentPrefix, 0) != 0) return false;
      expectData = true;
      continue;
    }
    expectData = false;
    // Four characters give three bytes; the 3 extra leave room for an incomplete last group, which
    // is refused below.
    std::string bytes(line.size() / 4 * 3 + 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                  reinterpret_cast<const unsigned char*>(line.data()), static_cast<int>(line.size()));
    if (n < 0 || line.size() % 4 != 0) return false;
    // EVP_DecodeBlock counts the padding as bytes.
    size_t length = static_cast<size_t>(n);
    // A signature's 74 bytes take 100 characters with one "=": the decoder counts 75, and the
    // correction gives 74.
    if (line.size() >= 1 && line[line.size() - 1] == '=') --length;
    if (line.size() >= 2 && line[line.size() - 2] == '=') --length;
    if (length != size || bytes.compare(0, 2, "Ed") != 0) return false;
    bytes.resize(length);
    blocks.push_back(bytes);
  }
  // False when the text ends after a comment line. An empty text passes with no blocks, so callers
  // check their number.
  return !expectData;
}

// A foreign owner counts as well, because an owner can change the mode at will.
bool OthersMayWrite(const struct stat& st) {
  return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 || (st.st_uid != getuid() && st.st_uid != 0);
}

}  // namespace

BOOL ReadPublisherKeys(const CString& path, std::vector<CPublisherKey>& keys, CString& why) {
  keys.clear();
  const std::string file = afx::FileNameToBytes(path);
  // Refuses a symbolic link as the last part of the path. The checks use this open descriptor, so
  // the file examined is the file read.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    why = L"无法读取发布者公钥文件：" + path;
    return FALSE;
  }
  const size_t slash = file.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : file.substr(0, slash);
  struct stat folderStat {};
  // Whoever may write to the folder could replace the file. A writable folder passes only with the
  // sticky bit, which keeps users from renaming or deleting each other's files.
  if (OthersMayWrite(st) || stat(folder.c_str(), &folderStat) != 0 ||
      ((folderStat.st_mode & (S_IWGRP | S_IWOTH)) && !(folderStat.st_mode & S_ISVTX)) ||
      (folderStat.st_uid != getuid() && folderStat.st_uid != 0)) {
    ::close(fd);
    why = L"发布者公钥文件可被其他用户修改，不予采用：" + path;
    return FALSE;
  }
  std::string text(static_cast<size_t>(st.st_size), '\0');
  const ssize_t n = ::read(fd, text.data(), text.size());
  ::close(fd);
  std::vector<std::string> blocks;
  // A short read is treated like a malformed file, and so is a file without keys.
  if (n != static_cast<ssize_t>(text.size()) || !DecodeBlocks(text, kPublicKeyBytes, blocks) || blocks.empty()) {
    why = L"发布者公钥文件格式错误：" + path;
    return FALSE;
  }
  for (const std::string& b : blocks) {
    CPublisherKey key;
    std::memcpy(key.keyNumber, b.data() + 2, 8);
    // The key starts at byte 10, after marker and key number.
    std::memcpy(key.key, b.data() + 10, 32);
    keys.push_back(key);
  }
  return TRUE;
}

BOOL VerifySignedFile(const CString& file, const std::string& signature, const std::vector<CPublisherKey>& keys,
                      CString& why) {
  std::vector<std::string> blocks;
  if (!DecodeBlocks(signature, kSignatureBytes, blocks) || blocks.size() != 1) {
    why = L"签名文件格式错误";
    return FALSE;
  }
  const std::string& sig = blocks.front();
  const CPublisherKey* key = nullptr;
  // If two keys share a number, the later one is used.
  for (const CPublisherKey& k : keys)
    if (std::memcmp(k.keyNumber, sig.data() + 2, 8) == 0) key = &k;
  if (!key) {
    why = L"签名不是由受信任的发布者做出";
    return FALSE;
  }
  const int fd = ::open(afx::FileNameToBytes(file).c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    why = L"无法读取下载的文件";
    return FALSE;
  }
  const size_t size = static_cast<size_t>(st.st_size);
  // mmap refuses a length of 0, so an empty file is not mapped. The mapping stays valid after the
  // descriptor is closed.
  void* data = size ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
  ::close(fd);
  if (size && data == MAP_FAILED) {
    why = L"无法读取下载的文件";
    return FALSE;
  }
  // Stays false if OpenSSL cannot set up the key or context, so such a failure refuses the file.
  bool valid = false;
  if (EVP_PKEY* pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key->key, sizeof key->key)) {
    if (EVP_MD_CTX* ctx = EVP_MD_CTX_new()) {
      static const unsigned char empty = 0;
      // No digest is named, because Ed25519 takes the whole message in one call; this is why the
      // file is mapped as a whole.
      valid = EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, pkey) == 1 &&
              EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(sig.data() + 10), 64,
                               size ? static_cast<const unsigned char*>(data) : &empty, size) == 1;
      EVP_MD_CTX_free(ctx);
    }
    EVP_PKEY_free(pkey);
  }
  if (size) munmap(data, size);
  if (!valid) why = L"签名与文件内容不符";
  return valid ? TRUE : FALSE;
}

#include "wire.h"

namespace pdfmerge::wire {

std::string Pack(const std::vector<std::string>& fields) {
  std::string bytes;
  for (const std::string& f : fields) {
    bytes += f;
    bytes += '\0';
  }
  return bytes;
}

bool Unpack(std::string_view bytes, std::vector<std::string>& fields) {
  fields.clear();
  while (!bytes.empty()) {
    const size_t end = bytes.find('\0');
    if (end == std::string_view::npos) return false;
    fields.emplace_back(bytes.substr(0, end));
    bytes.remove_prefix(end + 1);
  }
  return true;
}

}  // namespace pdfmerge::wire

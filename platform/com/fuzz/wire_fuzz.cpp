// Requests as the server reads them: any bytes must give a clean refusal or
// VARIANTs that travel back unchanged in kind.
#include <cstddef>
#include <cstdint>
#include <string>

#include "json.h"
#include "wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  com::json::Value request;
  if (!com::json::Parse(std::string_view(reinterpret_cast<const char*>(data), size), &request)) return 0;
  const com::json::Value* args = request.Find("a");
  if (!args || args->type != com::json::Value::Array) return 0;
  const com::wire::ObjectIn noObjects = [](std::uint64_t, IDispatch**) { return DISP_E_TYPEMISMATCH; };
  for (const com::json::Value& item : args->items) {
    VARIANT v;
    if (FAILED(com::wire::ReadVariant(item, &v, noObjects))) continue;
    std::string text;
    if (FAILED(com::wire::AppendVariant(&text, v, nullptr))) __builtin_trap();
    com::json::Value again;
    VARIANT back;
    if (!com::json::Parse(text, &again) || FAILED(com::wire::ReadVariant(again, &back, noObjects)) || back.vt != v.vt)
      __builtin_trap();
    VariantClear(&back);
    VariantClear(&v);
  }
  return 0;
}

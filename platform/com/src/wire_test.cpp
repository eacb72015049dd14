// The wire format: JSON text and VARIANTs, including malformed input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json.h"
#include "wire.h"

namespace {

using com::json::Value;

TEST(JsonTest, RoundTripsTextsExactly) {
  const std::wstring texts[] = {L"", L"plain", L"\"\\/\b\f\n\r\t", std::wstring(L"nul\0in", 6), L"中文 \U0001F600",
                                L"\x7F\x1F", L"\u2028"};
  for (const std::wstring& t : texts) {
    std::string json;
    com::json::AppendString(&json, t.data(), t.size());
    Value v;
    ASSERT_TRUE(com::json::Parse(json, &v)) << json;
    EXPECT_EQ(com::json::Widen(v.s), t);
  }
  // Code points that are no characters become U+FFFD.
  const wchar_t lone[] = {0xD800, static_cast<wchar_t>(0x110000), 0};
  std::string json;
  com::json::AppendString(&json, lone, 2);
  Value v;
  ASSERT_TRUE(com::json::Parse(json, &v));
  EXPECT_EQ(com::json::Widen(v.s), L"\uFFFD\uFFFD");
}

TEST(JsonTest, RejectsMalformedInput) {
  std::vector<std::string> bad = {"", "{", "{\"a\":}", "[1,]", "\"\\x\"", "\"\x01\"", "\"\xC3\"",
                                  "\"\xED\xA0\x80\"", "tru", "1 2", "{\"a\" 1}", "-"};
  bad.push_back(std::string(70, '[') + std::string(70, ']'));  // nested too deeply
  for (const std::string& text : bad) {
    Value v;
    std::string why;
    EXPECT_FALSE(com::json::Parse(text, &v, &why)) << text;
    EXPECT_FALSE(why.empty());
  }
  Value v;
  EXPECT_TRUE(com::json::Parse(" {\"a\":[1,-2.5e3,true,null,\"\\ud83d\\ude00\"]} ", &v));
  EXPECT_EQ(v.Find("a")->items[1].r, -2500.0);
  EXPECT_EQ(com::json::Widen(v.Find("a")->items[4].s), L"\U0001F600");
}

VARIANT RoundTrip(const VARIANT& in, HRESULT* hr) {
  std::string text;
  *hr = com::wire::AppendVariant(&text, in, nullptr);
  VARIANT out;
  VariantInit(&out);
  if (FAILED(*hr)) return out;
  Value v;
  EXPECT_TRUE(com::json::Parse(text, &v)) << text;
  *hr = com::wire::ReadVariant(v, &out, nullptr);
  return out;
}

TEST(WireTest, ScalarsKeepTypeAndBits) {
  const double reals[] = {0.0, -0.0, 1.0, 0.1, 1e-310, std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (double r : reals) {
    VARIANT in;
    VariantInit(&in);
    in.vt = VT_R8;
    in.dblVal = r;
    HRESULT hr;
    VARIANT out = RoundTrip(in, &hr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(out.vt, VT_R8);
    EXPECT_EQ(std::signbit(out.dblVal), std::signbit(r));
    EXPECT_EQ(out.dblVal, r);
  }
  VARIANT nan;
  VariantInit(&nan);
  nan.vt = VT_R8;
  nan.dblVal = std::nan("");
  HRESULT hr;
  EXPECT_TRUE(std::isnan(RoundTrip(nan, &hr).dblVal));
  // Values that cannot travel.
  VARIANT ref;
  VariantInit(&ref);
  LONG target = 1;
  ref.vt = VT_BYREF | VT_I4;
  ref.plVal = &target;
  RoundTrip(ref, &hr);
  EXPECT_EQ(hr, DISP_E_BADVARTYPE);
  VARIANT grid;
  VariantInit(&grid);
  SAFEARRAYBOUND b[2] = {{1, 0}, {1, 0}};
  grid.vt = VT_ARRAY | VT_I4;
  grid.parray = SafeArrayCreate(VT_I4, 2, b);
  RoundTrip(grid, &hr);
  EXPECT_EQ(hr, DISP_E_BADVARTYPE);
  VariantClear(&grid);
  VARIANT object;
  VariantInit(&object);
  object.vt = VT_DISPATCH;
  object.pdispVal = reinterpret_cast<IDispatch*>(&target);  // never touched: no exporter
  RoundTrip(object, &hr);
  EXPECT_EQ(hr, DISP_E_BADVARTYPE);
}

TEST(WireTest, MalformedValuesAreRefused) {
  const char* bad[] = {
      "{}", "{\"t\":3}", "{\"t\":3,\"v\":\"1\"}", "{\"t\":2,\"v\":40000}", "{\"t\":3,\"v\":1.5}",
      "{\"t\":11,\"v\":1}", "{\"t\":8,\"v\":3}", "{\"t\":9,\"v\":5}", "{\"t\":16392,\"v\":[1]}",
      "{\"t\":16392,\"v\":\"x\"}", "{\"t\":8200,\"lb\":\"0\",\"v\":[]}", "{\"t\":6,\"v\":1}", "{\"t\":16387,\"v\":1}",
      "{\"t\":8204,\"v\":[{\"t\":8204,\"v\":[{\"t\":8204,\"v\":[{\"t\":8204,\"v\":[{\"t\":8204,\"v\":[{\"t\":8204,\"v\":[{\"t\":8204,\"v\":[{\"t\":8204,\"v\":[{\"t\":8204,\"v\":[{\"t\":8204,\"v\":[]}]}]}]}]}]}]}]}]}]}",
      "[1]", "{\"t\":-1}", "{\"t\":21,\"v\":\"-1\"}"};
  for (const char* text : bad) {
    Value v;
    ASSERT_TRUE(com::json::Parse(text, &v)) << text;
    VARIANT out;
    EXPECT_TRUE(FAILED(com::wire::ReadVariant(v, &out, nullptr))) << text;
    EXPECT_EQ(out.vt, VT_EMPTY);
  }
}

}  // namespace

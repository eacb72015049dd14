// The in-process automation types: GUIDs, BSTR, VARIANT coercions,
// SAFEARRAY semantics, COleVariant and a driver on a local object.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "com/afxdisp.h"
#include "com/server.h"

namespace {

// Lower-case digits are accepted on input, while the output is always upper case.
TEST(GuidTest, ParsesAndFormatsTheBracedForm) {
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromString(L"{1365a45f-0C8F-4806-A26A-6B22AD37EC66}", &clsid), S_OK);
  EXPECT_EQ(clsid.Data1, 0x1365A45Fu);
  EXPECT_EQ(clsid.Data4[7], 0x66);
  wchar_t text[39];
  EXPECT_EQ(StringFromGUID2(clsid, text, 39), 39);
  EXPECT_STREQ(text, L"{1365A45F-0C8F-4806-A26A-6B22AD37EC66}");
  // 38 has room for the characters but not for the terminating zero.
  EXPECT_EQ(StringFromGUID2(clsid, text, 38), 0);
  // In turn: empty, no braces, a G among the digits, the last dash moved while the length stays
  // 38, and a trailing space that makes it 39.
  for (const wchar_t* bad : {L"", L"1365A45F-0C8F-4806-A26A-6B22AD37EC66", L"{1365A45F-0C8F-4806-A26A-6B22AD37EC6G}",
                             L"{1365A45F-0C8F-4806-A26A6B22AD37EC66-}", L"{1365A45F-0C8F-4806-A26A-6B22AD37EC66} "}) {
    EXPECT_EQ(CLSIDFromString(bad, &clsid), CO_E_CLASSSTRING) << bad;
  }
}

// The length comes from the header, not from a search for the first zero, so "a\0b" counts three
// characters.
TEST(BstrTest, KeepsLengthAndEmbeddedZeros) {
  BSTR b = SysAllocStringLen(L"a\0b", 3);
  EXPECT_EQ(SysStringLen(b), 3u);
  EXPECT_EQ(SysStringByteLen(b), 3u * sizeof(OLECHAR));
  EXPECT_EQ(b[3], 0);
  EXPECT_TRUE(SysReAllocString(&b, L"新"));
  EXPECT_STREQ(b, L"新");
  SysFreeString(b);
  // A null BSTR counts as an empty string for the length and may be freed.
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
}

// One row of the coercion table: make builds the source, to is the wanted type and hr the expected
// result. text is null where the conversion must fail.
struct Conversion {
  VARIANT (*make)();
  VARTYPE to;
  HRESULT hr;
  const wchar_t* text;  // the result as VT_BSTR, for comparison
};

// The caller owns the returned string and must clear the VARIANT.
VARIANT Text(const wchar_t* s) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(s);
  return v;
}
// Stores every integer through llVal, whatever vt says, so the narrower members read its low
// bytes. VT_BOOL rows start from zero and set boolVal themselves.
template <typename T>
VARIANT Of(VARTYPE vt, T value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = vt;
  if constexpr (std::is_floating_point_v<T>) v.dblVal = value; else v.llVal = value;
  return v;
}

// Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. The range counts
// after rounding, so 32767.6 becomes 32768 and overflows VT_I2. Text may have blanks around the
// number or an exponent, but a comma or an empty text is a type mismatch.
TEST(VariantTest, ChangeTypeCoercesAsAutomationDoes) {
  const Conversion cases[] = {
      {[] { return Of(VT_R8, 2.5); }, VT_I4, S_OK, L"2"},
      {[] { return Of(VT_R8, 3.5); }, VT_I4, S_OK, L"4"},
      {[] { return Of(VT_R8, -2.5); }, VT_I2, S_OK, L"-2"},
      {[] { return Of(VT_R8, 32767.6); }, VT_I2, DISP_E_OVERFLOW, nullptr},
      {[] { return Of(VT_I8, 70000LL); }, VT_I2, DISP_E_OVERFLOW, nullptr},
      {[] { return Of(VT_I8, -1LL); }, VT_UI4, DISP_E_OVERFLOW, nullptr},
      {[] { return Text(L" 12 "); }, VT_I4, S_OK, L"12"},
      {[] { return Text(L"1e3"); }, VT_I4, S_OK, L"1000"},
      {[] { return Text(L"-0.25"); }, VT_R8, S_OK, L"-0.25"},
      {[] { return Text(L"1,5"); }, VT_R8, DISP_E_TYPEMISMATCH, nullptr},
      {[] { return Text(L""); }, VT_I4, DISP_E_TYPEMISMATCH, nullptr},
      {[] { return Text(L"TRUE"); }, VT_BOOL, S_OK, L"-1"},
      {[] { return Text(L"false"); }, VT_BOOL, S_OK, L"0"},
      {[] { return Text(L"9223372036854775807"); }, VT_I8, S_OK, L"9223372036854775807"},
      {[] { return Of(VT_R8, 0.1 + 0.2); }, VT_BSTR, S_OK, L"0.3"},
      {[] { return Of(VT_R8, 1e20); }, VT_BSTR, S_OK, L"1E+20"},
      {[] { return Of(VT_R8, std::nan("")); }, VT_I4, DISP_E_OVERFLOW, nullptr},
      {[] { VARIANT v = Of(VT_BOOL, 0LL); v.boolVal = VARIANT_TRUE; return v; }, VT_I4, S_OK, L"-1"},
      {[] { VARIANT v; VariantInit(&v); return v; }, VT_BSTR, S_OK, L""},
      {[] { VARIANT v; VariantInit(&v); v.vt = VT_NULL; return v; }, VT_I4, DISP_E_TYPEMISMATCH, nullptr},
      {[] { VARIANT v; VariantInit(&v); v.vt = VT_DISPATCH; return v; }, VT_I4, DISP_E_TYPEMISMATCH, nullptr},
      {[] { return Of(VT_I4, 0LL); }, VT_DISPATCH, DISP_E_TYPEMISMATCH, nullptr},
  };
  for (const Conversion& c : cases) {
    VARIANT src = c.make();
    SCOPED_TRACE(testing::Message() << "from vt " << src.vt << " to " << c.to);
    VARIANT dst;
    VariantInit(&dst);
    EXPECT_EQ(VariantChangeType(&dst, &src, 0, c.to), c.hr);
    if (c.text && SUCCEEDED(c.hr)) {
      EXPECT_EQ(dst.vt, c.to);
      // Source and destination are the same VARIANT here, so the conversion must read the old
      // value before replacing it. It also brings every successful row to text, and one comparison
      // serves all target types.
      EXPECT_EQ(VariantChangeType(&dst, &dst, 0, VT_BSTR), S_OK);  // in place
      EXPECT_STREQ(dst.bstrVal, c.text);
    }
    VariantClear(&dst);
    VariantClear(&src);
  }
  // A call that found no object may answer nothing: a null object.
  VARIANT empty;
  VariantInit(&empty);
  VARIANT object;
  VariantInit(&object);
  // Only VT_EMPTY converts this way; the table's last row expects a mismatch for a VT_I4 of zero.
  EXPECT_EQ(VariantChangeType(&object, &empty, 0, VT_DISPATCH), S_OK);
  EXPECT_EQ(object.vt, VT_DISPATCH);
  EXPECT_EQ(object.pdispVal, nullptr);
  VARIANT b = Of(VT_BOOL, 0LL);
  b.boolVal = VARIANT_TRUE;
  VARIANT t;
  VariantInit(&t);
  // The flag selects the word; without it the same value becomes "-1", as in the rows above.
  EXPECT_EQ(VariantChangeType(&t, &b, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
  EXPECT_STREQ(t.bstrVal, L"True");
  VariantClear(&t);
}

// Covers index bounds, locking, deep copies and the element order of two dimensions.
TEST(SafeArrayTest, PutsAndGetsCopiesWithWindowsArgumentConventions) {
  // Two elements from lower bound -1, so the valid indices are -1 and 0, and 1 is the first one
  // beyond.
  SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, -1, 2);
  ASSERT_NE(psa, nullptr);
  BSTR in = SysAllocString(L"x");
  LONG i = -1;
  EXPECT_EQ(SafeArrayPutElement(psa, &i, in), S_OK);  // the BSTR itself, copied
  SysFreeString(in);
  i = 1;
  EXPECT_EQ(SafeArrayPutElement(psa, &i, in), DISP_E_BADINDEX);
  BSTR out = nullptr;
  i = -1;
  EXPECT_EQ(SafeArrayGetElement(psa, &i, &out), S_OK);
  EXPECT_STREQ(out, L"x");
  // SafeArrayGetElement hands out a copy of the string, which the caller frees.
  SysFreeString(out);
  LONG lo = 0, hi = 0;
  EXPECT_EQ(SafeArrayGetLBound(psa, 1, &lo), S_OK);
  EXPECT_EQ(SafeArrayGetUBound(psa, 1, &hi), S_OK);
  EXPECT_EQ(lo, -1);
  EXPECT_EQ(hi, 0);
  // Dimensions count from 1, and a vector has only the first.
  EXPECT_EQ(SafeArrayGetUBound(psa, 2, &hi), DISP_E_BADINDEX);
  void* data = nullptr;
  // Access locks the array, which is why destroying it fails until the matching
  // SafeArrayUnaccessData.
  SafeArrayAccessData(psa, &data);
  EXPECT_EQ(SafeArrayDestroy(psa), DISP_E_ARRAYISLOCKED);
  SafeArrayUnaccessData(psa);

  // A VARIANT holding the array copies it deeply.
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | VT_BSTR;
  v.parray = psa;
  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &v), S_OK);
  EXPECT_NE(copy.parray, psa);
  // Destroys the original array, so the read that follows succeeds only if the copy has strings of
  // its own.
  VariantClear(&v);
  i = -1;
  EXPECT_EQ(SafeArrayGetElement(copy.parray, &i, &out), S_OK);
  EXPECT_STREQ(out, L"x");
  SysFreeString(out);
  VariantClear(&copy);

  // Two dimensions: indices leftmost first.
  SAFEARRAYBOUND bounds[2] = {{2, 0}, {3, 1}};
  // Each bound is a count and a lower bound: the first index runs from 0 to 1, the second from 1
  // to 3.
  SAFEARRAY* grid = SafeArrayCreate(VT_I4, 2, bounds);
  LONG at[2] = {1, 3};
  LONG value = 42;
  EXPECT_EQ(SafeArrayPutElement(grid, at, &value), S_OK);
  // The rightmost index varies fastest in memory: {1, 3} is row 1 and, less the lower bound 1,
  // column 2, thus element 1 * 3 + 2 = 5.
  EXPECT_EQ(static_cast<LONG*>(grid->pvData)[1 * 3 + 2], 42);
  EXPECT_EQ(SafeArrayGetUBound(grid, 2, &hi), S_OK);
  EXPECT_EQ(hi, 3);
  SafeArrayDestroy(grid);
}

TEST(ColeVariantTest, OwnsAndConvertsItsValue) {
  COleVariant text(CString(L"12"));
  COleVariant copy = text;
  EXPECT_TRUE(copy == text);
  // Converts the copy in place; text must keep its string, which the Detach below relies on.
  copy.ChangeType(VT_I4);
  EXPECT_EQ(copy.vt, VT_I4);
  EXPECT_EQ(copy.lVal, 12);
  EXPECT_THROW(COleVariant(L"abc").ChangeType(VT_R8), COleException);
  COleVariant b(static_cast<short>(5), VT_BOOL);
  // Any nonzero short becomes VARIANT_TRUE, which is -1, and not the 5 passed in.
  EXPECT_EQ(b.boolVal, VARIANT_TRUE);
  // Detach and Attach move the string without copying it. The side that gives it up becomes
  // VT_EMPTY, so the string has one owner at each step.
  VARIANT raw = text.Detach();
  EXPECT_EQ(text.vt, VT_EMPTY);
  COleVariant back;
  back.Attach(raw);
  EXPECT_EQ(raw.vt, VT_EMPTY);
  EXPECT_STREQ(back.bstrVal, L"12");
}

// A served object driven in-process through the Windows form of Invoke.
class Local : public com::CServedObject {
 public:
  // Member 1 is a property that can be put and read, 2 joins its arguments as text, 3 raises an
  // error, and other numbers are not found.
  HRESULT Invoke(DISPID dispid, WORD flags, const std::vector<VARIANT>& args, VARIANT* result,
                 EXCEPINFO* error) override {
    if (dispid == 1 && (flags & DISPATCH_PROPERTYPUT)) {
      // Kept so that the test can see how many arguments a property put delivers; the new value is
      // the last of them.
      last = args.size();
      return VariantCopy(&value, &args.back());
    }
    if (dispid == 1) return VariantCopy(result, &value);
    if (dispid == 2) {
      CString joined;
      for (const VARIANT& a : args) {
        CString s;
        com::ArgToString(a, &s);
        joined += s + L";";
      }
      com::SetResult(result, joined);
      return S_OK;
    }
    if (dispid == 3) return com::RaiseError(error, L"Local", L"失败", 7);
    return DISP_E_MEMBERNOTFOUND;
  }
  // Zeroed, which is VT_EMPTY, so the first VariantCopy into it finds nothing to release.
  VARIANT value{};
  size_t last = 0;
};

TEST(DispatchDriverTest, DrivesALocalObjectWithMfcConventions) {
  Local* local = new Local();
  // This extra reference keeps the object alive beyond the driver's scope, so its value can be
  // cleared and the final count checked.
  local->AddRef();
  {
    COleDispatchDriver d(local);
    d.SetProperty(1, VT_I4, 5);
    EXPECT_EQ(local->last, 1u);
    double asDouble = 0;
    // The property holds the VT_I4 put before; the driver converts it to the type asked for.
    d.GetProperty(1, VT_R8, &asDouble);
    EXPECT_EQ(asDouble, 5.0);
    CString joined;
    COleVariant third(L"c");
    // The VTS string states the type of each argument after it, so both must agree in number and
    // order. TRUE arrives as VARIANT_TRUE and is joined as "-1".
    d.InvokeHelper(2, DISPATCH_METHOD, VT_BSTR, &joined, VTS_BSTR VTS_I2 VTS_VARIANT VTS_BOOL, L"a", 2, &third, TRUE);
    EXPECT_EQ(joined, L"a;2;c;-1;");  // call order kept
    try {
      d.InvokeHelper(3, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
      // Reached only if the failing call did not throw.
      FAIL();
    } catch (const COleDispatchException& e) {
      EXPECT_EQ(e.m_wCode, 7);
      EXPECT_EQ(e.m_strDescription, L"失败");
      EXPECT_EQ(e.m_strSource, L"Local");
    }
  }
  VariantClear(&local->value);
  // Zero shows that the driver gave back its own reference when it went out of scope.
  EXPECT_EQ(local->Release(), 0u);
}

}  // namespace

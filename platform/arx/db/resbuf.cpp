#include <cstdarg>
#include <cstring>
#include <cwchar>

#include "arx/db/adscodes.h"

int acdbGroupCodeToType(int code) {
  if (code >= RTNONE) return code;
  if ((code >= 0 && code <= 9) || code == 100 || code == 102 || code == 105 || (code >= 300 && code <= 309) ||
      (code >= 320 && code <= 369) || (code >= 390 && code <= 399) || (code >= 410 && code <= 419) ||
      (code >= 430 && code <= 439) || (code >= 470 && code <= 481) || code == 999 ||
      (code >= 1000 && code <= 1009 && code != 1004))
    return RTSTR;
  if ((code >= 10 && code <= 18) || code == 210 || (code >= 1010 && code <= 1013)) return RT3DPOINT;
  if ((code >= 19 && code <= 59) || (code >= 110 && code <= 149) || (code >= 211 && code <= 239) ||
      (code >= 460 && code <= 469) || (code >= 1014 && code <= 1059))
    return RTREAL;
  if ((code >= 60 && code <= 79) || (code >= 170 && code <= 179) || (code >= 270 && code <= 299) ||
      (code >= 370 && code <= 389) || (code >= 400 && code <= 409) || (code >= 1060 && code <= 1070))
    return RTSHORT;
  if ((code >= 90 && code <= 99) || (code >= 420 && code <= 429) || (code >= 440 && code <= 459) || code == 1071)
    return RTLONG;
  if (code >= 160 && code <= 169) return RTINT64;
  if ((code >= 310 && code <= 319) || code == 1004) return RTRESBUF;  // binary chunk
  return RTSTR;
}

resbuf* acutNewRb(int type) {
  auto* rb = new resbuf;
  std::memset(rb, 0, sizeof(*rb));
  rb->restype = static_cast<short>(type);
  return rb;
}

static bool holdsString(const resbuf* rb) { return acdbGroupCodeToType(rb->restype) == RTSTR; }
static bool holdsBinary(const resbuf* rb) {
  return (rb->restype >= 310 && rb->restype <= 319) || rb->restype == 1004;
}

int acutRelRb(resbuf* rb) {
  while (rb) {
    resbuf* next = rb->rbnext;
    if (holdsString(rb)) delete[] rb->resval.rstring;
    else if (holdsBinary(rb)) delete[] rb->resval.rbinary.buf;
    delete rb;
    rb = next;
  }
  return RTNORM;
}

ACHAR* acutNewString(const ACHAR* text) {
  if (!text) text = L"";
  const size_t n = std::wcslen(text);
  auto* s = new ACHAR[n + 1];
  std::wmemcpy(s, text, n + 1);
  return s;
}

void acutDelString(ACHAR*& text) {
  delete[] text;
  text = nullptr;
}

int acutNewStringRb(resbuf* rb, const ACHAR* text) {
  if (!rb) return RTERROR;
  delete[] rb->resval.rstring;
  rb->resval.rstring = acutNewString(text);
  return RTNORM;
}

resbuf* acutBuildList(int type, ...) {
  va_list ap;
  va_start(ap, type);
  resbuf* head = nullptr;
  resbuf* tail = nullptr;
  // RTNONE ends the list as 0 does; RTDXF0 stands for group code 0 (which
  // itself would end it).
  while (type != 0 && type != RTNONE) {
    if (type == RTDXF0) type = 0;
    resbuf* rb = acutNewRb(type);
    switch (acdbGroupCodeToType(type)) {
      case RTSTR:
        rb->resval.rstring = acutNewString(va_arg(ap, const ACHAR*));
        break;
      case RTREAL:
      case RTANG:
        rb->resval.rreal = va_arg(ap, double);
        break;
      case RTSHORT:
        rb->resval.rint = static_cast<short>(va_arg(ap, int));
        break;
      case RTLONG:
        rb->resval.rlong = va_arg(ap, int);
        break;
      case RTINT64:
        rb->resval.mnInt64 = va_arg(ap, Adesk::Int64);
        break;
      case RTPOINT:
      case RT3DPOINT: {
        const ads_real* p = va_arg(ap, const ads_real*);
        rb->resval.rpoint[0] = p[0];
        rb->resval.rpoint[1] = p[1];
        rb->resval.rpoint[2] = type == RTPOINT ? 0.0 : p[2];
        break;
      }
      case RTENAME:
      case RTPICKS: {
        const Adesk::LongPtr* n = va_arg(ap, const Adesk::LongPtr*);
        rb->resval.rlname[0] = n[0];
        rb->resval.rlname[1] = n[1];
        break;
      }
      default:  // RTLB, RTLE, RTDOTE, RTNIL, RTT, RTNONE carry nothing
        break;
    }
    if (tail) tail->rbnext = rb;
    else head = rb;
    tail = rb;
    type = va_arg(ap, int);
  }
  va_end(ap);
  return head;
}

// Result buffers: the platform's typed value lists (system variables,
// extended data, filters), their type codes and status codes.
#pragma once

#include "arx/db/adesk.h"

using ads_real = double;
using ads_point = ads_real[3];
using ads_name = Adesk::LongPtr[2];
using ads_matrix = ads_real[4][4];
using ads_pointp = ads_real*;
using ads_namep = Adesk::LongPtr*;

// Value types of a result buffer (besides DXF group codes).
enum {
  RTNONE = 5000,
  RTREAL = 5001,
  RTPOINT = 5002,
  RTSHORT = 5003,
  RTANG = 5004,
  RTSTR = 5005,
  RTENAME = 5006,
  RTPICKS = 5007,
  RTORINT = 5008,
  RT3DPOINT = 5009,
  RTLONG = 5010,
  RTVOID = 5014,
  RTLB = 5016,
  RTLE = 5017,
  RTDOTE = 5018,
  RTNIL = 5019,
  RTDXF0 = 5020,
  RTT = 5021,
  RTRESBUF = 5023,
  RTMODELESS = 5027,
  RTLONG_PTR = 5030,
  RTINT64 = 5031,
};

// Status codes of the ads-style functions.
enum {
  RTNORM = 5100,
  RTERROR = -5001,
  RTCAN = -5002,
  RTREJ = -5003,
  RTFAIL = -5004,
  RTKWORD = -5005,
  RTINPUTTRUNCATED = -5008,
};

struct ads_binary {
  short clen;
  char* buf;
};

union ads_u_val {
  ads_real rreal;
  ads_real rpoint[3];
  short rint;
  ACHAR* rstring;
  Adesk::Int32 rlong;
  Adesk::Int64 mnInt64;
  ads_name rlname;
  ads_binary rbinary;
  unsigned char ihandle[8];
};

struct resbuf {
  resbuf* rbnext;
  short restype;
  ads_u_val resval;
};

// A new buffer of the type (strings and binary chunks start empty, numbers 0);
// release chains with acutRelRb, which frees their strings too.
resbuf* acutNewRb(int type);
int acutRelRb(resbuf* rb);
// A chain from (type, value) pairs ended by 0: RTSTR and string group codes
// take const ACHAR*, RTSHORT/RTLONG and integer codes int, RTREAL and real
// codes double, points const ads_real*, RTLB/RTLE/RTDOTE nothing.
resbuf* acutBuildList(int type, ...);
// A copy of text the caller frees with acutDelString; and that release.
ACHAR* acutNewString(const ACHAR* text);
void acutDelString(ACHAR*& text);
// Copies a text into a result buffer, freeing what it held.
int acutNewStringRb(resbuf* rb, const ACHAR* text);
// The value kind that a DXF group code carries in a result buffer.
int acdbGroupCodeToType(int groupCode);

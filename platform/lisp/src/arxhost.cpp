// lisp::Host on the editor's programming interface: values to result
// buffers and back, entity lists to the database's groups and back.
#include "lisp/arxhost.h"

#include <cmath>

#include "arx/db/db.h"
#include "arx/db/dbgroups.h"
#include "arx/services/aced.h"
#include "arx/services/adslib.h"
#include "arx/services/editorhost.h"
#include "machine.h"

namespace lisp {

namespace {

HostName ToHost(const ads_name n) { return HostName{n[0], n[1]}; }

void FromHost(const HostName& h, ads_name n) {
  n[0] = static_cast<Adesk::LongPtr>(h.a);
  n[1] = static_cast<Adesk::LongPtr>(h.b);
}

std::optional<HostName> NameOf(AcDbObjectId id) {
  ads_name n;
  if (id.isNull() || acdbGetAdsName(n, id) != Acad::eOk) return std::nullopt;
  return ToHost(n);
}

AcDbObjectId IdOf(const HostName& h) {
  ads_name n;
  FromHost(h, n);
  AcDbObjectId id;
  if (acdbGetObjectId(id, n) != Acad::eOk) return AcDbObjectId();
  return id;
}

AcDbDatabase* WorkingDatabase() {
  AcDbHostApplicationServices* services = acdbHostApplicationServices();
  return services ? services->workingDatabase() : nullptr;
}

// (x y [z]) as three numbers; false for anything else.
bool PointOf(const Value& v, double p[3], bool* is3d = nullptr) {
  std::vector<Value> c;
  if (v.type() != Type::Cons || !ListToVector(v, c) || c.size() < 2 || c.size() > 3) return false;
  for (const Value& x : c)
    if (!x.IsNumber()) return false;
  p[0] = c[0].Number();
  p[1] = c[1].Number();
  p[2] = c.size() == 3 ? c[2].Number() : 0.0;
  if (is3d) *is3d = c.size() == 3;
  return true;
}

Value PointValue(const double p[3], bool with3) {
  std::vector<Value> c{Value::Real(p[0]), Value::Real(p[1])};
  if (with3) c.push_back(Value::Real(p[2]));
  return MakeList(c);
}

Value IntOrReal(std::int64_t v) {
  if (v >= INT32_MIN && v <= INT32_MAX) return Value::Int(static_cast<std::int32_t>(v));
  return Value::Real(static_cast<double>(v));
}

// A value of a result buffer (variables).
Value FromResbuf(const resbuf& rb) {
  switch (rb.restype) {
    case RTSHORT: return Value::Int(rb.resval.rint);
    case RTLONG: return Value::Int(rb.resval.rlong);
    case RTREAL:
    case RTANG: return Value::Real(rb.resval.rreal);
    case RTSTR: return MakeStr(rb.resval.rstring ? rb.resval.rstring : L"");
    case RTPOINT: return PointValue(rb.resval.rpoint, false);
    case RT3DPOINT: return PointValue(rb.resval.rpoint, true);
    default: return Value();
  }
}

// A value into a result buffer of its own kind (variables, answers).
bool ToResbuf(const Value& v, resbuf& rb) {
  double p[3];
  bool is3d = false;
  switch (v.type()) {
    case Type::Int:
      if (v.Int() >= -32768 && v.Int() <= 32767) {
        rb.restype = RTSHORT;
        rb.resval.rint = static_cast<short>(v.Int());
      } else {
        rb.restype = RTLONG;
        rb.resval.rlong = v.Int();
      }
      return true;
    case Type::Real:
      rb.restype = RTREAL;
      rb.resval.rreal = v.Real();
      return true;
    case Type::Str:
      rb.restype = RTSTR;
      rb.resval.rstring = acutNewString(v.As<Str>()->text.c_str());
      return true;
    case Type::Nil:
      rb.restype = RTSTR;
      rb.resval.rstring = acutNewString(L"");
      return true;
    case Type::Ename:
    case Type::Pickset: {
      rb.restype = v.type() == Type::Ename ? RTENAME : RTPICKS;
      const HostName& h = v.type() == Type::Ename ? v.As<Ename>()->name : v.As<Pickset>()->name;
      FromHost(h, rb.resval.rlname);
      return true;
    }
    default:
      if (!PointOf(v, p, &is3d)) return false;
      rb.restype = is3d ? RT3DPOINT : RTPOINT;
      std::copy(p, p + 3, rb.resval.rpoint);
      return true;
  }
}

// ---- entity lists ---------------------------------------------------------------------------------

Value GroupValue(const qarx::Group& g) {
  switch (g.kind) {
    case qarx::Group::Text: return MakeStr(g.text);
    case qarx::Group::Real: return Value::Real(g.real);
    case qarx::Group::Integer: return IntOrReal(g.integer);
    case qarx::Group::Point: return PointValue(g.point, true);
    case qarx::Group::Point2d: return PointValue(g.point, false);
    case qarx::Group::Name: {
      std::optional<HostName> n = NameOf(g.id);
      return n ? MakeEname(*n) : Value();
    }
  }
  return Value();
}

// Groups as LISP's list: (code . value), points (code x y z), and the
// extended data under -3 as (-3 ("APP" groups…) …).
Value GroupsToList(const std::vector<qarx::Group>& groups) {
  std::vector<Value> items;
  std::vector<Value> apps;
  std::vector<Value> app;
  bool xdata = false;
  auto endApp = [&] {
    if (!app.empty()) apps.push_back(MakeList(app));
    app.clear();
  };
  for (const qarx::Group& g : groups) {
    if (g.code == -3) {
      xdata = true;
      continue;
    }
    if (xdata) {
      if (g.code == 1001) {
        endApp();
        app.push_back(MakeStr(g.text));
      } else {
        app.push_back(MakeCons(Value::Int(g.code), GroupValue(g)));
      }
      continue;
    }
    items.push_back(MakeCons(Value::Int(g.code), GroupValue(g)));
  }
  endApp();
  if (!apps.empty()) items.push_back(MakeCons(Value::Int(-3), MakeList(apps)));
  return MakeList(items);
}

std::wstring BadGroup(const Value& item) { return L"bad DXF group: " + PrintValue(item, true, 200); }

bool ItemToGroup(const Value& item, qarx::Group& g, std::wstring& why) {
  if (item.type() != Type::Cons || Car(item).type() != Type::Int) {
    why = BadGroup(item);
    return false;
  }
  g = qarx::Group();
  g.code = Car(item).Int();
  const Value& v = Cdr(item);
  bool is3d = false;
  switch (v.type()) {
    case Type::Str: g.kind = qarx::Group::Text, g.text = v.As<Str>()->text; return true;
    case Type::Int: g.kind = qarx::Group::Integer, g.integer = v.Int(); return true;
    case Type::Real: g.kind = qarx::Group::Real, g.real = v.Real(); return true;
    case Type::Ename: g.kind = qarx::Group::Name, g.id = IdOf(v.As<Ename>()->name); return true;
    case Type::Cons:
      if (PointOf(v, g.point, &is3d)) {
        g.kind = is3d ? qarx::Group::Point : qarx::Group::Point2d;
        return true;
      }
      [[fallthrough]];
    default: why = BadGroup(item); return false;
  }
}

// LISP's list as groups; the -3 group's applications as (1001 app) and
// their groups after a -3 group.
bool ListToGroups(const Value& list, std::vector<qarx::Group>& groups, std::wstring& why) {
  std::vector<Value> items;
  if (!ListToVector(list, items)) {
    why = L"bad DXF list";
    return false;
  }
  for (const Value& item : items) {
    if (item.type() == Type::Cons && Car(item).type() == Type::Int && Car(item).Int() == -3) {
      groups.push_back(qarx::Group::MakeText(-3, std::wstring()));
      std::vector<Value> apps;
      if (!ListToVector(Cdr(item), apps)) {
        why = BadGroup(item);
        return false;
      }
      for (const Value& app : apps) {
        std::vector<Value> parts;
        if (!ListToVector(app, parts) || parts.empty() || parts[0].type() != Type::Str) {
          why = BadGroup(item);
          return false;
        }
        groups.push_back(qarx::Group::MakeText(1001, parts[0].As<Str>()->text));
        for (size_t k = 1; k < parts.size(); ++k) {
          qarx::Group g;
          if (!ItemToGroup(parts[k], g, why)) return false;
          groups.push_back(std::move(g));
        }
      }
      continue;
    }
    qarx::Group g;
    if (!ItemToGroup(item, g, why)) return false;
    groups.push_back(std::move(g));
  }
  return true;
}

// A filter list as the chain acedSSGet takes.
resbuf* FilterToResbufs(const Value& filter, std::wstring& why) {
  std::vector<Value> items;
  if (!ListToVector(filter, items)) {
    why = L"bad ssget list";
    return nullptr;
  }
  resbuf* head = nullptr;
  resbuf** tail = &head;
  for (const Value& item : items) {
    qarx::Group g;
    std::wstring bad;
    if (!ItemToGroup(item, g, bad)) {
      acutRelRb(head);
      why = L"bad ssget list";
      return nullptr;
    }
    const int type = g.code == -4 ? RTSTR : acdbGroupCodeToType(g.code);
    resbuf* rb = acutNewRb(g.code);
    *tail = rb;
    tail = &rb->rbnext;
    bool ok = true;
    switch (type) {
      case RTSTR:
        ok = g.kind == qarx::Group::Text;
        acutNewStringRb(rb, g.text.c_str());
        break;
      case RTSHORT:
        ok = g.kind == qarx::Group::Integer;
        rb->resval.rint = static_cast<short>(g.integer);
        break;
      case RTLONG:
        ok = g.kind == qarx::Group::Integer;
        rb->resval.rlong = static_cast<Adesk::Int32>(g.integer);
        break;
      case RTREAL:
        ok = g.kind == qarx::Group::Real || g.kind == qarx::Group::Integer;
        rb->resval.rreal = g.kind == qarx::Group::Real ? g.real : static_cast<double>(g.integer);
        break;
      case RT3DPOINT:
        ok = g.kind == qarx::Group::Point || g.kind == qarx::Group::Point2d;
        std::copy(g.point, g.point + 3, rb->resval.rpoint);
        break;
      default: ok = false;
    }
    if (!ok) {
      acutRelRb(head);
      why = L"bad ssget list";
      return nullptr;
    }
  }
  return head;
}

}  // namespace

resbuf* AnswersToResbufs(const std::vector<Value>& answers) {
  resbuf* head = nullptr;
  resbuf** tail = &head;
  for (const Value& v : answers) {
    resbuf* rb = acutNewRb(RTNONE);
    if (!ToResbuf(v, *rb)) {
      rb->restype = RTSTR;
      rb->resval.rstring = acutNewString(PrintValue(v, false).c_str());
    }
    *tail = rb;
    tail = &rb->rbnext;
  }
  return head;
}

// ---- variables ---------------------------------------------------------------------------------------

bool ArxHost::GetVar(const std::wstring& name, Value& value) {
  resbuf rb{};
  if (acedGetVar(name.c_str(), &rb) != RTNORM) return false;
  value = FromResbuf(rb);
  if (rb.restype == RTSTR) acutDelString(rb.resval.rstring);
  return true;
}

bool ArxHost::SetVar(const std::wstring& name, const Value& value) {
  resbuf rb{};
  if (value.type() == Type::Nil || !ToResbuf(value, rb)) return false;
  const int rc = acedSetVar(name.c_str(), &rb);
  if (rb.restype == RTSTR) acutDelString(rb.resval.rstring);
  return rc == RTNORM;
}

// ---- prompts -------------------------------------------------------------------------------------------

void ArxHost::InitGet(int flags, const std::wstring& keywords) { acedInitGet(flags, keywords.c_str()); }

PromptAnswer ArxHost::Prompt(PromptKind kind, const std::wstring& prompt, const Value& base) {
  qarx::EditorHost* h = qarx::GetEditorHost();
  PromptAnswer a;
  if (!h) return a;
  double basePoint[3];
  const bool hasBase = PointOf(base, basePoint);
  int rc = RTERROR;
  switch (kind) {
    case PromptKind::Point:
    case PromptKind::Corner: {
      ads_point p;
      rc = h->GetPoint(hasBase ? basePoint : nullptr, prompt, kind == PromptKind::Corner, p);
      if (rc == RTNORM) a.value = PointValue(p, true);
      break;
    }
    case PromptKind::Int: {
      int v = 0;
      rc = h->GetInt(prompt, &v);
      if (rc == RTNORM) a.value = Value::Int(v);
      break;
    }
    case PromptKind::Real:
    case PromptKind::Dist:
    case PromptKind::Angle: {
      double v = 0;
      rc = h->GetReal(prompt, &v);
      if (rc == RTNORM) a.value = Value::Real(kind == PromptKind::Angle ? v * M_PI / 180.0 : v);
      break;
    }
    case PromptKind::String:
    case PromptKind::StringWithBlanks: {
      wxString text;
      rc = h->GetString(kind == PromptKind::StringWithBlanks, prompt, text);
      if (rc == RTNORM) a.value = MakeStr(text.ToStdWstring());
      break;
    }
    case PromptKind::Keyword: {
      wxString text;
      rc = h->GetKword(prompt, text);
      if (rc == RTNORM) a.value = MakeStr(text.ToStdWstring());
      break;
    }
    case PromptKind::Entity: {
      ads_name e;
      ads_point p;
      rc = h->EntSel(prompt, e, p);
      if (rc == RTNORM) a.value = MakeList({MakeEname(ToHost(e)), PointValue(p, true)});
      break;
    }
  }
  switch (rc) {
    case RTNORM: a.status = PromptAnswer::Ok; break;
    case RTNONE: a.status = PromptAnswer::None; break;
    case RTCAN: a.status = PromptAnswer::Cancel; break;
    case RTKWORD: {
      wxString word;
      h->GetInput(word);
      a.status = PromptAnswer::Keyword;
      a.value = MakeStr(word.ToStdWstring());
      break;
    }
    default: a.status = PromptAnswer::Error; break;
  }
  return a;
}

// ---- selection sets ---------------------------------------------------------------------------------------

std::optional<HostName> ArxHost::SSGet(const std::wstring& mode, const Value& point1, const Value& point2,
                                       const Value& filter, std::wstring* why) {
  std::wstring m = mode;
  while (!m.empty() && m[0] == L'_') m.erase(0, 1);
  static const wchar_t* const kModes[] = {L"", L"X", L"A", L"W", L"C", L"L", L"P", L"I", L":S", L":E", L":S:E"};
  if (std::find_if(std::begin(kModes), std::end(kModes), [&](const wchar_t* k) { return m == k; }) ==
      std::end(kModes)) {
    if (why) *why = L"bad ssget mode string";
    return std::nullopt;
  }
  std::wstring filterWhy;
  resbuf* chain = filter.IsNil() ? nullptr : FilterToResbufs(filter, filterWhy);
  if (!filter.IsNil() && !chain) {
    if (why) *why = filterWhy;
    return std::nullopt;
  }
  ads_name ss;
  int rc = RTERROR;
  if (m == L"I") {
    rc = RTERROR;  // nothing is selected before a command here
  } else if (m == L"L") {
    AcDbDatabase* db = WorkingDatabase();
    std::optional<HostName> last = db ? NameOf(qarx::lastEntity(db)) : std::nullopt;
    if (last) {
      ads_name e;
      FromHost(*last, e);
      rc = acedSSAdd(e, nullptr, ss);
    }
  } else {
    double p1[3];
    double p2[3];
    const bool has1 = PointOf(point1, p1);
    const bool has2 = PointOf(point2, p2);
    rc = acedSSGet(m.c_str(), has1 ? p1 : nullptr, has2 ? p2 : nullptr, chain, ss);
  }
  acutRelRb(chain);
  if (rc == RTCAN) Fail(L"Function cancelled", ErrorKind::Cancel);
  if (rc != RTNORM) return std::nullopt;
  return ToHost(ss);
}

void ArxHost::ReleaseSet(const HostName& set) {
  ads_name n;
  FromHost(set, n);
  acedSSFree(n);
}

int ArxHost::SSLength(const HostName& set) {
  ads_name n;
  FromHost(set, n);
  Adesk::Int32 len = 0;
  return acedSSLength(n, &len) == RTNORM ? static_cast<int>(len) : -1;
}

std::optional<HostName> ArxHost::SSName(const HostName& set, int index) {
  ads_name n;
  ads_name e;
  FromHost(set, n);
  if (acedSSName(n, index, e) != RTNORM) return std::nullopt;
  return ToHost(e);
}

std::optional<HostName> ArxHost::SSAdd(const HostName* entity, const HostName* set) {
  ads_name e;
  ads_name s;
  ads_name result;
  if (entity) FromHost(*entity, e);
  if (set) FromHost(*set, s);
  if (acedSSAdd(entity ? e : nullptr, set ? s : nullptr, result) != RTNORM) return std::nullopt;
  return ToHost(result);
}

bool ArxHost::SSDel(const HostName& entity, const HostName& set) {
  ads_name e;
  ads_name s;
  FromHost(entity, e);
  FromHost(set, s);
  return acedSSDel(e, s) == RTNORM;
}

bool ArxHost::SSMemb(const HostName& entity, const HostName& set) {
  const int n = SSLength(set);
  for (int i = 0; i < n; ++i)
    if (SSName(set, i) == entity) return true;
  return false;
}

// ---- entities and tables ---------------------------------------------------------------------------------

Value ArxHost::EntGet(const HostName& entity, const Value& apps) {
  std::vector<std::wstring> names;
  std::vector<Value> items;
  ListToVector(apps, items);
  for (const Value& v : items)
    if (v.type() == Type::Str) names.push_back(v.As<Str>()->text);
  std::vector<qarx::Group> groups;
  if (qarx::getGroups(IdOf(entity), groups, names.empty() ? nullptr : &names) != Acad::eOk) return Value();
  return GroupsToList(groups);
}

bool ArxHost::EntMod(const Value& list, std::wstring* why) {
  std::vector<qarx::Group> groups;
  std::wstring reason;
  if (!ListToGroups(list, groups, reason)) {
    if (why) *why = reason;
    return false;
  }
  if (qarx::setGroups(groups, reason) == Acad::eOk) return true;
  // A list that names nothing changeable answers nil; a bad group is an
  // error.
  if (why && reason.rfind(L"bad", 0) == 0) *why = reason;
  return false;
}

std::optional<HostName> ArxHost::EntMake(const Value& list, std::wstring* why) {
  AcDbDatabase* db = WorkingDatabase();
  if (!db) return std::nullopt;
  if (list.IsNil()) {
    m_sequence.cancel();
    return std::nullopt;
  }
  std::vector<qarx::Group> groups;
  std::wstring reason;
  if (!ListToGroups(list, groups, reason)) {
    if (why) *why = reason;
    return std::nullopt;
  }
  AcDbObjectId made;
  if (qarx::makeFromGroups(db, groups, m_sequence, made, reason) != Acad::eOk) {
    if (why && reason.rfind(L"bad", 0) == 0) *why = reason;
    return std::nullopt;
  }
  // A part of an unfinished entity answers with a name of nothing yet.
  if (made.isNull()) return HostName{0, 0};
  return NameOf(made);
}

bool ArxHost::EntDel(const HostName& entity) {
  AcDbObjectId id = IdOf(entity);
  AcDbEntity* e = nullptr;
  // entdel of an erased entity brings it back.
  if (acdbOpenObject(e, id, AcDb::kForWrite, true) != Acad::eOk) return false;
  const Acad::ErrorStatus es = e->erase(!e->isErased());
  e->close();
  return es == Acad::eOk;
}

std::optional<HostName> ArxHost::EntNext(const HostName* entity) {
  AcDbDatabase* db = WorkingDatabase();
  if (!db) return std::nullopt;
  return NameOf(qarx::nextEntity(db, entity ? IdOf(*entity) : AcDbObjectId()));
}

std::optional<HostName> ArxHost::EntLast() {
  AcDbDatabase* db = WorkingDatabase();
  if (!db) return std::nullopt;
  return NameOf(qarx::lastEntity(db));
}

std::optional<HostName> ArxHost::HandEnt(const std::wstring& handle) {
  AcDbDatabase* db = WorkingDatabase();
  const AcDbHandle parsed(handle.c_str());
  if (!db || parsed.isNull()) return std::nullopt;
  AcDbObjectId id;
  if (db->getAcDbObjectId(id, false, parsed) != Acad::eOk) return std::nullopt;
  AcDbObject* obj = nullptr;
  if (acdbOpenObject(obj, id, AcDb::kForRead, true) != Acad::eOk) return std::nullopt;
  obj->close();
  return NameOf(id);
}

bool ArxHost::EntUpd(const HostName& entity) {
  AcDbEntity* e = nullptr;
  if (acdbOpenObject(e, IdOf(entity), AcDb::kForRead) != Acad::eOk) return false;
  e->close();
  acedUpdateDisplay();
  return true;
}

namespace {

// The records of a table that tblnext walks (a layout's block is no
// block of the user's).
std::vector<AcDbObjectId> WalkedRecords(const std::wstring& table) {
  std::vector<AcDbObjectId> out;
  AcDbDatabase* db = WorkingDatabase();
  if (!db) return out;
  AcDbSymbolTable* t = nullptr;
  if (acdbOpenObject(t, qarx::tableByName(db, table), AcDb::kForRead) != Acad::eOk) return out;
  for (AcDbObjectId id : t->recordIds()) {
    if (id.isErased()) continue;
    AcDbBlockTableRecord* btr = nullptr;
    if (acdbOpenObject(btr, id, AcDb::kForRead) == Acad::eOk) {
      const bool layout = btr->isLayout();
      btr->close();
      if (layout) continue;
    }
    out.push_back(id);
  }
  t->close();
  return out;
}

Value RecordList(AcDbObjectId id) {
  std::vector<qarx::Group> groups;
  if (qarx::getRecordGroups(id, groups) != Acad::eOk) return Value();
  return GroupsToList(groups);
}

}  // namespace

Value ArxHost::TblNext(const std::wstring& table, bool rewind) {
  std::vector<AcDbObjectId> records = WalkedRecords(table);
  auto cursor = std::find_if(m_tableCursor.begin(), m_tableCursor.end(), [&](auto& c) { return c.first == table; });
  if (cursor == m_tableCursor.end()) cursor = m_tableCursor.insert(m_tableCursor.end(), {table, 0});
  if (rewind) cursor->second = 0;
  if (cursor->second >= static_cast<int>(records.size())) return Value();
  return RecordList(records[static_cast<size_t>(cursor->second++)]);
}

Value ArxHost::TblSearch(const std::wstring& table, const std::wstring& name, bool next) {
  std::optional<HostName> found = TblObjName(table, name);
  if (!found) return Value();
  const AcDbObjectId id = IdOf(*found);
  if (next) {
    std::vector<AcDbObjectId> records = WalkedRecords(table);
    auto at = std::find(records.begin(), records.end(), id);
    if (at != records.end()) {
      auto cursor =
          std::find_if(m_tableCursor.begin(), m_tableCursor.end(), [&](auto& c) { return c.first == table; });
      if (cursor == m_tableCursor.end()) cursor = m_tableCursor.insert(m_tableCursor.end(), {table, 0});
      cursor->second = static_cast<int>(at - records.begin()) + 1;
    }
  }
  return RecordList(id);
}

std::optional<HostName> ArxHost::TblObjName(const std::wstring& table, const std::wstring& name) {
  AcDbDatabase* db = WorkingDatabase();
  if (!db) return std::nullopt;
  AcDbSymbolTable* t = nullptr;
  if (acdbOpenObject(t, qarx::tableByName(db, table), AcDb::kForRead) != Acad::eOk) return std::nullopt;
  AcDbObjectId id;
  const bool found = t->getAt(name.c_str(), id) == Acad::eOk;
  t->close();
  if (!found || id.isErased()) return std::nullopt;
  return NameOf(id);
}

}  // namespace lisp

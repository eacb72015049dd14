#include <cmath>
#include <cwchar>
#include <string>

#include "arx/services/dbjig.h"
#include "arx/services/editorhost.h"

struct AcEdJig::Impl {
  std::wstring keywords;
  std::wstring prompt;
  CursorType cursor = kNoSpecialCursor;
  UserInputControls controls = static_cast<UserInputControls>(0);
  // Set by the acquire… calls of one sampler() run.
  bool acquired = false;
  bool finalSample = false;
};

AcEdJig::AcEdJig() : m_impl(std::make_unique<Impl>()) {}
AcEdJig::~AcEdJig() = default;

AcEdJig::DragStatus AcEdJig::drag() {
  qarx::EditorHost* host = qarx::GetEditorHost();
  if (host == nullptr) return kCancel;
  struct HideAtEnd {
    qarx::EditorHost* host;
    ~HideAtEnd() { host->ShowDragEntity(nullptr); }
  } hide{host};
  for (;;) {
    m_impl->acquired = false;
    m_impl->finalSample = false;
    DragStatus status = sampler();
    if (status == kNormal) {
      update();
      host->ShowDragEntity(entity());
    }
    if (status != kNormal && status != kNoChange) return status;
    // A pick ends the drag, also when it repeats the last sample.
    if (m_impl->finalSample || !m_impl->acquired) return kNormal;
  }
}

AcEdJig::DragStatus AcEdJig::sampler() { return kCancel; }
Adesk::Boolean AcEdJig::update() { return true; }
AcDbEntity* AcEdJig::entity() const { return nullptr; }

AcDbObjectId AcEdJig::append() {
  AcDbEntity* ent = entity();
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  if (ent == nullptr || db == nullptr) return AcDbObjectId::kNull;
  AcDbBlockTableRecord* space = nullptr;
  if (acdbOpenObject(space, db->currentSpaceId(), AcDb::kForWrite) != Acad::eOk) return AcDbObjectId::kNull;
  AcDbObjectId id;
  Acad::ErrorStatus es = space->appendAcDbEntity(id, ent);
  space->close();
  if (es != Acad::eOk) return AcDbObjectId::kNull;
  ent->close();
  return id;
}

namespace {

AcEdJig::DragStatus StatusOf(const qarx::JigInput& input) {
  switch (input.kind) {
    case qarx::JigInput::Point: return AcEdJig::kNormal;
    case qarx::JigInput::Keyword: return static_cast<AcEdJig::DragStatus>(input.keywordIndex);
    case qarx::JigInput::Text: return AcEdJig::kOther;
    case qarx::JigInput::Null: return AcEdJig::kNull;
    case qarx::JigInput::Cancel: break;
  }
  return AcEdJig::kCancel;
}

}  // namespace

AcEdJig::DragStatus AcEdJig::acquirePoint(AcGePoint3d& point) {
  qarx::EditorHost* host = qarx::GetEditorHost();
  if (host == nullptr) return kCancel;
  qarx::JigInput input = host->AcquireJigInput(m_impl->prompt, m_impl->keywords, nullptr);
  m_impl->acquired = true;
  m_impl->finalSample = input.final;
  if (input.kind == qarx::JigInput::Point) point = input.point;
  return StatusOf(input);
}

AcEdJig::DragStatus AcEdJig::acquirePoint(AcGePoint3d& point, const AcGePoint3d& basePoint) {
  qarx::EditorHost* host = qarx::GetEditorHost();
  if (host == nullptr) return kCancel;
  qarx::JigInput input = host->AcquireJigInput(m_impl->prompt, m_impl->keywords, &basePoint);
  m_impl->acquired = true;
  m_impl->finalSample = input.final;
  if (input.kind == qarx::JigInput::Point) point = input.point;
  return StatusOf(input);
}

AcEdJig::DragStatus AcEdJig::acquireDist(double& distance) {
  AcGePoint3d p;
  DragStatus s = acquirePoint(p);
  if (s == kNormal) distance = p.distanceTo(AcGePoint3d::kOrigin);
  return s;
}

AcEdJig::DragStatus AcEdJig::acquireDist(double& distance, const AcGePoint3d& basePoint) {
  AcGePoint3d p;
  DragStatus s = acquirePoint(p, basePoint);
  if (s == kNormal) distance = p.distanceTo(basePoint);
  return s;
}

AcEdJig::DragStatus AcEdJig::acquireAngle(double& angle) {
  return acquireAngle(angle, AcGePoint3d::kOrigin);
}

AcEdJig::DragStatus AcEdJig::acquireAngle(double& angle, const AcGePoint3d& basePoint) {
  AcGePoint3d p;
  DragStatus s = acquirePoint(p, basePoint);
  if (s == kNormal) angle = std::atan2(p.y - basePoint.y, p.x - basePoint.x);
  return s;
}

AcEdJig::DragStatus AcEdJig::acquireString(ACHAR* text, size_t bufferLength) {
  qarx::EditorHost* host = qarx::GetEditorHost();
  if (host == nullptr || text == nullptr || bufferLength == 0) return kCancel;
  qarx::JigInput input = host->AcquireJigInput(m_impl->prompt, m_impl->keywords, nullptr);
  m_impl->acquired = true;
  m_impl->finalSample = true;
  if (input.kind == qarx::JigInput::Text || input.kind == qarx::JigInput::Keyword) {
    std::wstring w = input.text.ToStdWstring();
    if (w.size() >= bufferLength) w.resize(bufferLength - 1);
    std::wmemcpy(text, w.c_str(), w.size() + 1);
    return kNormal;
  }
  return StatusOf(input);
}

const ACHAR* AcEdJig::keywordList() const { return m_impl->keywords.c_str(); }
void AcEdJig::setKeywordList(const ACHAR* keywords) { m_impl->keywords = keywords ? keywords : L""; }
const ACHAR* AcEdJig::dispPrompt() const { return m_impl->prompt.c_str(); }
void AcEdJig::setDispPrompt(const ACHAR* prompt) { m_impl->prompt = prompt ? prompt : L""; }
AcEdJig::CursorType AcEdJig::specialCursorType() const { return m_impl->cursor; }
void AcEdJig::setSpecialCursorType(CursorType type) { m_impl->cursor = type; }
AcEdJig::UserInputControls AcEdJig::userInputControls() const { return m_impl->controls; }
void AcEdJig::setUserInputControls(UserInputControls controls) { m_impl->controls = controls; }

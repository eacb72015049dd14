// The runs of the frame-information commands: the two passes over the
// layouts with their running numbers, and the texts and attributes they
// find, create, change and erase in each frame.
#include <algorithm>
#include <cmath>
#include <memory>

#include "arx/services/aced.h"
#include "batframecommands.h"
#include "formula/fileinfo.h"
#include "module/dbopen.h"
#include "module/kvtgeom.h"
#include "module/kwtselect.h"
#include "module/xyzbasedraw.h"

using kvt::Opened;

namespace {

// The flag string of a new text: every property on.
const CString kAllProperties(L'1', 38);

// How far the view reaches beyond an information area when its text is
// looked for (drawing units, whatever the frame scale).
constexpr double kFindZoomMargin = 5.0;

// Justification codes 0 to 15: horizontal and vertical mode.
constexpr int kAlignModes[16][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {0, 3}, {1, 3},
                                    {2, 3}, {0, 2}, {1, 2}, {2, 2}, {0, 1}, {1, 1}, {2, 1}, {1, 2}};
// The code that places a text at the centre of its area.
constexpr int kAlignAreaCentre = 15;

// Puts a text's justification point at target. A left-baseline text is
// placed by its insertion point (it has no other); an aligned or fitted
// text keeps the stretch between its two points (its natural width along
// its rotation when it has none yet), moved so that the second point lies
// at target; the others take target as their alignment point.
void PlaceText(AcDbText* text, const AcGePoint3d& target) {
  if (text->isDefaultAlignment()) {
    text->setPosition(target);
    return;
  }
  const AcDb::TextHorzMode mode = text->horizontalMode();
  if (mode == AcDb::kTextAlign || mode == AcDb::kTextFit) {
    // The stretch runs from the insertion point to the alignment point. When the two coincide, its
    // length comes from the first two bounding corners and its direction from the rotation: a text
    // 30 wide at rotation 0 gives (30, 0, 0), so a target of (100, 50, 0) puts the insertion point
    // at (70, 50, 0).
    AcGeVector3d span = text->alignmentPoint() - text->position();
    if (span.length() < 1e-9) {
      AcGePoint3dArray box;
      text->getBoundingPoints(box);
      const double width = box.length() >= 2 ? box[0].distanceTo(box[1]) : 0.0;
      span = AcGeVector3d(std::cos(text->rotation()), std::sin(text->rotation()), 0.0) * width;
    }
    text->setPosition(target - span);
  }
  text->setAlignmentPoint(target);
}

// After its content or properties changed, a justified text's insertion
// point follows its alignment point.
void AdjustJustified(AcDbText* text) {
  // A left-baseline text is skipped because its insertion point already is its place; there is
  // nothing to recompute from an alignment point.
  if (!text->isDefaultAlignment()) text->adjustAlignment(acdbHostApplicationServices()->workingDatabase());
}

}  // namespace

// Kinds 0 and 1 make a new text, which has no earlier properties worth keeping, so the flags given
// are ignored and all are on. The other kinds change just what their own flags name.
CString EffectiveHasInfo(int textType, const CString& hasInfo) {
  return textType == 0 || textType == 1 ? kAllProperties : hasInfo;
}

// A flag string that is too short counts as off for the flags it lacks, so an empty string
// switches everything off. n must not be negative, as there is no check for it.
bool HasInfoFlag(const CString& hasInfo, int n) { return n < hasInfo.GetLength() && hasInfo.GetAt(n) == L'1'; }

// Corner codes: 0 lower left, 1 lower right, 2 upper left, 3 upper right, each with z at 0. For
// another code the point keeps its value, which FindFrameText relies on when it passes in the
// origin of an earlier item.
bool FrameCorner(int corner, const AcGePoint3d& minPoint, const AcGePoint3d& maxPoint, AcGePoint3d& point) {
  switch (corner) {
    case 0: point.set(minPoint.x, minPoint.y, 0); return true;
    case 1: point.set(maxPoint.x, minPoint.y, 0); return true;
    case 2: point.set(minPoint.x, maxPoint.y, 0); return true;
    case 3: point.set(maxPoint.x, maxPoint.y, 0); return true;
    default: return false;
  }
}

// ---------------------------------------------------------------- frame texts

CString CBatFrameInfoBase::DrawingNamePart(const CString& fileName, int kind) {
  // Both parts need a folder: a name without one gives neither.
  const CString name = qorformula::PathFileName(fileName);
  // Equal lengths mean that nothing was cut off in front of the name, hence no folder. For
  // C:\A\B\x.dwg the name is x.dwg, kind 0 gives its stem, and any other kind cuts the folder down
  // to C:\A\B and returns B.
  if (name.GetLength() == fileName.GetLength()) return CString();
  if (kind == 0) return DrawingStem(name);
  // The folder without its final separator; its own name needs one more.
  const CString folder = fileName.Left(fileName.GetLength() - name.GetLength() - 1);
  const CString folderName = qorformula::PathFileName(folder);
  return folderName.GetLength() == folder.GetLength() ? CString() : folderName;
}

CString CBatFrameInfoBase::GetDrawingNamePart(int kind) { return DrawingNamePart(CurrentDrawingName(), kind); }

// Run after the counting pass and before any frame is written, so that the templates can use both
// names.
void CBatFrameInfoBase::SetDrawingNames(CStringReplace& replace) {
  replace.m_strF = GetDrawingNamePart(0);
  replace.m_strP = GetDrawingNamePart(1);
}

// The zoom has to come before the selection, because a window selection on screen finds just what
// the view shows. The area's corners may come in either order, hence the minimum and maximum: with
// the user and world axes alike, (60, 20) and (10, 30) show the window from (5, 15) to (65, 35).
// The view stays changed afterwards.
AcDbObjectId CBatFrameInfoBase::FindTextInArea(const AcGePoint3d& corner1, const AcGePoint3d& corner2) {
  AcGePoint3d a = corner1;
  AcGePoint3d b = corner2;
  WcsToUcs(a);
  WcsToUcs(b);
  ZoomWindow(AcGePoint2d(std::min(a.x, b.x) - kFindZoomMargin, std::min(a.y, b.y) - kFindZoomMargin),
             AcGePoint2d(std::max(a.x, b.x) + kFindZoomMargin, std::max(a.y, b.y) + kFindZoomMargin), FALSE);
  AcDbObjectId id;
  // The selection gets the area itself, without the margin, so a text that lies in the margin is
  // visible but not picked. No hit gives a null id, which the callers take as "no text in this
  // frame".
  if (!CKWTSelectEntity::SelectFirstInWindow(id, a, b, CKWTSelectEntity::kText)) return AcDbObjectId();
  return id;
}

// A null id and a text that cannot be opened both give an empty string, so callers can pass on the
// result of a search unchecked.
CString CBatFrameInfoBase::GetOldTextString(AcDbObjectId id) {
  Opened<AcDbText> text;
  if (id.isNull() || !text.open(id, AcDb::kForRead)) return CString();
  return GetTextString(text.get());
}

AcDbObjectId CBatFrameInfoBase::CreateText() {
  auto* text = new AcDbText;
  AcDbObjectId id;
  // Until it is appended the text belongs to this method, which must delete it on failure.
  // Afterwards the database owns it, and it may only be closed.
  if (!CXYZBaseDraw().AppendEntity(text, id, CXYZBaseDraw::kCurrentSpace)) {
    delete text;
    return AcDbObjectId();
  }
  text->close();
  return id;
}

// Expects the text open for write. Each property has its own flag, 0 to 11, and a property whose
// flag is off or whose value is out of range stays as it is. A null content leaves the string
// alone even when flag 0 is on. The place is set after the properties, and the justification is
// adjusted last.
void CBatFrameInfoBase::ApplyTextProperties(AcDbText* text, const CFrameTextParams& params, const CString& hasInfo,
                                            AcDbObjectId& styleId, double scale, const AcGePoint3d& origin,
                                            const AcGePoint3d& centre, const CString* content) {
  const AcGePoint3d current = text->alignmentPoint();
  if (HasInfoFlag(hasInfo, 0) && content != nullptr) text->setTextString(content->wc_str());
  if (HasInfoFlag(hasInfo, 1)) {
    // styleId belongs to the caller and outlives the call: the style is made for the first text
    // that needs it and reused for the later frames. If making it fails the id stays null, the
    // text keeps its style, and the next text tries again.
    if (styleId.isNull()) {
      // "shape file,big font" or a font name with the standard shape file.
      const int comma = params.m_strFont.Find(L',');
      const CString shape = comma >= 0 ? params.m_strFont.Left(comma) : CString(L"txt.shx");
      // With "a.shx,b.shx" the shape file is a.shx and the font b.shx; with "b.shx" alone the
      // whole string is the font and txt.shx the shape file.
      const CString font = comma >= 0 ? params.m_strFont.Mid(comma + 1) : params.m_strFont;
      AcDbObjectId made;
      if (CXYZBaseDraw().CreateTextStyle(params.m_strStyle, font, made, 0.85, shape)) styleId = made;
    }
    if (!styleId.isNull()) text->setTextStyle(styleId);
  }
  const int align = params.m_nAlign;
  // A text that is to be moved by a distance keeps its justification. Codes 10 and 15 both set
  // centre and middle, but 15 also takes the centre of the information area as the target below.
  if (HasInfoFlag(hasInfo, 2) && !params.MovesText() && align >= 0 && align <= kAlignAreaCentre) {
    text->setHorizontalMode(static_cast<AcDb::TextHorzMode>(kAlignModes[align][0]));
    text->setVerticalMode(static_cast<AcDb::TextVertMode>(kAlignModes[align][1]));
  }
  // The height is given for an unscaled frame: 3.5 at scale 100 becomes 350. Zero or less leaves
  // the height alone. The width factor is a ratio and is not scaled.
  const double high = FrameNumber(params.m_strHigh);
  if (HasInfoFlag(hasInfo, 3) && high > 0) text->setHeight(high * scale);
  const double fact = FrameNumber(params.m_strFact);
  if (HasInfoFlag(hasInfo, 4) && fact > 0) text->setWidthFactor(fact);
  // Unlike height and width factor, zero is a valid angle here and is applied, so only the flag
  // can keep the old rotation or obliquing angle.
  if (HasInfoFlag(hasInfo, 5)) text->setRotation(FrameNumber(params.m_strRoat));
  if (HasInfoFlag(hasInfo, 6)) text->setOblique(FrameNumber(params.m_strObql));
  // 0 and 256 are the host's colour indexes for by block and by layer, so both ends of the range
  // are allowed.
  if (HasInfoFlag(hasInfo, 7) && params.m_nEColor >= 0 && params.m_nEColor <= 256)
    text->setColorIndex(static_cast<Adesk::UInt16>(params.m_nEColor));
  // A layer that does not exist leaves the text where it is.
  if (HasInfoFlag(hasInfo, 8)) text->setLayer(params.m_strELayer.wc_str());

  AcGePoint3d target = current;
  const bool atCentre = align == kAlignAreaCentre;
  // An axis whose flag is off keeps its coordinate in target. Otherwise the offset is scaled and
  // counted from the frame's origin: 10 at scale 100 from an origin x of 500 gives 1500. For the
  // area's centre the offsets are not used at all.
  if (HasInfoFlag(hasInfo, 9)) target.x = atCentre ? centre.x : FrameNumber(params.m_strAX) * scale + origin.x;
  if (HasInfoFlag(hasInfo, 10)) target.y = atCentre ? centre.y : FrameNumber(params.m_strAY) * scale + origin.y;
  // No origin is added for z, since FrameCorner puts its corners at z 0.
  if (HasInfoFlag(hasInfo, 11)) target.z = atCentre ? centre.z : FrameNumber(params.m_strAZ) * scale;
  if (!params.MovesText()) {
    if (HasInfoFlag(hasInfo, 9) || HasInfoFlag(hasInfo, 10) || HasInfoFlag(hasInfo, 11)) PlaceText(text, target);
  } else {
    // The distances are taken in drawing units, without the frame scale, and flags 9 to 11 have no
    // say in this branch.
    const AcGeVector3d move(FrameNumber(params.m_strTranX), FrameNumber(params.m_strTranY),
                            FrameNumber(params.m_strTranZ));
    text->transformBy(AcGeMatrix3d::translation(move));
  }
  // Has to stay last: content, style, height and width factor all change the text's extent, and
  // with it the insertion point that belongs to the alignment point.
  AdjustJustified(text);
}

// Kind 0 makes a new text and erases the one found, kind 1 makes one and leaves the one found,
// kind 3 erases it, and the rest change it in place. Passed means there was no text to work on,
// Locked that it could not be opened or erased, NoContent that the content or the new text could
// not be made.
FrameTextResult CBatFrameInfoBase::WriteFrameText(const CFrameTextParams& params, const CString& hasInfo,
                                                  AcDbObjectId& styleId, double scale, const AcGePoint3d& origin,
                                                  const AcGePoint3d& centre, AcDbObjectId found,
                                                  const std::function<bool(CString& content)>& content,
                                                  bool propertiesWithoutContent) {
  const int kind = params.m_nTextType;
  if (kind == 3) {
    if (found.isNull()) return FrameTextResult::Passed;
    Opened<AcDbEntity> text;
    if (!text.open(found, AcDb::kForWrite)) return FrameTextResult::Locked;
    return text->erase() == Acad::eOk ? FrameTextResult::Written : FrameTextResult::Locked;
  }
  const bool creates = kind == 0 || kind == 1;
  // Kind 2, and every other kind, changes the text found.
  if (!creates && found.isNull()) return FrameTextResult::Passed;

  // The content first: when it cannot be made, nothing changes.
  CString newContent;
  bool hasContent = false;
  // With flag 0 off the content function is not called, so no template is filled in and no formula
  // evaluated.
  if (HasInfoFlag(hasInfo, 0)) {
    hasContent = content(newContent);
    // A new text without content is not made. An existing one may still get its other properties
    // if the caller allows it through propertiesWithoutContent.
    if (!hasContent && (creates || !propertiesWithoutContent)) return FrameTextResult::NoContent;
  }
  Opened<AcDbText> old;
  // For kind 0 the old text is opened before the new one is made: if it is locked the frame is
  // left as it was, instead of ending up with both texts. Kind 1 does not touch the text found and
  // does not open it.
  if (kind != 1 && !found.isNull() && !old.open(found, AcDb::kForWrite)) return FrameTextResult::Locked;
  const CString* newText = hasContent ? &newContent : nullptr;
  // Here old is open for certain: a kind that does not create has returned above when nothing was
  // found or when the open failed.
  if (!creates) {
    ApplyTextProperties(old.get(), params, hasInfo, styleId, scale, origin, centre, newText);
    return FrameTextResult::Written;
  }
  // The new text is made whole before the text it replaces goes.
  auto* text = new AcDbText;
  AcDbObjectId id;
  if (!CXYZBaseDraw().AppendEntity(text, id, CXYZBaseDraw::kCurrentSpace)) {
    delete text;
    return FrameTextResult::NoContent;
  }
  ApplyTextProperties(text, params, hasInfo, styleId, scale, origin, centre, newText);
  text->close();
  // old is open just for kind 0 with a text found; in the other creating cases there is nothing to
  // replace.
  if (old) old->erase();
  return FrameTextResult::Written;
}

// ---------------------------------------------------------------- the run

void CBatFrameInfoBase::GetFramePlace(int frame, double& scale, AcGePoint3d& minPoint, AcGePoint3d& maxPoint) {
  // The scale comes first because the frame's window is worked out from it.
  scale = GetFrameScale(frame);
  GetFrameWindow(frame, scale, minPoint, maxPoint);
}

// Two passes are needed because the totals can appear in the text of the very first frame. The
// first pass counts frames and layouts, afterCounting prepares the templates, and the second calls
// writeFrame for each frame with the numbers already set.
void CBatFrameInfoBase::RunTwoPasses(const std::function<void()>& afterCounting,
                                     const std::function<bool(int frame)>& writeFrame) {
  m_numbers.m_nII = m_nClassPageIndex;
  m_numbers.m_nLI = m_nClassLayoutIndex;
  int frames = 0;
  int layouts = 0;
  SearchLayouts(true, [&](int) {
    frames += GetFrameCount();
    ++layouts;
  });
  // A count of 1 or more set beforehand wins over the frames and layouts just counted, so that a
  // group of drawings can show its own total.
  m_numbers.m_nIC = m_nClassPageCount >= 1 ? m_nClassPageCount : frames;
  m_numbers.m_nLC = m_nClassLayoutCount >= 1 ? m_nClassLayoutCount : layouts;
  // The next drawing of the file group goes on from here.
  SaveIValue(L"ClassPageIndex", m_nClassPageIndex + frames);
  // Both starting numbers are saved before anything is written, so they move on by the full count
  // even if the second pass stops early: a start of 5 with 12 frames saves 17.
  SaveIValue(L"ClassLayoutIndex", m_nClassLayoutIndex + layouts);
  if (afterCounting) afterCounting();

  SearchLayouts(true, [&](int) {
    // These two restart with each layout while the others run on. With starts of 1 and two layouts
    // of 3 and 2 frames, the fourth frame has m_nII 4, m_nLI 2, m_nNC 2 and m_nNI 1, out of m_nIC
    // 5 and m_nLC 2.
    m_numbers.m_nNC = GetFrameCount();
    m_numbers.m_nNI = 1;
    for (int i = 0; i < GetFrameCount(); ++i) {
      // A false result ends the whole search, not just this layout, and leaves the numbers at the
      // frame that failed.
      if (!writeFrame(i)) {
        StopSearch();
        return;
      }
      ++m_run.m_nFrameIndex;
      ++m_numbers.m_nII;
      ++m_numbers.m_nNI;
    }
    ++m_numbers.m_nLI;
    ++m_run.m_nLayoutIndex;
  });
}

// Copies the current numbers, so it must be called again before each replacement; the replacer
// does not follow the run by itself.
void CBatFrameInfoBase::SetNumbers(CStringReplace& replace) const {
  replace.m_nFC = m_run.m_nFileCount;
  replace.m_nFI = m_run.m_nFileIndex;
  replace.m_nRI = m_run.m_nFrameIndex;
  replace.m_nIC = m_numbers.m_nIC;
  replace.m_nII = m_numbers.m_nII;
  replace.m_nLC = m_numbers.m_nLC;
  replace.m_nLI = m_numbers.m_nLI;
  replace.m_nNC = m_numbers.m_nNC;
  replace.m_nNI = m_numbers.m_nNI;
  replace.m_nAI = m_run.m_nLayoutIndex;
}

// The same ten numbers as for the template replacer, under the analyser's names. A number added to
// one of the two has to be added to the other, or templates and formulas will differ.
void CBatFrameInfoBase::SetNumbers(CQORFrameStringAnalyse& analyse) const {
  analyse.m_nFileCount = m_run.m_nFileCount;
  analyse.m_nFileIndex = m_run.m_nFileIndex;
  analyse.m_nPageIndex = m_run.m_nFrameIndex;
  analyse.m_nFilePageCount = m_numbers.m_nIC;
  analyse.m_nFilePageIndex = m_numbers.m_nII;
  analyse.m_nFileLayoutCount = m_numbers.m_nLC;
  analyse.m_nFileLayoutIndex = m_numbers.m_nLI;
  analyse.m_nLayoutPageCount = m_numbers.m_nNC;
  analyse.m_nLayoutPageIndex = m_numbers.m_nNI;
  analyse.m_nLayoutIndex = m_run.m_nLayoutIndex;
}

// On failure the result is left unchanged and the error code and text are set, so a caller must
// check the return value before using the result.
bool CBatFrameInfoBase::EvaluateFormula(CQORFrameStringAnalyse& analyse, CString& result) {
  if (analyse.DoAnalyse() != AEC_SUCCESS) {
    m_nErrorCode = -101;
    m_strErrorInfo = L"表达式错误（" + analyse.GetAnalyseErrorInfo() + L"）";
    return false;
  }
  // For output type 1 the first and last characters go: "A-01" in quotes, six characters, becomes
  // A-01. Anything shorter than two characters becomes empty.
  result = analyse.GetOutputString();
  // A text result comes in quotes.
  if (analyse.GetOutputType() == 1) result = result.GetLength() >= 2 ? result.Mid(1, result.GetLength() - 2) : CString();
  return true;
}

void CBatFrameInfoBase::SetLockedError() {
  m_nErrorCode = -100;
  m_strErrorInfo = L"文本无法操作";
}

namespace {

// The analyser of a frame command: its errors are results, never boxes.
void QuietAnalyser(CQORFrameStringAnalyse& analyse) {
  analyse.SetMessageWnd(nullptr);
  analyse.SetShowErrorInfo(FALSE);
}

// The information area of a frame from its origin and the area's corners
// relative to it (times the scale); z from the frame's corners.
void InformationArea(const CFrameTextParams& params, double scale, const AcGePoint3d& origin,
                     const AcGePoint3d& minPoint, const AcGePoint3d& maxPoint, AcGePoint3d& corner1,
                     AcGePoint3d& corner2) {
  // For an origin of (1000, 500) and scale 100, a start of 1.2 and 0.5 gives the corner (1120,
  // 550).
  corner1.set(FrameNumber(params.m_strXS) * scale + origin.x, FrameNumber(params.m_strYS) * scale + origin.y,
              minPoint.z);
  corner2.set(FrameNumber(params.m_strXE) * scale + origin.x, FrameNumber(params.m_strYE) * scale + origin.y,
              maxPoint.z);
}

}  // namespace

// origin is input as well as output: with a corner code outside 0 to 3 it keeps the value the
// caller passed. The centre is returned even when no text is found, since a new text may be placed
// there. The search moves the view.
AcDbObjectId CBatFrameInfoBase::FindFrameText(const CFrameTextParams& params, double scale, const AcGePoint3d& minPoint,
                                              const AcGePoint3d& maxPoint, AcGePoint3d& origin, AcGePoint3d& centre) {
  FrameCorner(params.m_nOrginPoint, minPoint, maxPoint, origin);
  AcGePoint3d corner1, corner2;
  InformationArea(params, scale, origin, minPoint, maxPoint, corner1, corner2);
  centre = CKWTGeom::GetMidPoint(corner1, corner2);
  return FindTextInArea(corner1, corner2);
}

FrameTextResult CBatFrameInfoBase::WriteSingleText(int frame, const CFrameTextParams& params, const CString& hasInfo,
                                                   AcDbObjectId& styleId, CString& oldString,
                                                   const std::function<bool(CString& content)>& content,
                                                   bool propertiesWithoutContent) {
  double scale = 1;
  AcGePoint3d minPoint, maxPoint, origin, centre;
  GetFramePlace(frame, scale, minPoint, maxPoint);
  const AcDbObjectId found = FindFrameText(params, scale, minPoint, maxPoint, origin, centre);
  // Must come before WriteFrameText: oldString refers to a field of the caller's replacer or
  // analyser, and the content function called in there may use the old text.
  oldString = GetOldTextString(found);
  const FrameTextResult result =
      WriteFrameText(params, hasInfo, styleId, scale, origin, centre, found, content, propertiesWithoutContent);
  if (result == FrameTextResult::Written) ++m_nDoCount;
  return result;
}

// ---------------------------------------------------------------- KVT_CLTFXX

int CBatFrame::Execute() {
  if (!LoadLayoutNames()) return 0;
  ReadFrameFitOptions();
  // The replacer's style number is one higher than the stored choice, so 0 becomes 1.
  m_replace.m_nDefaultIndexStyle = m_text.m_nNumShow + 1;
  m_replace.m_nDefaultStyleParam = m_text.m_nNumLen;
  m_replace.m_nUserStringSelector = m_nNextType;
  const CString hasInfo = EffectiveHasInfo(m_text.m_nTextType, m_text.m_strHasInfo);
  RunTwoPasses(
      [&] {
        m_replace.m_strTemplate = m_text.m_strFrameInfo;
        SetDrawingNames(m_replace);
      },
      [&](int frame) {
        // The final true lets an existing text take its other properties even when the template
        // cannot be filled in. The result is not looked at, and the run goes on with the next
        // frame.
        WriteSingleText(frame, m_text, hasInfo, m_idTextStyle, m_replace.m_strS,
                        [&](CString& content) {
                          SetNumbers(m_replace);
                          if (!m_replace.DoReplace()) return false;
                          content = m_replace.m_strOutput;
                          return true;
                        },
                        true);
        return true;
      });
  return 1;
}

// ---------------------------------------------------------------- KVT_CJTFXX

int CBatFrameExtend::Execute() {
  if (!LoadLayoutNames()) return 0;
  ReadFrameFitOptions();
  QuietAnalyser(m_analyse);
  const CString hasInfo = EffectiveHasInfo(m_text.m_nTextType, m_text.m_strHasInfo);
  RunTwoPasses([&] { m_analyse.SetInputString(m_text.m_strFrameInfo); },
               [&](int frame) {
                 // With false as the last argument, a failed formula leaves the frame's text
                 // wholly unchanged. The error is recorded by EvaluateFormula and the run still
                 // goes on to the next frame.
                 const FrameTextResult result = WriteSingleText(
                     frame, m_text, hasInfo, m_idTextStyle, m_analyse.m_strOldString,
                     [&](CString& content) {
                       SetNumbers(m_analyse);
                       return EvaluateFormula(m_analyse, content);
                     },
                     false);
                 if (result == FrameTextResult::Locked) SetLockedError();
                 return true;
               });
  return 1;
}

// ---------------------------------------------------------------- KVT_DGTFXX

void CBatFrameMult::ResetStyleIds() {
  // One null id per item, at the item's own index, so that each item makes its own style at its
  // first use and keeps it for the run.
  m_aTextStyleIds.setLogicalLength(0);
  for (int i = 0; i < m_aItems.GetSize(); ++i) m_aTextStyleIds.append(AcDbObjectId());
}

int CBatFrameMult::Execute() {
  if (!LoadLayoutNames()) return 0;
  // With no items the run ends before the counting pass, so the saved starting numbers do not
  // move.
  if (m_aItems.GetSize() == 0) return 1;
  ResetStyleIds();
  ReadFrameFitOptions();
  QuietAnalyser(m_analyse);
  m_replace.m_nUserStringSelector = m_nNextType;
  // Filled for unchecked items too, so that index k means the same item in hasInfo, m_aItems and
  // m_aTextStyleIds.
  CStringArray hasInfo;
  for (int k = 0; k < m_aItems.GetSize(); ++k)
    hasInfo.Add(EffectiveHasInfo(m_aItems[k].m_text.m_nTextType, m_aItems[k].m_text.m_strHasInfo));
  // An item whose origin corner is none of the four keeps the origin of
  // the item before it, from the drawing's origin at the start.
  AcGePoint3d origin(0, 0, 0);
  bool formulaFailed = false;
  RunTwoPasses(
      [&] {
        // Only the drawing names are set here; template and number style differ between items and
        // are set for each one in the loop below.
        SetDrawingNames(m_replace);
      },
      [&](int frame) {
        double scale = 1;
        AcGePoint3d minPoint, maxPoint;
        GetFramePlace(frame, scale, minPoint, maxPoint);
        for (int k = 0; k < m_aItems.GetSize(); ++k) {
          const CSTFrameInfo& item = m_aItems[k];
          if (item.m_nInfoCheck == 0) continue;
          const CFrameTextParams& text = item.m_text;
          m_replace.m_nDefaultIndexStyle = text.m_nNumShow + 1;
          m_replace.m_nDefaultStyleParam = text.m_nNumLen;
          m_replace.m_strTemplate = text.m_strFrameInfo;
          m_analyse.SetInputString(text.m_strFrameInfo);
          AcGePoint3d centre;
          const AcDbObjectId found = FindFrameText(text, scale, minPoint, maxPoint, origin, centre);
          // A modify item without its text ends the frame's items.
          if (text.m_nTextType == 2 && found.isNull()) break;
          // Replacer and analyser are both given the template and the old text; the item's class
          // decides afterwards which of them is used.
          m_replace.m_strS = GetOldTextString(found);
          m_analyse.m_strOldString = m_replace.m_strS;
          const bool formula = item.m_nInfoClass != 0;
          const FrameTextResult result = WriteFrameText(
              text, hasInfo[k], m_aTextStyleIds[k], scale, origin, centre, found,
              [&](CString& content) {
                if (formula) {
                  SetNumbers(m_analyse);
                  // WriteFrameText answers NoContent for a failed template and a failed formula
                  // alike, so this flag carries the difference out to the checks after the call.
                  formulaFailed = !EvaluateFormula(m_analyse, content);
                  return !formulaFailed;
                }
                SetNumbers(m_replace);
                if (!m_replace.DoReplace()) return false;
                content = m_replace.m_strOutput;
                return true;
              },
              !formula);
          // A failed formula stops the run and makes Execute return 0, but items and frames
          // already written stay changed. A locked text is merely recorded, and the next item
          // follows.
          if (formulaFailed) return false;
          if (result == FrameTextResult::Written) ++m_nDoCount;
          if (result == FrameTextResult::Locked) SetLockedError();
        }
        return true;
      });
  return formulaFailed ? 0 : 1;
}

// ---------------------------------------------------------------- KVT_SXTFXX

AcDbObjectId CBatFrameAttr::FindAttributeByTag(AcDbObjectId referenceId, const CSTFrameInfo2& item) {
  return FindReferenceAttribute(referenceId, item.m_strInfoMark);
}

CString CBatFrameAttr::GetAttributeText(AcDbObjectId id) { return ReadAttributeValue(id); }

// Returns the first attribute whose tag matches exactly, case included. Attributes that cannot be
// opened are passed over. The iterator is allocated for the caller, hence the unique_ptr.
AcDbObjectId FindReferenceAttribute(AcDbObjectId referenceId, const CString& tag) {
  Opened<AcDbBlockReference> reference;
  if (!reference.open(referenceId, AcDb::kForRead)) return AcDbObjectId();
  std::unique_ptr<AcDbObjectIterator> it(reference->attributeIterator());
  for (; it && !it->done(); it->step()) {
    Opened<AcDbAttribute> attribute;
    if (!attribute.open(it->objectId(), AcDb::kForRead)) continue;
    if (CString(attribute->tagConst()) == tag) return it->objectId();
  }
  return AcDbObjectId();
}

CString ReadAttributeValue(AcDbObjectId id) {
  Opened<AcDbAttribute> attribute;
  if (id.isNull() || !attribute.open(id, AcDb::kForRead)) return CString();
  return CKWTCmdBase::GetTextString(attribute.get());
}

int CBatFrameAttr::Execute() {
  if (!LoadLayoutNames()) return 0;
  if (m_aItems.GetSize() == 0) return 1;
  QuietAnalyser(m_analyse);
  m_replace.m_nUserStringSelector = m_nNextType;
  bool formulaFailed = false;
  RunTwoPasses(
      [&] {
        SetDrawingNames(m_replace);
      },
      [&](int frame) {
        // m_aEntityIds is indexed by the frame's place in the current layout. A frame beyond its
        // end gets a null reference, for which no attribute is looked up successfully.
        const AcDbObjectId reference = frame < m_aEntityIds.length() ? m_aEntityIds[frame] : AcDbObjectId();
        for (int k = 0; k < m_aItems.GetSize(); ++k) {
          const CSTFrameInfo2& item = m_aItems[k];
          if (item.m_nInfoCheck == 0) continue;
          m_replace.m_nDefaultIndexStyle = item.m_nNumShow + 1;
          m_replace.m_nDefaultStyleParam = item.m_nNumLen;
          m_replace.m_strTemplate = item.m_strFrameInfo;
          m_analyse.SetInputString(item.m_strFrameInfo);
          // A frame without the item's tag gets none of its items.
          const AcDbObjectId attributeId = FindAttributeByTag(reference, item);
          // Ends the frame at the first missing tag: with items A, B and C and no tag B, A has
          // already been written and stays, and C is not tried.
          if (attributeId.isNull()) break;
          m_replace.m_strS = GetAttributeText(attributeId);
          m_analyse.m_strOldString = m_replace.m_strS;
          CString value;
          bool hasValue = false;
          if (item.m_nInfoClass != 0) {
            SetNumbers(m_analyse);
            // A failed formula stops the whole run before this attribute is opened for writing; a
            // template that cannot be filled in merely skips the item.
            if (!EvaluateFormula(m_analyse, value)) {
              formulaFailed = true;
              return false;
            }
            hasValue = true;
          } else {
            SetNumbers(m_replace);
            hasValue = m_replace.DoReplace() != FALSE;
            if (hasValue) value = m_replace.m_strOutput;
          }
          Opened<AcDbAttribute> attribute;
          // Opened for writing only now, after the old value was read through an open of its own.
          // The lock is tested before hasValue, so a locked attribute is reported even when there
          // is no new value for it.
          if (!attribute.open(attributeId, AcDb::kForWrite)) {
            SetLockedError();
            continue;
          }
          if (!hasValue) continue;
          attribute->setTextString(value.wc_str());
          AdjustJustified(attribute.get());
          ++m_nDoCount;
        }
        return true;
      });
  // Locked attributes and failed templates still count as a completed run; a failed formula alone
  // gives 0 here.
  return formulaFailed ? 0 : 1;
}

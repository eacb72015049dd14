// Interactive dragging: a module derives its jig from AcEdJig, overrides
// sampler (acquire one input), update (apply it to the dragged entity) and
// entity, and calls drag(). The host runs the loop: each input sample goes
// through sampler and update until the user picks (or a scripted input
// arrives), cancels, or answers a keyword.
#pragma once

#include <memory>

#include "arx/db/db.h"
#include "arx/ge/ge.h"

class AcEdJig {
 public:
  enum UserInputControls {
    kGovernedByOrthoMode = 0x000001,
    kNullResponseAccepted = 0x000002,
    kDontEchoCancelForCtrlC = 0x000004,
    kDontUpdateLastPoint = 0x000008,
    kNoDwgLimitsChecking = 0x000010,
    kNoZeroResponseAccepted = 0x000020,
    kNoNegativeResponseAccepted = 0x000040,
    kAccept3dCoordinates = 0x000080,
    kAcceptMouseUpAsPoint = 0x000100,
    kAnyBlankTerminatesInput = 0x000200,
    kInitialBlankTerminatesInput = 0x000400,
    kAcceptOtherInputString = 0x000800,
    kGovernedByUCSDetect = 0x001000,
    kNoZDirectionOrtho = 0x002000,
    kImpliedFaceForUCSChange = 0x004000,
    kUseBasePointElevation = 0x008000,
    kDisableDirectDistanceInput = 0x010000,
  };
  enum DragStatus {
    kModeless = -17,
    kNoChange = -6,
    kCancel = -4,
    kOther = -3,
    kNull = -1,
    kNormal = 0,
    kKW1 = 1,
    kKW2 = 2,
    kKW3 = 3,
    kKW4 = 4,
    kKW5 = 5,
    kKW6 = 6,
    kKW7 = 7,
    kKW8 = 8,
    kKW9 = 9,
  };
  enum CursorType {
    kNoSpecialCursor = -1,
    kCrosshair = 0,
    kRectCursor = 1,
    kRubberBand = 2,
    kNotRotated = 3,
    kTargetBox = 4,
    kRotatedCrosshair = 5,
    kCrosshairNoRotate = 6,
    kInvisible = 7,
    kEntitySelect = 8,
    kParallelogram = 9,
    kEntitySelectNoPersp = 10,
    kPkfirstOrGrips = 11,
    kCrosshairDashed = 12,
  };

  AcEdJig();
  virtual ~AcEdJig();
  AcEdJig(const AcEdJig&) = delete;
  AcEdJig& operator=(const AcEdJig&) = delete;

  // Runs the drag: kNormal when the user picked, kCancel on Esc (or when no
  // input is left), kNull for a bare Enter, kKWn for the n-th keyword.
  DragStatus drag();
  virtual DragStatus sampler();
  virtual Adesk::Boolean update();
  virtual AcDbEntity* entity() const;
  // Appends the entity to the current space of the working database.
  AcDbObjectId append();

  // Inside sampler: one input. The point is in world coordinates.
  DragStatus acquirePoint(AcGePoint3d& point);
  DragStatus acquirePoint(AcGePoint3d& point, const AcGePoint3d& basePoint);
  DragStatus acquireDist(double& distance);
  DragStatus acquireDist(double& distance, const AcGePoint3d& basePoint);
  DragStatus acquireAngle(double& angle);
  DragStatus acquireAngle(double& angle, const AcGePoint3d& basePoint);
  DragStatus acquireString(ACHAR* text, size_t bufferLength);

  const ACHAR* keywordList() const;
  void setKeywordList(const ACHAR* keywords);
  const ACHAR* dispPrompt() const;
  void setDispPrompt(const ACHAR* prompt);
  CursorType specialCursorType() const;
  void setSpecialCursorType(CursorType type);
  UserInputControls userInputControls() const;
  void setUserInputControls(UserInputControls controls);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

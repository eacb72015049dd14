// Result codes of the drawing platform's interface. Failures are answered
// with these values, never with exceptions.
#pragma once

#include "arx/db/adesk.h"

// Every code once, in order; eOk is 0.
#define QOR_ACAD_ERROR_STATUS_LIST(X) \
  X(eOk) \
  X(eNotImplementedYet) \
  X(eNotApplicable) \
  X(eInvalidInput) \
  X(eAmbiguousInput) \
  X(eAmbiguousOutput) \
  X(eOutOfMemory) \
  X(eBufferTooSmall) \
  X(eInvalidOpenState) \
  X(eEntityInInactiveLayout) \
  X(eHandleExists) \
  X(eNullHandle) \
  X(eBrokenHandle) \
  X(eUnknownHandle) \
  X(eHandleInUse) \
  X(eNullObjectPointer) \
  X(eNullObjectId) \
  X(eNullBlockName) \
  X(eContainerNotEmpty) \
  X(eNullEntityPointer) \
  X(eIllegalEntityType) \
  X(eKeyNotFound) \
  X(eDuplicateKey) \
  X(eInvalidIndex) \
  X(eDuplicateIndex) \
  X(eAlreadyInDb) \
  X(eOutOfDisk) \
  X(eDeletedEntry) \
  X(eNegativeValueNotAllowed) \
  X(eInvalidExtents) \
  X(eInvalidAdsName) \
  X(eInvalidSymbolTableName) \
  X(eInvalidKey) \
  X(eWrongObjectType) \
  X(eWrongDatabase) \
  X(eObjectToBeDeleted) \
  X(eInvalidDwgVersion) \
  X(eAnonymousEntry) \
  X(eIllegalReplacement) \
  X(eEndOfObject) \
  X(eEndOfFile) \
  X(eIsReading) \
  X(eIsWriting) \
  X(eNotOpenForRead) \
  X(eNotOpenForWrite) \
  X(eNotThatKindOfClass) \
  X(eInvalidBlockName) \
  X(eMissingDxfField) \
  X(eDuplicateDxfField) \
  X(eInvalidDxfCode) \
  X(eInvalidResBuf) \
  X(eBadDxfSequence) \
  X(eFilerError) \
  X(eVertexAfterFace) \
  X(eInvalidFaceVertexIndex) \
  X(eInvalidMeshVertexIndex) \
  X(eOtherObjectsBusy) \
  X(eMustFirstAddBlockToDb) \
  X(eCannotNestBlockDefs) \
  X(eDwgRecoveredOK) \
  X(eDwgNotRecoverable) \
  X(eDxfPartiallyRead) \
  X(eDxfReadAborted) \
  X(eDxbPartiallyRead) \
  X(eDwgCRCDoesNotMatch) \
  X(eDwgSentinelDoesNotMatch) \
  X(eDwgObjectImproperlyRead) \
  X(eNoInputFiler) \
  X(eDwgNeedsAFullSave) \
  X(eDwkLockFileFound) \
  X(eWasErased) \
  X(ePermanentlyErased) \
  X(eWasOpenedForRead) \
  X(eWasOpenedForWrite) \
  X(eWasOpenedForUndo) \
  X(eWasNotifying) \
  X(eWasOpenedForNotify) \
  X(eOnLockedLayer) \
  X(eMustOpenThruOwner) \
  X(eSubentitiesStillOpen) \
  X(eAtMaxReaders) \
  X(eIsWriteProtected) \
  X(eIsXRefObject) \
  X(eNotAnEntity) \
  X(eHadMultipleReaders) \
  X(eDuplicateRecordName) \
  X(eXRefDependent) \
  X(eSelfReference) \
  X(eMissingSymbolTable) \
  X(eMissingSymbolTableRec) \
  X(eWasNotOpenForWrite) \
  X(eCloseWasNotifying) \
  X(eCloseModifyAborted) \
  X(eClosePartialFailure) \
  X(eCloseFailObjectDamaged) \
  X(eCannotBeErasedByCaller) \
  X(eCannotBeResurrected) \
  X(eWasNotErased) \
  X(eInsertAfter) \
  X(eFixedAllErrors) \
  X(eLeftErrorsUnfixed) \
  X(eUnrecoverableErrors) \
  X(eNoDatabase) \
  X(eXdataSizeExceeded) \
  X(eRegappIdNotFound) \
  X(eRepeatEntity) \
  X(eRecordNotInTable) \
  X(eIteratorDone) \
  X(eNullIterator) \
  X(eNotInBlock) \
  X(eOwnerNotInDatabase) \
  X(eOwnerNotOpenForRead) \
  X(eOwnerNotOpenForWrite) \
  X(eExplodeBeforeTransform) \
  X(eCannotScaleNonUniformly) \
  X(eNotInDatabase) \
  X(eNotCurrentDatabase) \
  X(eIsAnEntity) \
  X(eCannotChangeActiveViewport) \
  X(eNotInPaperspace) \
  X(eCommandWasInProgress) \
  X(eGeneralModelingFailure) \
  X(eOutOfRange) \
  X(eNonCoplanarGeometry) \
  X(eDegenerateGeometry) \
  X(eInvalidAxis) \
  X(ePointNotOnEntity) \
  X(eSingularPoint) \
  X(eInvalidOffset) \
  X(eNonPlanarEntity) \
  X(eCannotExplodeEntity) \
  X(eStringTooLong) \
  X(eInvalidSymTableFlag) \
  X(eUndefinedLineType) \
  X(eInvalidTextStyle) \
  X(eTooFewLineTypeElements) \
  X(eTooManyLineTypeElements) \
  X(eExcessiveItemCount) \
  X(eIgnoredLinetypeRedef) \
  X(eBadUCS) \
  X(eBadPaperspaceView) \
  X(eSomeInputDataLeftUnread) \
  X(eNoInternalSpace) \
  X(eInvalidDimStyle) \
  X(eInvalidLayer) \
  X(eUserBreak) \
  X(eUserUnloaded) \
  X(eFileNotFound) \
  X(eFileAccessErr) \
  X(eFileSharingViolation) \
  X(eNotHandled) \
  X(eLockViolation) \
  X(eInvalidPlotArea) \
  X(eNotMultiPageCapable) \
  X(eNoLayout) \
  X(eLayoutNotCurrent) \
  X(eInvalidView) \
  X(eInvalidPlotInfo) \
  X(eInvalidFileExtension) \
  X(eInvalidDxfFile) \
  X(eCopyDoesNotExist) \
  X(eBlockNameCycle) \
  X(eNoActiveTransactions) \
  X(eCreateFailed) \
  X(eDelayMore) \
  X(eNotFound) \
  X(eCyclicReference) \
  X(eUnsupportedFileFormat) \
  X(eNotInGroup)

namespace Acad {

enum ErrorStatus {
#define QOR_ACAD_ES_ENUM(name) name,
  QOR_ACAD_ERROR_STATUS_LIST(QOR_ACAD_ES_ENUM)
#undef QOR_ACAD_ES_ENUM
};

}  // namespace Acad

// The enumerator's name ("eOk", "eKeyNotFound" …), for messages and logs.
const ACHAR* acadErrorStatusText(Acad::ErrorStatus es);

// CBatCxtk: the interactive frame pick. KVT_CXTK asks for one title-block
// frame (a block or external reference, a closed four-corner polyline, or
// four sides), prints its description and offers it on the clipboard as a
// "QORBatch1:" text; KVT_CXQY then lets the user pick a base corner and drag
// out an information region, and offers a "QORBatch2:" text with the corner
// and the region relative to it. The main program's frame settings paste
// these texts. Nothing is read from or written to the profile.
#pragma once

#include "batframebase.h"

class CBatCxtk : public BatFrameBase {
 public:
  CBatCxtk();
  ~CBatCxtk() override;

  // 0: PickFrame, 1: PickRegion, anything else: TRUE without action.
  BOOL Execute(int mode);
  BOOL PickFrame();
  BOOL PickRegion();

  // Asks for the frame and fills the description (printed form) and the
  // clip text (prefix and fields); corners, when given, receive the four
  // frame corners in world coordinates (lower left, lower right, upper
  // right, upper left). FALSE when the user cancelled or the frame could
  // not be described.
  BOOL SelectFrameEntity(const CString& prefix, CString& description, CString& clip, AcGePoint3d* corners);
  // Frame kind 1 (reference), 2 (polyline), 3 (four sides), or 0 when the
  // user cancelled; the selection is asked again until it is one of these.
  // Width, height and corners are set for kinds 2 and 3 (in the user system
  // for the sizes, world coordinates for the corners).
  int GetFrameEntities(AcDbObjectIdArray& ids, double& width, double& height, AcGePoint3d* corners);
  // The rectangle test of four points (differences below 1e-5 count as
  // equal); on success width and height of their box and, when asked, its
  // corners lower left, lower right, upper right, upper left.
  static BOOL GetRectSize(const AcGePoint3d* points, double& width, double& height, AcGePoint3d* corners);

 private:
  // The answer of the closing message box; the clip text goes to the
  // clipboard on Yes.
  void OfferClipText(const CString& description, const CString& notice, const CString& caption,
                     const CString& clip);
  int PolylineFrame(AcDbObjectId id, double& width, double& height, AcGePoint3d* corners);
  BOOL FourSides(const AcDbObjectIdArray& ids, double& width, double& height, AcGePoint3d* corners);
};

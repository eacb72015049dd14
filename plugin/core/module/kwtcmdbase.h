// CKWTCmdBase: the root of every command object of the module. A command
// handler builds one on the stack, runs it once and lets it go. The base
// gives each command
// - its command profile (CQORCommandProfile: the registry key through which
//   the main program hands the command its parameters and takes back its
//   results, with the readers and writers both programs share);
// - guards around the editor's state: the layout that was active when the
//   command started is made current again when it ends (control option
//   AutoResetLayout), and a LAYERNOTIFY that SuppressLayerNotify switched
//   off for a saving command is put back when the object goes;
// - static helpers: loading a program file into the editor, coordinate
//   conversions, zooming, exploding, entity texts and number texts.
#pragma once

#include "afx/cstring.h"
#include "arx/db/db.h"
#include "profile/commandprofile.h"

class CKWTCmdBase : public CQORCommandProfile {
 public:
  CKWTCmdBase();
  ~CKWTCmdBase() override;
  CKWTCmdBase(const CKWTCmdBase&) = delete;
  CKWTCmdBase& operator=(const CKWTCmdBase&) = delete;

  // Switches the drawing's layer notification off as the control options
  // say: LayerNotify2 for a command that saves the drawing (saving 1),
  // LayerNotify1 for one that only reads or plots. With LayerNotify2 = 1 the
  // value found is put back when this object is destroyed; with 2 it stays
  // 0 in the drawing.
  void SuppressLayerNotify(int saving);

  // Queues the loading of a LISP (.lsp, .vlx, .fas) or module (.arx, .dbx)
  // file into the current document; it runs after the current command has
  // returned. Other file types queue nothing.
  static void LoadAppFile(const CString& path);
  // The command line that LoadAppFile queues for path ("" for none).
  static CString MakeLoadAppText(const CString& path);
  // Queues a command line for the current document, echoed, as typed; it
  // runs after the current command has returned. Nothing without a
  // document.
  static void QueueCommandLine(const CString& text);
  // The current document's file name ("" when there is none or it has
  // none).
  static CString CurrentDrawingName();
  // A drawing's file name without a final ".dwg" or ".dxf" (any case).
  static CString DrawingStem(const CString& fileName);

  static CString GetEntityLayer(const AcDbEntity* entity, int upperCase);
  static CString GetAttDefTag(const AcDbAttributeDefinition* definition);
  // A single-line text's (or an attribute's) text.
  static CString GetTextString(const AcDbText* text);
  // The layout of "*Model_Space" in the working database; null when the
  // block table or the record cannot be opened.
  static AcDbObjectId GetModelSpaceLayoutId();

  // Explodes the entity into its owner block. All pieces are appended
  // before the entity is erased; when a piece cannot be appended, the
  // pieces appended so far are erased again, the entity stays and the
  // answer is FALSE, so nothing is lost or doubled. With recurse set every
  // new piece is exploded in turn. ids (when given) receives the new pieces
  // (with recurse, only those that cannot be exploded further).
  static BOOL ExplodeEntity(AcDbObjectId entityId, BOOL recurse, AcDbObjectIdArray* ids = nullptr);

  // Conversions in place between world, user and display coordinates; the
  // array forms work from the last point to the first. They answer the
  // editor's status (RTNORM, or the first failure).
  static int DcsToUcs(AcGePoint3d& point);
  static int DcsToUcs(double& x, double& y, double& z);
  static int DcsToUcs(AcGePoint3dArray& points);
  static int DcsToUcs(AcGePoint3d* points, int count);
  static int DcsToWcs(AcGePoint3d& point);
  static int DcsToWcs(double& x, double& y, double& z);
  static int DcsToWcs(AcGePoint3dArray& points);
  static int DcsToWcs(AcGePoint3d* points, int count);
  static int UcsToDcs(AcGePoint3d& point);
  static int UcsToDcs(double& x, double& y, double& z);
  static int UcsToDcs(AcGePoint3dArray& points);
  static int UcsToDcs(AcGePoint3d* points, int count);
  static int UcsToWcs(AcGePoint3d& point);
  static int UcsToWcs(AcGePoint3dArray& points);
  static int UcsToWcs(AcGePoint3d* points, int count);
  static int WcsToDcs(AcGePoint3d& point);
  static int WcsToDcs(double& x, double& y, double& z);
  static int WcsToDcs(AcGePoint3dArray& points);
  static int WcsToDcs(AcGePoint3d* points, int count);
  static int WcsToUcs(AcGePoint3d& point);
  static int WcsToUcs(AcGePoint3dArray& points);
  static int WcsToUcs(AcGePoint3d* points, int count);

  // Zooms the current view to the box around four corners in world
  // coordinates (z ignored). CMDECHO keeps the value it had.
  static void ZoomToCorners(AcGePoint2d p1, AcGePoint2d p2, AcGePoint2d p3, AcGePoint2d p4);
  static void ZoomToCorners(const AcGePoint3dArray& corners);
  // Zooms to the rectangle of two opposite corners, in world coordinates
  // when world is set, else in user coordinates.
  static void ZoomWindow(AcGePoint2d corner1, AcGePoint2d corner2, BOOL world);

 protected:
  // The working database when the command started (not owned).
  AcDbDatabase* m_pWorkDb;

 private:
  CString m_strResetLayout;  // the layout to make current again; "" for none
  int m_nLayerNotify;        // LAYERNOTIFY to put back; -1 for none
};

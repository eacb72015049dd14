// The frame commands' windows on wxWidgets: each command's sheet with its
// pages over the sheet's copy of the parameters, and the position preview.
// InstallFrameWindows makes them the frame commands' UI (the seam of
// mainframes/framecommands.h).
#pragma once

#include "mainframes/framecommands.h"

int EditFrameSheetWindow(CFrameSheet& sheet);
int ShowFramePreviewWindow(CFrameInfoPreview& preview);
void InstallFrameWindows();

// Plotting in the editor: the plot engine (platform/plot) installed into the
// platform interface while the session lives, with the "Plot Styles" folder
// beside the program, the documents' current views for display and window
// plots, and the previous plot settings it keeps after every plot; and the
// -PLOT command.
#pragma once

#include <wx/string.h>

#include "arx/db/db.h"

namespace editor {

class EditorSession;

void InstallPlotting(EditorSession& session);
void UninstallPlotting();

// -PLOT, the command-line dialogue:
//   Detailed plot configuration? [Yes/No] <No>:
//   Enter a layout name or [?] <current>:
//   Enter a page setup name <>:
//   Enter an output device name or [?] <the layout's>:
//   Write the plot to a file [Yes/No] <N>:
//   Enter file name <drawing-layout.ext>:      (only when writing to a file;
//                                                 the whole line, blanks included)
//   Save changes to page setup [Yes/No]? <N>:
//   Proceed with plot [Yes/No] <Y>:
// A device that must plot to a file, answered "N", plots nothing and says
// so. A plot written to a file names the file.
void RunPlotCommand(EditorSession& session);

// Plots a layout with its settings (the device and page setup replaced
// when given) through the publish engine; false with the reason.
struct PlotRequest {
  AcDbObjectId layoutId;
  const AcDbPlotSettings* settings = nullptr;  // instead of the layout's own
  bool toFile = false;
  wxString fileName;
  wxString documentName;
};
bool PlotLayout(const PlotRequest& request, wxString* why);

// The key (under HKEY_CURRENT_USER) of the current profile's previous plot
// settings for model space or a paper layout.
wxString PreviousPlotSettingsKey(bool modelSpace);
// Keeps the settings of a plot as the previous plot settings.
void StorePreviousPlotSettings(const AcDbPlotSettings& settings);

}  // namespace editor

// File names of plotted pages and merged PDF files, as both programs build
// them: a name taken from a drawing (its title, a layout name, the drawing
// name found in a frame) made safe for a file name, and the time stamp that
// gives a new name to a file whose name is taken.
#pragma once

#include <ctime>

#include "afx/cstring.h"

// A text put into a file name: separators ("/" and "\"), the characters a
// file name on the drawings' original platform cannot hold (: * ? " < > |)
// and control characters become "_", so that no drawing steers a file out
// of its folder.
CString PlotFileNameSafe(const CString& text);

// "%d-%d-%d-%d-%d": month, day, hour, minute and second, no leading zeros
// (the name of a run's merged PDF file).
CString FormatPlotTime(const std::tm& time);
// The same in parentheses, as a stamp put into a file name.
CString FormatPlotTimeStamp(const std::tm& time);

// Where a file name's extension starts: its last "." after the last
// separator, or its length when it has none.
int PlotExtensionAt(const CString& name);

// The name with the time stamp before its extension. When a file of that
// name exists too, "-2", "-3" … follow the stamp until the name is free, so
// that a stamped name never overwrites a file.
CString StampedPlotFileName(const CString& name, const std::tm& time);

// The path with its file name made to fit the file system's limit on a
// name's length (NAME_MAX bytes of its folder, 255 where it says none): a
// longer name keeps its start and its extension and gets "~1", "~2" … in
// between, the first that names no file. A name that fits stays as it is.
CString FitPlotFileName(const CString& path);

// The local time now.
std::tm PlotLocalTime();

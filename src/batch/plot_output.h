// SPDX-License-Identifier: MIT
// --plot FILE: the picture of the fit (plot/fit_plot.h) written to FILE as
// an SVG document or a PNG image, as FILE's suffix says (.svg or .png, in
// any case; any other is refused), from the data as the fit read them
// (rounded to double in extended precision).
//
// The file is replaced whole or not at all: the picture goes to a new
// temporary file in FILE's folder (beside the file a symbolic link names),
// with the old file's permissions, flushed to the disk and renamed over
// FILE. Two runs at once leave one whole picture or the other; a run killed
// or failing while it writes leaves the old file as it was (a killed run
// may leave its temporary file, ".NAME.velto-*.tmp", behind).
#ifndef VELTO_BATCH_PLOT_OUTPUT_H_
#define VELTO_BATCH_PLOT_OUTPUT_H_

#include <string>
#include <string_view>

#include "batch/data_reader.h"
#include "batch/fit_report.h"

namespace velto::batch {

enum class PlotFormat { kSvg, kPng };

// The format path's suffix names; false with *error the message when it
// names neither.
bool PlotFormatOf(const std::string& path, PlotFormat* format, std::string* error);

// False with *error the message when path names the data file or the
// --predict file (by the same name, or the same file by another): the
// picture would replace what the run reads. "-" (standard input) and empty
// names are no files.
bool PlotSparesInputs(const std::string& path, const std::string& data, const std::string& predict,
                      std::string* error);

// False with *error the message (the program's status 2) when the picture
// cannot be made or the file not written.
bool WritePlot(const std::string& path, const DataSet& data, const FitReport& report,
               std::string* error);

// bytes as the whole new content of path, replaced as above; false with
// *error the reason ("cannot write PATH: ...") when it cannot be.
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* error);

}  // namespace velto::batch

#endif  // VELTO_BATCH_PLOT_OUTPUT_H_

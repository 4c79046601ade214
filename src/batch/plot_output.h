// --plot FILE: the picture of the fit (plot/fit_plot.h) written to FILE,
// from the data as the fit read them (rounded to double in extended
// precision). WritePlot: false with *error the message when the file
// cannot be written (the program's status 2).
#ifndef VELTO_BATCH_PLOT_OUTPUT_H_
#define VELTO_BATCH_PLOT_OUTPUT_H_

#include <string>

#include "batch/data_reader.h"
#include "batch/fit_report.h"

namespace velto::batch {

bool WritePlot(const std::string& path, const DataSet& data, const FitReport& report,
               std::string* error);

}  // namespace velto::batch

#endif  // VELTO_BATCH_PLOT_OUTPUT_H_

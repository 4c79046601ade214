// SPDX-License-Identifier: MIT
// The text report on standard output: the model, the statistics of every
// column, the term table of an automatic selection, the coefficients and
// the fit figures as the interactive program's tables show them (its field
// layouts, numbers in 1PE12.5 form rounded as it rounds them), each table
// under a line that says in which arithmetic its figures were formed (and,
// for the term table, when its last row is not the fit below), then for
// every coefficient its standard error, t and p values and 95 % interval,
// and R^2, adjusted R^2, the residual standard deviation, the degrees of
// freedom, AIC and BIC; with --agreement the point-by-point agreement and
// its three figures.
// The coefficients of the statistics table carry 17 significant digits,
// enough to give back the double.
#ifndef VELTO_BATCH_TEXT_REPORT_H_
#define VELTO_BATCH_TEXT_REPORT_H_

#include <cstdio>

#include "batch/data_reader.h"
#include "batch/fit_report.h"

namespace velto::batch {

// top: the close alternatives of a best-subset search shown at the end.
void WriteTextReport(std::FILE* out, const DataSet& data, const FitReport& report, bool agreement,
                     int top = 5);

}  // namespace velto::batch

#endif  // VELTO_BATCH_TEXT_REPORT_H_

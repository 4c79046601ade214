// SPDX-License-Identifier: MIT
// --predict FILE: the fitted formula at the rows of FILE, written as CSV on
// standard output.
//
// FILE is read as the data are (data_reader.h: free format, or a table
// with a header line; "-" for standard input). Its columns are the
// independent columns in the order -x gives them (in_order): a table whose
// header names all of them by their names in the data file is matched by
// name instead, in any order. Each row of FILE gives one line, in order
// (data_reader.h, every_row): the values of the independent columns, the
// fitted value, every number written so that it reads back as the same
// double, then the standard error of the fitted value and its confidence
// and prediction limits at `level` (batch/intervals.h), and an empty last
// field. With a transform of y the fitted value is on the data's own scale
// and a column named after the transform (log(y)) holds the fitted value
// itself, whose standard error se is. A row that cannot be evaluated keeps
// its place with empty values and the reason in the last field: a missing
// or bad value ("line 3: column 1 (T) is not a number: abc"), a line that
// does not read as numbers, or a fitted value that is not finite (a
// logarithm of a value at or below zero, ...: "outside the formula's
// domain"). The first line holds the names (the data's names, else X<c>),
// quoted where needed, and "reason".
// Values are read in the precision of the fit and evaluated as
// EvaluateFormula (engine/formula.h) evaluates. The rows are read and
// written block by block, in memory independent of their number: a file
// refused at a line has the rows before that line's block written.
// WritePredictions: false with *error the message (file and line for bad
// input): the program's status 2.
#ifndef VELTO_BATCH_PREDICT_H_
#define VELTO_BATCH_PREDICT_H_

#include <cstdio>
#include <string>
#include <vector>

#include "batch/data_reader.h"
#include "batch/fit_report.h"

namespace velto::batch {

bool WritePredictions(std::FILE* out, const std::string& path, const DataSet& data,
                      const FitReport& report, const std::vector<int>& in_order, double level,
                      Progress* progress, std::string* error);

// A CSV field: as it stands, or quoted (quotes doubled) when it holds a
// comma, a quote, a blank at either end or a line end.
std::string CsvField(const std::string& s);

}  // namespace velto::batch

#endif  // VELTO_BATCH_PREDICT_H_

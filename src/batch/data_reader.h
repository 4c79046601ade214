// The data of velto-fit, streamed from a file or standard input: any number
// of points, any number of columns.
//
// Two forms, told apart by the first lines:
// - a table: the first line holds a tab (or else a comma), splits at it into
//   two or more fields of which one at least is not a number, and the next
//   line that is not blank splits into as many fields, all numbers. The
//   first line names the columns (a name may be quoted, "" standing for a
//   quote inside it); every later line that is not blank is a point of
//   exactly that many numbers, else the file is refused at that line.
// - otherwise the free format of the interactive program: every line that
//   scans as numbers (input/scan_fields.h: blanks or , : = # between them,
//   repeats n*x) is a point and every other line is passed over. The first
//   line that scans to its end gives the number of columns; a later line
//   with fewer numbers has 0.0 for the missing ones, and what stands after
//   that many numbers is not looked at.
// Lines end at CR, LF or CR LF; byte 26 ends the file (line_reader.h). In a
// line of numbers a tab reads as a blank and other bytes below 32 or above
// 126 are dropped, as the interactive reader does; a line is read whole.
// In single precision every value is exactly the float the interactive
// scanner gives; in extended precision the same text rounded once to
// quadruple precision (quad_number.h).
#ifndef VELTO_BATCH_DATA_READER_H_
#define VELTO_BATCH_DATA_READER_H_

#include <memory>
#include <string>
#include <vector>

#include "batch/line_reader.h"
#include "batch/progress.h"
#include "engine/quad.h"
#include "engine/table_q.h"

namespace velto::batch {

enum class Precision { kSingle, kExtended };

// One column over all points. In single precision as the interactive
// program's statistics table: running sums rounded to single after each
// addition, the average rounded to single, the standard deviation (divisor
// points - 1) from the rounded sums in double; in extended precision every
// sum in quadruple precision. An estimate that rounding makes negative
// gives a standard deviation of 0.
struct ColumnStats {
  engine::Quad min = 0;  // the stored values' smallest and largest
  engine::Quad max = 0;
  double mean = 0;
  double sd = 0;
};

struct DataSet {
  int columns = 0;                 // numbers of every point
  std::vector<std::string> names;  // names[c] of column c = 1..columns; empty
                                   // strings when the file names none
  long long points = 0;
  // The values of the kept columns, by data column: single[c][i] in
  // single precision, wide.col[c][i] in extended precision, point i from
  // 0; empty for a column not kept (and index 0).
  std::vector<std::vector<float>> single;
  engine::TableQ wide;
  std::vector<ColumnStats> stats;  // stats[c], c = 1..columns (index 0 unused)

  // The name of column c as reports show it: its header name, else X<c>.
  std::string Label(int c) const;
};

class DataReader {
 public:
  // Opens path ("-" for standard input) and reads up to its first point, to
  // learn the form, the number of columns and their names. false: *error
  // holds the message, its file and line where it has them.
  bool Open(const std::string& path, std::string* error);

  int columns() const { return columns_; }
  const std::vector<std::string>& names() const { return names_; }
  bool named() const { return table_; }
  const std::string& display_name() const { return display_; }

  // Reads every point, keeping the data columns keep (each 1..columns()) in
  // the given precision, and the statistics of all columns. The lines are
  // parsed by `threads` threads in blocks side by side and taken in their
  // order, so the result is the same for any number. progress may be null.
  // false: *error holds the message with the file and the line.
  bool Read(const std::vector<int>& keep, Precision precision, int threads, Progress* progress,
            DataSet* out, std::string* error);

 private:
  template <Precision P>
  bool ReadAll(const std::vector<int>& keep, int threads, DataSet* out, Progress* progress,
               std::string* error);
  bool ReadAhead(std::string* error);  // one more line into pending_

  LineReader lines_;
  std::string display_;  // the file's name in messages
  bool table_ = false;   // a table with a header line
  char delimiter_ = 0;
  int columns_ = 0;
  std::vector<std::string> names_;
  std::vector<std::string> pending_;  // lines read ahead, to be read again
  long long first_pending_line_ = 0;  // line number of pending_[0]
};

}  // namespace velto::batch

#endif  // VELTO_BATCH_DATA_READER_H_

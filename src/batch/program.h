// SPDX-License-Identifier: MIT
// velto-fit from its command line to its exit status: the options, the
// data, the model's columns and terms, the checks, the fit and the report
// (or the predictions), with every refusal as one line "velto-fit: ..." on
// standard error.
//
// Exit status: kFitted 0; kCannotFit 1, the model cannot be fitted (too
// few points, an invariant independent column, a column too large for
// single precision, an unsuitable term, singular or non-finite equations,
// nothing suitable for the selection); kBadInput 2, bad options or input
// (an unknown column, a term that cannot be read, a file that cannot be
// read, a line of a table that is not numbers), and every exception: the
// memory running out, or an internal error (InternalError: the catalogue's
// consistency stop, which no input can cause), never status 0.
//
// The run is a pipeline of stages, each refusing with a status and a
// message that VeltoFit writes: the options (options.h, every file checked
// before any work); the data source (data_reader.h) and the model resolved
// against its columns (every column, term and limit); the points read; the
// checks of the model against them; the selection and the fit (fit_run.h);
// the writers (the plot, then the report, the predictions or the code).
#ifndef VELTO_BATCH_PROGRAM_H_
#define VELTO_BATCH_PROGRAM_H_

#include <stdexcept>
#include <string>
#include <string_view>

namespace velto::batch {

enum ExitStatus { kFitted = 0, kCannotFit = 1, kBadInput = 2 };

// A fault of the program itself: VeltoFit ends with status 2 and its text.
class InternalError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// velto-fit's consistency stop (engine/catalogue.h): throws InternalError.
[[noreturn]] void StopInconsistent(std::string_view text);

int VeltoFit(int argc, char** argv);

}  // namespace velto::batch

#endif  // VELTO_BATCH_PROGRAM_H_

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
// read, a line of a table that is not numbers).
#ifndef VELTO_BATCH_PROGRAM_H_
#define VELTO_BATCH_PROGRAM_H_

namespace velto::batch {

enum ExitStatus { kFitted = 0, kCannotFit = 1, kBadInput = 2 };

int VeltoFit(int argc, char** argv);

}  // namespace velto::batch

#endif  // VELTO_BATCH_PROGRAM_H_

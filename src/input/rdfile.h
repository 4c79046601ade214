// RDFILE: the data table from a text file. Fills NCOLS, NPTS, DATTAB (at least 3 points) or sets QUIT.
#ifndef VELTO_INPUT_RDFILE_H_
#define VELTO_INPUT_RDFILE_H_

namespace velto {

void RDFILE();

}  // namespace velto

#endif  // VELTO_INPUT_RDFILE_H_

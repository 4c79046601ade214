// SPDX-License-Identifier: MIT
// velto-fit, the batch fitting program: see batch/program.h and velto-fit.1.
#include "batch/program.h"

int main(int argc, char** argv) { return velto::batch::VeltoFit(argc, argv); }

// SPDX-License-Identifier: MIT
#include "driver/driver.h"

#include <cstring>
#include <string_view>

#include "console/cmdline.h"
#include "console/face.h"
#include "console/keys.h"
#include "console/printer.h"
#include "console/screen.h"
#include "driver/colsta.h"
#include "state/shared_state.h"
#include "fit/termfit.h"
#include "input/kbdent.h"
#include "input/rdfile.h"
#include "input/verify.h"
#include "model/modsel.h"
#include "report/agree.h"
#include "report/evalf.h"
#include "report/wrtfun.h"

namespace velto {

namespace {

// The banner's two lines, shown and printed.
constexpr char kBanner[] = "VELTO/V1.3: Plenwick<";
constexpr char kCredit[] =
    "empirical formulas by least squares from 60 catalogue functions<";
// sizeof counts the terminating zero, hence the 1 taken off; the closing < is still counted.
static_assert(sizeof kCredit - 1 <= 78, "the credit line is at most 78 characters");

// The seven questions of the flow accept Y and N; a blank, Enter or the end
// of the console input ends the run.
constexpr char kYesNoEnd[] = "YN \r";

enum class Answer { kYes, kNo, kEnd };

// Whatever is neither Y nor N becomes kEnd, so a blank, Enter and the end of input need no cases
// of their own at the questions.
Answer Ask(const char* prompt) {
  const char k = AskKey(prompt, kYesNoEnd);
  if (k == 'Y') return Answer::kYes;
  if (k == 'N') return Answer::kNo;
  return Answer::kEnd;
}

void Closing() {
  // A run that ended in the middle of a row (the input ended at a typed
  // answer) closes that row first, so the closing messages stand alone.
  if (ScreenModel().col != 0) SCRTXT("<");
  // The page start must come before SPOOL, which closes the spool file, or it would miss that
  // file.
  if (G.PRCOPY) PRTPAG();
  SPOOL("PRN ", &G.IERR);
  SCRTXT("Stop - Program terminated.<");
}

// The run from step 1 to the point where it ends; the closing follows.
void Flow() {
  SCRCLR();
  SCRTXT(kBanner);
  SCRTXT(kCredit);
  SCRTXT("<");
  if (!COPROC(0)) {
    SCRTXT("Your machine does not have a math coprocessor... this will be very slow!<");
    SCRTXT("<");
  }
  SCRTXT("to spool printer output to a file use VELTO SPFILE.OUT<");

  char name[12];
  CMDWRD(name, 1);
  // A blank name means no destination was given. PRN is padded to 12 characters because the
  // comparison below covers the whole field.
  if (std::memcmp(name, "            ", 12) == 0) std::memcpy(name, "PRN         ", 12);
  SPOOL(std::string_view(name, 12), &G.IERR);
  // PRCOPY is still false here, so after a failed SPOOL the closing prints no page start.
  if (G.IERR != 0) return;

  // Naming a file is itself the request for a copy: SPFILE.OUT skips the question, while PRN,
  // typed or by default, asks it.
  bool copy = std::memcmp(name, "PRN         ", 12) != 0;
  if (!copy) {
    SCRTXT("<");
    switch (Ask("do you want a printed copy?(Y/N)_")) {
      case Answer::kYes: copy = true; break;
      case Answer::kNo: break;
      case Answer::kEnd: SCRTXT("<"); return;
    }
  }
  if (copy) {
    G.PRCOPY = true;
    PRTPAG();
    PRTTXT(kBanner);
    PRTTXT(kCredit);
  }
  SCRTXT("<");

  switch (Ask("do you want to read the data from a file?(Y/N)_")) {
    case Answer::kYes: SCRTXT("<"); RDFILE(); break;
    case Answer::kNo: SCRTXT("<"); KBDENT(); break;
    case Answer::kEnd: SCRTXT("<"); return;
  }
  if (G.QUIT) return;

  switch (Ask("do you want to verify/edit the data?(Y/N)_")) {
    case Answer::kYes: SCRTXT("<"); VERIFY(); SCRTXT("<"); break;
    case Answer::kNo: SCRTXT("<"); break;
    case Answer::kEnd: SCRTXT("<"); return;
  }

  // Runs after the editing, so the checks and extremes are those of the edited data; the fit loop
  // does not repeat it.
  COLSTA();
  if (G.QUIT) return;

  for (;;) {
    MODSEL();
    if (G.QUIT) return;
    // Cleared on each pass, so an error left by an earlier fit or by SPOOL is not taken for a
    // failure of this one.
    G.IERR = 0;
    FITMOD();
    if (G.QUIT) return;

    bool evaluated = false;
    // A failed fit skips the listing, agreement and evaluation but still reaches the last
    // question, so the user can try another model.
    if (G.IERR != 0) {
      SCRTXT("an error occurred while determining coefficients<");
      SCRTXT("this may be due to inconsistent data or poorly selected functions<");
    } else {
      switch (Ask("do you want the curve-fit listed?(Y/N)_")) {
        case Answer::kYes: SCRTXT("<"); WRTFUN(); break;
        case Answer::kNo: SCRTXT("<"); break;
        case Answer::kEnd: SCRTXT("<"); return;
      }
      switch (Ask("list agreement with curve-fit?(Y/N)_")) {
        case Answer::kYes: SCRTXT("<"); AGREE(); break;
        case Answer::kNo: SCRTXT("<"); break;
        case Answer::kEnd: SCRTXT("<"); return;
      }
      // TCOL is 0 for the intercept, so NTERM = 1 with TCOL(1) = 0 is a constant fit, the same at
      // every point, and the evaluation is not offered.
      const bool intercept_alone = G.NTERM == 1 && G.TCOL(1) == 0;
      if (!intercept_alone) {
        switch (Ask("do you want the curve-fit evaluated?(Y/N)_")) {
          case Answer::kYes: SCRTXT("<"); EVALF(); evaluated = true; break;
          case Answer::kNo: break;
          case Answer::kEnd: SCRTXT("<"); return;
        }
      }
    }
    // Ends the row of an evaluation question answered N, which its own case leaves open; after
    // EVALF no such line is added.
    if (!evaluated) SCRTXT("<");

    switch (Ask("another fit on the same data?(Y/N)_")) {
      case Answer::kYes: SCRTXT("<"); break;
      case Answer::kNo:
      case Answer::kEnd: SCRTXT("<"); return;
    }
  }
}

}  // namespace

// Flow returns from many places; calling Closing here gives each of them the same ending.
int DRIVER() {
  Flow();
  Closing();
  return 0;
}

}  // namespace velto

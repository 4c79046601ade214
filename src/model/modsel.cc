// SPDX-License-Identifier: MIT
#include "model/modsel.h"

#include "format/format.h"
#include "console/keys.h"
#include "console/rdline.h"
#include "console/screen.h"
#include "state/shared_state.h"
#include "input/scanum.h"
#include "engine/catalogue.h"

namespace velto {

namespace {

// What a line question brought.
enum class Reply {
  kGone,   // console input ended or unreadable
  kEmpty,  // only blanks (or NULs)
  kLine,   // something to look at
};

Reply AskLine(std::string_view prompt) {
  SCRTXT(prompt);
  if (RDLINE(G.INPLIN) != LineStatus::kRead) return Reply::kGone;
  if (LASTNB(G.INPLIN.data(), kInputLen) == 0) return Reply::kEmpty;
  return Reply::kLine;
}

// Scans up to nmax numbers of INPLIN into SCNVAL; false when rejected.
bool Scan(int nmax) {
  int16_t npos = 0;
  SCANUM(G.INPLIN.data(), kInputLen, &npos, G.SCNVAL.data(),
         static_cast<int16_t>(nmax), &G.IERR);
  return G.IERR == 0;
}

void ShowExample() {
  SCRTXT("<");
  SCRTXT("If, for example, you have 6 columns of \"free formatted\" data as follows:<");
  SCRTXT("<");
  SCRTXT("name    X1      X2        X3      X4       X5         X6<");
  SCRTXT("       120.1  12.223  1.0095E-5  0.001   -2.344  5.441291737<");
  SCRTXT("       130.4  42.156  3.1287E-5  0.051   -7.884  4.211123837<");
  SCRTXT("<");
  SCRTXT("To  correlate  X1=F(X2,X4,X6),  specify  the  column  of  the  dependent<");
  SCRTXT("variable as 1 and the columns of the independent variables as 2,4,6.<");
  SCRTXT("<");
}

void NoSuchColumn(int col) {
  Fmt().T("no such column in data set").I(6, col).T("<").Out();
  SCRTXT(G.OUTLIN);
}

// The dependent column into ICOL(1); false when the user gave up.
bool AskDependent() {
  for (;;) {
    if (AskLine("enter the column of dependent variable _") != Reply::kLine) return false;
    if (!Scan(1)) return false;
    const int16_t col = NearestInt16(G.SCNVAL(1));
    if (col < 1) {
      SCRTXT("column cannot be less than 1<");
    } else if (col > G.NCOLS) {
      NoSuchColumn(col);
    } else {
      G.ICOL(1) = col;
      return true;
    }
  }
}

// The outcome of the question for independent columns.
enum class Indep { kDone, kAgain, kBackToDependent, kGone };

// One pass of the independent-columns question: ICOL(2..), NIND, MAXTRM.
Indep AskIndependentOnce() {
  G.MAXTRM = static_cast<int16_t>(G.NPTS - 1 < kMaxTerms ? G.NPTS - 1 : kMaxTerms);
  for (int k = 2; k <= kMaxCols; ++k) G.ICOL(k) = 0;
  switch (AskLine("enter the columns of independent variables _")) {
    case Reply::kGone: return Indep::kGone;
    case Reply::kEmpty: return Indep::kBackToDependent;
    case Reply::kLine: break;
  }
  const int most = G.NCOLS - 1;
  if (!Scan(most)) return Indep::kBackToDependent;

  G.NIND = 0;
  for (int k = 1; k <= most; ++k) {
    const int16_t col = NearestInt16(G.SCNVAL(k));
    if (col < 1) break;  // the list ends at the first 0
    if (col > G.NCOLS) {
      NoSuchColumn(col);
      return Indep::kAgain;
    }
    for (int j = 1; j <= k; ++j) {
      if (G.ICOL(j) == col) {
        Fmt().T("duplicate column specified ").I(1, col).T("<").Out();
        SCRTXT(G.OUTLIN);
        return Indep::kAgain;
      }
    }
    G.ICOL(k + 1) = col;
    ++G.NIND;
  }
  if (G.NIND == 0) {
    SCRTXT("there must be at least 1 independent variable<");
    return Indep::kAgain;
  }
  if (G.NIND > G.MAXTRM) {
    SCRTXT("too many independent variables<");
    return Indep::kAgain;
  }
  if (G.NIND >= 2) ISORT(G.ICOL.at(2), G.NIND);
  return Indep::kDone;
}

// Steps 2 and 3 together: an empty answer for the independent columns goes
// back to the dependent column. False when the user gave up.
bool AskColumns() {
  for (;;) {
    if (!AskDependent()) return false;
    for (;;) {
      const Indep r = AskIndependentOnce();
      if (r == Indep::kDone) return true;
      if (r == Indep::kGone) return false;
      if (r == Indep::kBackToDependent) break;
    }
  }
}

// Why a typed function number is refused, or nullptr when it is accepted.
const char* Refusal(int16_t n, int c) {
  if (n < 1 || n > kFunctions) return "no such function (enter ? for list)<";
  if (G.NTERM > 0) {
    int intercepts = n == 1 ? 1 : 0;
    for (int k = 1; k <= G.NTERM; ++k)
      if (G.TFUN(k) == 1) ++intercepts;
    if (intercepts > 1) return "redundant intercept (\"1\" is a special case)<";
    for (int k = 1; k <= G.NTERM; ++k)
      if (G.TCOL(k) == c && G.TFUN(k) == n) return "redundant function<";
  }
  if (n != 1 && !SUIT(G.COLMIN(c), G.COLMAX(c), n))
    return "function not suitable given range of variable<";
  return nullptr;
}

// The functions of the i-th independent variable; false when input ended.
bool ChooseFunctions(int i) {
  const int c = G.ICOL(i + 1);
  int others = 0;  // functions other than "1" accepted for this variable
  SCRTXT("<");
  for (;;) {
    // Leave room for at least one term of every later variable.
    if (G.MAXTRM - G.NTERM <= G.NIND - i) return true;
    Fmt().T("enter function number for independent variable ").I(1, c).T(" _").Out();
    const Reply reply = AskLine(G.OUTLIN);
    if (reply == Reply::kGone) return false;
    bool closing = reply == Reply::kEmpty;
    if (!closing && G.INPLIN(1) == '?') {
      FMENU();
      continue;
    }
    if (!closing && !Scan(1)) closing = true;
    if (closing) {
      if (others > 0) return true;
      SCRTXT("there must be at least one function (other than 1) per variable<");
      continue;
    }
    const int16_t n = NearestInt16(G.SCNVAL(1));
    if (const char* why = Refusal(n, c)) {
      SCRTXT(why);
      continue;
    }
    if (n != 1) ++others;
    ++G.NTERM;
    G.TCOL(G.NTERM) = static_cast<int16_t>(n == 1 ? 0 : c);
    G.TFUN(G.NTERM) = n;
  }
}

}  // namespace

void MODSEL() {
  ShowExample();
  if (!AskColumns()) {
    G.QUIT = true;
    return;
  }

  G.AUTO = true;
  const char kind = AskKey("automatic/manual selection of functions?(A/M)_", "AM");
  SCRTXT("<");
  if (kind == 0) {
    G.QUIT = true;
    return;
  }
  if (kind == 'A') return;

  G.AUTO = false;
  FMENU();
  G.NTERM = 0;
  for (int i = 1; i <= G.NIND; ++i) {
    if (!ChooseFunctions(i)) {
      G.QUIT = true;
      return;
    }
  }
}

void FMENU() {
  SCRTXT("<");
  SCRTXT("the following functions are available:<");
  for (int r = 1; r <= 12; ++r) {
    Fmt()
        .I(2, r).X(1).A(12, FUNNAM(r))
        .R(4, [r](Fmt& f, int k) {
          f.X(1).I(2, r + 12 * k).X(1).A(12, FUNNAM(r + 12 * k));
        })
        .T("<")
        .Out();
    SCRTXT(G.OUTLIN);
  }
  SCRTXT("<");
  SCRTXT("You can select several functions for each independent variable.<");
  SCRTXT("Enter ? to list this menu again.<");
}

void ISORT(int16_t* a, int16_t n) {
  for (int gap = n / 2; gap > 0; gap /= 2) {
    for (int i = gap; i < n; ++i) {
      const int16_t v = a[i];
      int j = i;
      for (; j >= gap && a[j - gap] > v; j -= gap) a[j] = a[j - gap];
      a[j] = v;
    }
  }
}

}  // namespace velto

// SPDX-License-Identifier: MIT
// The main flow through the stream face: the start, the printed-copy
// question and the closing. (Whole runs through the data, the fits and the
// reports are in tests/e2e.)
#include <gtest/gtest.h>

#include <string>

#include "driver/driver.h"
#include "state/shared_state.h"
#include "support/memory_env.h"

namespace velto {
namespace {

const char kStart[] =
    "VELTO/V1.3: Plenwick\n"
    "empirical formulas by least squares from 60 catalogue functions\n"
    "\n"
    "to spool printer output to a file use VELTO SPFILE.OUT\n"
    "printer output spooled to: PRN\n"
    "\n";

const char kClosing[] =
    "printer output spooled to: PRN\n"
    "Stop - Program terminated.\n";

TEST(Flow, BlankAtFirstQuestionEndsTheRun) {
  ScriptedRun run(" \n");
  EXPECT_EQ(DRIVER(), 0);
  EXPECT_EQ(run.Out(), std::string(kStart) + "do you want a printed copy?(Y/N) \n" + kClosing);
  EXPECT_EQ(run.env.printed, "");
}

// The word is compared as typed: PRN in capitals is the default and brings
// the question; any other spelling switches the printed copy on without one,
// even when the destination it names is the printer.
TEST(Flow, ThePrintedCopyQuestionDependsOnTheWordAsTyped) {
  struct Case {
    const char* tail;
    const char* input;
    const char* shown;    // between the start and the closing
    bool copy;            // the printer received the banner and the closing page
  };
  const char kPage[] = "\f\r\n";
  const std::string banner = std::string(kPage) +
                             "VELTO/V1.3: Plenwick\r\n"
                             "empirical formulas by least squares from 60 catalogue functions\r\n";
  const Case cases[] = {
      {"", "\n", "do you want a printed copy?(Y/N)\n", false},
      {" PRN", "\n", "do you want a printed copy?(Y/N)\n", false},
      {" PRN", "y\n\n",
       "do you want a printed copy?(Y/N)Y\n"
       "do you want to read the data from a file?(Y/N)\n",
       true},
      {" prn", "\n", "do you want to read the data from a file?(Y/N)\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("tail [") + c.tail + "] input [" + c.input + "]");
    ScriptedRun run(c.input, c.tail);
    EXPECT_EQ(DRIVER(), 0);
    EXPECT_EQ(run.Out(), std::string(kStart) + c.shown + kClosing);
    EXPECT_EQ(run.env.printed, c.copy ? banner + kPage : std::string());
  }
}

}  // namespace
}  // namespace velto

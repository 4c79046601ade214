// The main flow through the stream face.
#include <gtest/gtest.h>

#include "driver/driver.h"
#include "driver/shared_state.h"
#include "support/memory_env.h"

namespace velto {
namespace {

TEST(Flow, BlankAtFirstQuestionEndsTheRun) {
  ScriptedRun run(" \n");
  EXPECT_EQ(DRIVER(), 0);
  EXPECT_EQ(run.Out(),
            "VELTO/V1.3: Plenwick\n"
            "empirical formulas by least squares from 60 catalogue functions\n"
            "\n"
            "to spool printer output to a file use VELTO SPFILE.OUT\n"
            "printer output spooled to: PRN\n"
            "\n"
            "do you want a printed copy?(Y/N) \n"
            "printer output spooled to: PRN\n"
            "Stop - Program terminated.\n");
}

}  // namespace
}  // namespace velto

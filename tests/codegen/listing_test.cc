// SPDX-License-Identifier: MIT
// velto-fit's f77 source in single precision with the interactive
// program's forward rules is the interactive program's own listing of the
// same fit, line for line: both programs run here on the same data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "codegen/velto_fit_table.h"
#include "support/read_file.h"
#include "support/temp_dir.h"

namespace velto::codegen_test {
namespace {

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Listing, VeltoFitWritesTheInteractiveProgramsFunction) {
  struct Case {
    const char* what;
    const char* data;      // a file of examples/
    const char* model;     // the interactive program's answers, from the dependent column on
    const char* options;   // velto-fit's for the same model
  };
  const Case cases[] = {
      {"vapour, manual", "vapour", "3\n1\nm\n1\n11\n20\n\n", "-y 3 -x 1 --terms 1,1:11,1:20"},
      {"vapour, automatic", "vapour", "3\n1\na\n5\n", "-y 3 -x 1 --select=velto --auto=5"},
      {"fuel, manual", "fuel", "3\n1 2\nm\n1\n2\n3\n\n2\n\n", "-y 3 -x 1,2 --terms 1,1:2,1:3,2:2"},
      {"fuel, automatic", "fuel", "3\n1 2\na\n4\nn\n", "-y 3 -x 1,2 --select=velto --auto=4"},
      {"fuel, automatic with cosines", "fuel", "3\n1 2\na\n4\ny\n",
       "-y 3 -x 1,2 --select=velto --auto=4 --trig=2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string d = dir.path().string();
    // The points alone: a header line would give velto-fit column names.
    std::string points;
    std::istringstream in(ReadWholeFile(std::string(VELTO_SOURCE_DIR) + "/examples/" + c.data + ".dat"));
    for (std::string line; std::getline(in, line);)
      if (!line.empty() && line.find_first_of("0123456789") == line.find_first_not_of(" "))
        points += line + "\n";
    dir.Write("data.dat", points);
    dir.Write("answers", std::string("n\ny\ndata.dat\n3\nn\n") + c.model + "y\nn\nn\nn\n");
    ASSERT_EQ(std::system(("cd '" + d + "' && '" VELTO_BINARY "' < answers > screen 2>&1").c_str()), 0);
    const std::vector<std::string> screen = LinesOf(ReadWholeFile(dir.path() / "screen"));
    std::vector<std::string> listing;
    bool in_listing = false;
    for (const std::string& line : screen) {
      if (line.rfind("      FUNCTION ", 0) == 0) in_listing = true;
      if (in_listing) listing.push_back(line);
      if (line == "      END") break;
    }
    ASSERT_FALSE(listing.empty()) << ReadWholeFile(dir.path() / "screen");

    std::string out, log;
    ASSERT_TRUE(RunVeltoFit(std::string(c.options) + " --precision=single --code f77 data.dat", d,
                            &out, &log))
        << log;
    std::vector<std::string> written = LinesOf(out);
    while (!written.empty() && written.front().rfind("C ", 0) == 0) written.erase(written.begin());
    EXPECT_EQ(written, listing);
  }
}

}  // namespace
}  // namespace velto::codegen_test

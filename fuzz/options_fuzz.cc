// SPDX-License-Identifier: MIT
// Fuzz target for velto-fit's command line: any arguments (the input split
// at NUL bytes). A command line is taken, a request for help or the
// version, or refused with a message; a taken one has its data file among
// the arguments; and a second parse of the same arguments gives the same
// result.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "batch/options.h"

namespace {

struct Parsed {
  velto::batch::ParseStatus status;
  velto::batch::Options o;
  std::string error;
};

Parsed Parse(const std::vector<std::string>& args) {
  std::vector<std::string> copy = args;  // getopt_long may reorder argv
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  Parsed p;
  p.status = velto::batch::ParseOptions(static_cast<int>(copy.size()), argv.data(), &p.o, &p.error);
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args{"velto-fit"};
  std::string arg;
  for (size_t i = 0; i < size && args.size() < 64; ++i) {
    if (data[i] == 0) {
      args.push_back(arg);
      arg.clear();
    } else {
      arg.push_back(static_cast<char>(data[i]));
    }
  }
  if (args.size() < 64) args.push_back(arg);

  using velto::batch::ParseStatus;
  const Parsed a = Parse(args);
  if ((a.status == ParseStatus::kBad) == a.error.empty()) abort();
  if (a.status == ParseStatus::kRun &&
      (std::find(args.begin() + 1, args.end(), a.o.data) == args.end() || a.o.max_terms < 1 ||
       a.o.threads < 0))
    abort();
  const Parsed b = Parse(args);
  if (b.status != a.status || b.error != a.error || b.o.data != a.o.data || b.o.y != a.o.y ||
      b.o.x != a.o.x || b.o.terms != a.o.terms || b.o.max_terms != a.o.max_terms ||
      b.o.threads != a.o.threads)
    abort();
  return 0;
}

// SPDX-License-Identifier: MIT
#include "batch/plot_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

#include "plot/fit_plot.h"
#include "plot/png.h"

namespace velto::batch {

namespace {

// Turns a fit into a picture file and swaps it in for the old one. WritePlot settles the format
// from the suffix, copies the fit's columns to double, has an SVG drawn from them and, for PNG,
// renders the image from that SVG. The finished bytes go to ReplaceFile, which fills a temporary
// file and renames it over the target, so nothing on disk is touched until the whole picture
// exists in memory. PlotSparesInputs stands apart from this path: WritePlot does not call it.
std::vector<double> Column(const DataSet& data, int c) {
  const size_t i = static_cast<size_t>(c);
  std::vector<double> v;
  v.reserve(static_cast<size_t>(data.points));
  // An empty or absent single-precision column means the values are in the wide columns, so c must
  // be a valid index there.
  if (i < data.single.size() && !data.single[i].empty()) {
    for (float x : data.single[i]) v.push_back(static_cast<double>(x));
  } else {
    for (engine::Quad x : data.wide.col[i]) v.push_back(static_cast<double>(x));
  }
  return v;
}

// Only s is folded to lower case, so suffix must be given in lower case: "FIT.PNG" matches ".png".
bool EndsWith(const std::string& s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    char ch = s[s.size() - suffix.size() + i];
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    if (ch != suffix[i]) return false;
  }
  return true;
}

// The file a write to path replaces: path itself, or the file its symbolic
// link names.
std::string Target(const std::string& path) {
  struct stat st;
  // lstat looks at the link itself; stat would follow it and S_ISLNK would never hold.
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string out = real;
  // realpath allocates the buffer when its second argument is null, so it is freed here once
  // copied.
  std::free(real);
  return out;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take only part of the bytes: if 4 of 10 went out, the next round offers the
    // remaining 6.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

bool PlotFormatOf(const std::string& path, PlotFormat* format, std::string* error) {
  if (EndsWith(path, ".svg")) {
    *format = PlotFormat::kSvg;
    return true;
  }
  if (EndsWith(path, ".png")) {
    *format = PlotFormat::kPng;
    return true;
  }
  *error = "--plot FILE must end in .svg (an SVG document) or .png (a PNG image): " + path;
  return false;
}

bool PlotSparesInputs(const std::string& path, const std::string& data, const std::string& predict,
                      std::string* error) {
  struct stat plot;
  // A plot file that does not exist yet has no device and inode to compare, so only the names are
  // then checked.
  const bool plot_exists = stat(path.c_str(), &plot) == 0;
  const std::pair<const std::string*, const char*> inputs[] = {{&data, "the data file"},
                                                               {&predict, "the --predict file"}};
  for (const auto& [input, what] : inputs) {
    if (input->empty() || *input == "-") continue;
    struct stat st;
    const bool same = *input == path || (plot_exists && stat(input->c_str(), &st) == 0 &&
                                         st.st_dev == plot.st_dev && st.st_ino == plot.st_ino);
    if (same) {
      *error = "--plot " + path + " is " + what + ": the picture would replace it";
      return false;
    }
  }
  return true;
}

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* error) {
  const std::string target = Target(path);
  const size_t slash = target.rfind('/');
  // The folder keeps its slash: "out/fit.svg" splits into "out/" and "fit.svg", while a bare
  // "fit.svg" has an empty folder and stays relative to the working directory.
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  auto fail = [&](int saved) {
    *error = "cannot write " + path + ": " + std::strerror(saved);
    return false;
  };
  // A fresh name in the folder, made by this run alone (O_EXCL).
  std::random_device random;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    char tag[40];
    std::snprintf(tag, sizeof tag, ".velto-%ld-%08x.tmp", static_cast<long>(getpid()), random());
    temp = folder + "." + name + tag;
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name already taken is worth another try; an error such as a missing folder ends the
    // loop at once.
    if (fd < 0 && errno != EEXIST) return fail(errno);
  }
  if (fd < 0) return fail(EEXIST);
  // The replaced file keeps its permissions.
  struct stat old;
  if (stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) fchmod(fd, old.st_mode & 07777);
  const bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
  // Saved before close, which may overwrite errno.
  const int saved = errno;
  // close stands first in the test so that the descriptor is released even when the write failed.
  if (close(fd) != 0 || !ok) {
    const int reason = ok ? errno : saved;
    unlink(temp.c_str());
    return fail(reason);
  }
  // Rename swaps the name in one step, which works only within one file system; hence the
  // temporary file sits in the target's own folder.
  if (rename(temp.c_str(), target.c_str()) != 0) {
    const int reason = errno;
    unlink(temp.c_str());
    return fail(reason);
  }
  return true;
}

bool WritePlot(const std::string& path, const DataSet& data, const FitReport& report,
               std::string* error) {
  PlotFormat format = PlotFormat::kSvg;
  if (!PlotFormatOf(path, &format, error)) return false;
  plot::PlotData d;
  d.formula = report.formula;
  d.x_columns = report.x_columns;
  for (int c : d.x_columns) d.x.push_back(Column(data, c));
  d.y = Column(data, report.data_y_column);  // the data's own scale
  const std::string svg = plot::PlotFit(d);
  std::string png;
  if (format == PlotFormat::kPng && !plot::RenderPng(svg, &png, error)) {
    *error = "--plot: " + *error;
    return false;
  }
  if (!ReplaceFile(path, format == PlotFormat::kPng ? png : svg, error)) {
    *error = "--plot: " + *error;
    return false;
  }
  return true;
}

}  // namespace velto::batch

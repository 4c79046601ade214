// SPDX-License-Identifier: MIT
#include "codegen/velto_fit_table.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "codegen/language.h"
#include "input/scanum.h"
#include "support/read_file.h"

namespace velto::codegen_test {

namespace {

using codegen::Language;

struct Model {
  const char* name;
  const char* data;     // a file of examples/ (.dat), or data made here (MadeRows)
  const char* options;  // the model
};

const Model kModels[] = {
    {"vapour, manual", "vapour", "-y 3 -x 1 --terms 1,1:11,1:20"},
    {"vapour, automatic", "vapour", "-y 3 -x 1 --select=velto --auto=5"},
    {"powers beyond the catalogue", "powers", "-y 2 -x 1 --terms '1,1:X**12,1:X**(-13),1:X**(-1)'"},
    {"fuel, two variables, manual", "fuel", "-y 3 -x 1,2 --terms '1,1:X,1:X**2,2:X'"},
    {"fuel, two variables, automatic", "fuel", "-y 3 -x 1,2 --select=velto --auto=4"},
    {"oscillation with sines, automatic", "trig", "-y 2 -x 1 --select=velto --trig --auto=6"},
    {"vapour, best subset", "vapour", "-y 3 -x 1 --select=best"},
};

using Rows = std::vector<std::vector<std::string>>;

// The points of a data file: its lines that begin with a number, split at
// blanks and commas.
Rows ReadRows(const std::string& path) {
  Rows rows;
  std::istringstream in(ReadWholeFile(path));
  for (std::string line; std::getline(in, line);) {
    const size_t b = line.find_first_not_of(" \t");
    if (b == std::string::npos || !(std::isdigit(static_cast<unsigned char>(line[b])) ||
                                    line[b] == '-' || line[b] == '.'))
      continue;
    std::vector<std::string> fields;
    std::string field;
    for (char ch : line + " ") {
      if (ch == ' ' || ch == ',' || ch == '\t' || ch == '\r') {
        if (!field.empty()) fields.push_back(field);
        field.clear();
      } else {
        field += ch;
      }
    }
    bool numbers = !fields.empty();
    for (const std::string& f : fields) {
      char* end = nullptr;
      std::strtod(f.c_str(), &end);
      numbers = numbers && *end == '\0';
    }
    if (numbers) rows.push_back(fields);
  }
  return rows;
}

// Data made here: "trig" sines and cosines over 0..5.85, "powers" high
// powers over 1..2.95.
Rows MadeRows(const std::string& kind) {
  Rows rows;
  char a[32], b[32];
  for (int i = 0; i < 40; ++i) {
    const double noise = 0.01 * ((i * 7) % 5 - 2);
    const double x = kind == "trig" ? 0.15 * i : 1.0 + 0.05 * i;
    const double y = kind == "trig" ? 3.0 + std::sin(x) - 0.5 * std::cos(2 * x)
                                    : 2.0 + 1e-3 * std::pow(x, 12) - 0.5 * std::pow(x, -13) + 0.1 / x;
    std::snprintf(a, sizeof a, "%.4g", x);
    std::snprintf(b, sizeof b, "%.6g", y + noise);
    rows.push_back({a, b});
  }
  return rows;
}

// The value velto-fit reads from text: in single precision the interactive
// scanner's float, in extended the decimal rounded (short decimals round
// alike through quadruple precision).
double Read(const std::string& text, bool single) {
  if (!single) return std::strtod(text.c_str(), nullptr);
  char line[128];
  std::memset(line, ' ', sizeof line);
  std::memcpy(line, text.data(), text.size());
  int16_t npos = 0, ierr = 0;
  float v = 0;
  SCANUM(line, 128, &npos, &v, 1, &ierr);
  return static_cast<double>(v);
}

// A term of the JSON report back as a formula term: a power beyond the
// catalogue has function 0 and its exponent in the name, X**k or X**(-k).
engine::FormulaTerm TermOf(const nlohmann::json& t) {
  engine::FormulaTerm term;
  term.column = t["column"].get<int>();
  term.function = t["function"].get<int>();
  if (term.function == 0) {
    std::string name = t["name"].get<std::string>().substr(3);
    if (name.front() == '(') name = name.substr(1, name.size() - 2);
    term.power = std::atoi(name.c_str());
  }
  return term;
}

}  // namespace

bool RunVeltoFit(const std::string& args, const std::string& dir, std::string* out,
                 std::string* log) {
  const std::string cmd = "cd '" + dir + "' && '" VELTO_FIT_BINARY "' " + args +
                          " > run.out 2> run.err";
  const int status = std::system(cmd.c_str());
  *out = ReadWholeFile(dir + "/run.out");
  const std::string err = ReadWholeFile(dir + "/run.err");
  if (status == 0 && err.empty()) return true;
  *log += "$ velto-fit " + args + "\n(status " + std::to_string(status) + ")\n" + err;
  return false;
}

bool VeltoFitTable(const std::string& dir, Language lang, std::vector<Fit>* fits,
                   std::string* log) {
  int index = 0;
  unsigned seed = 100;
  for (bool single : {false, true}) {
    for (const Model& m : kModels) {
      ++index;
      const std::string data = m.data;
      const Rows rows = data == "trig" || data == "powers" ? MadeRows(data)
                                       : ReadRows(std::string(VELTO_SOURCE_DIR) + "/examples/" +
                                                  data + ".dat");
      const size_t cols = rows.front().size();
      // The header: the dependent column (the last) named uniquely.
      char dep[32];
      std::snprintf(dep, sizeof dep, "V%02d %s", index, data.c_str());
      std::string csv = cols > 2 ? "T,load,\"" : "T,\"";
      csv += dep;
      csv += "\"\n";
      for (const auto& r : rows) {
        for (size_t c = 0; c < r.size(); ++c) {
          if (c > 0) csv += ',';
          csv += r[c];
        }
        csv += '\n';
      }
      const std::string file = "data" + std::to_string(index) + ".csv";
      std::ofstream(dir + "/" + file) << csv;
      // One thread: the result is the same for any number, and the tests
      // run side by side.
      const std::string model = std::string(m.options) + " --threads=1" +
                                (single ? " --precision=single" : " --precision=extended") +
                                " " + file;

      Fit fit;
      fit.name = std::string(m.name) + (single ? ", single" : ", extended");
      std::string out;
      // The formula from the JSON report, the source from its code string.
      if (!RunVeltoFit("--json --code " + std::string(codegen::LanguageName(lang)) + " " + model,
                       dir, &out, log))
        return false;
      const nlohmann::json doc = nlohmann::json::parse(out, nullptr, false);
      if (doc.is_discarded() || !doc.contains("code")) {
        *log += "not JSON with code: " + out;
        return false;
      }
      fit.source.resize(codegen::kLanguages.size());
      fit.source[static_cast<size_t>(lang)] = doc["code"].get<std::string>();
      engine::Formula& f = fit.formula;
      f.y_column = doc["dependent"]["column"].get<int>();
      f.names.assign(cols + 1, "");
      f.names[1] = "T";
      if (cols > 2) f.names[2] = "load";
      f.names[cols] = dep;
      f.single = single;
      f.points = doc["points"].get<long long>();
      f.residual = doc["fit"]["residual"].get<double>();
      for (const nlohmann::json& t : doc["terms"]) {
        f.terms.push_back(TermOf(t));
        f.coef.push_back(t["coefficient"].get<double>());
      }

      // The data points, then 100 inside the range, as short decimals.
      std::vector<std::string> text;  // one line of the independent columns a point
      std::vector<double> lo(cols, 0.0), hi(cols, 0.0);
      for (size_t i = 0; i < rows.size(); ++i) {
        std::vector<double> x(cols + 1, 0.0);
        std::string line;
        for (size_t c = 0; c + 1 < cols; ++c) {
          x[c + 1] = Read(rows[i][c], single);
          if (c > 0) line += ' ';
          line += rows[i][c];
          const double v = std::strtod(rows[i][c].c_str(), nullptr);
          if (i == 0 || v < lo[c]) lo[c] = v;
          if (i == 0 || v > hi[c]) hi[c] = v;
        }
        fit.points.push_back(x);
        text.push_back(line);
      }
      std::mt19937 gen(seed++);
      for (int p = 0; p < 100; ++p) {
        std::vector<double> x(cols + 1, 0.0);
        std::string line;
        for (size_t c = 0; c + 1 < cols; ++c) {
          char buf[32];
          std::snprintf(buf, sizeof buf, "%.6g",
                        std::uniform_real_distribution<double>(lo[c], hi[c])(gen));
          x[c + 1] = Read(buf, single);
          if (c > 0) line += ' ';
          line += buf;
        }
        fit.points.push_back(x);
        text.push_back(line);
      }
      std::string points;
      for (const std::string& l : text) points += l + "\n";
      std::ofstream(dir + "/points" + std::to_string(index) + ".txt") << points;
      if (!RunVeltoFit("--predict points" + std::to_string(index) + ".txt " + model, dir, &out,
                       log))
        return false;
      std::istringstream lines(out);
      std::string line;
      std::getline(lines, line);  // the names
      while (std::getline(lines, line)) {
        line.erase(line.rfind(','));  // the reason, empty where the value is given
        // The standard error and the four limits after the fitted value.
        for (int k = 0; k < 5; ++k) line.erase(line.rfind(','));
        fit.expected.push_back(std::strtod(line.c_str() + line.rfind(',') + 1, nullptr));
      }
      if (fit.expected.size() != fit.points.size()) {
        *log += fit.name + ": " + std::to_string(fit.expected.size()) + " predictions\n" + out;
        return false;
      }
      fits->push_back(std::move(fit));
    }
  }
  return true;
}

}  // namespace velto::codegen_test

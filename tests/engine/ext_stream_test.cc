// SPDX-License-Identifier: MIT
// The fit of rows that stream past in pieces against the fit of the same
// rows held at once: the same bits for any cutting of the rows and any
// number of threads, weighted or not, with aliased terms, and the same
// refusals.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ext_fit.h"
#include "engine/ext_stream.h"

namespace velto::engine {
namespace {

// The comparison is of the bytes in memory, not of values: +0 and -0 differ here although == calls
// them equal, and two NaNs of the same bits agree although == never does. T must have no padding
// bytes, or equal values could compare unequal.
template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// For vectors this more specialised overload is chosen; the bytes of a vector object itself would
// include pointers to its storage and not the elements.
template <class T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
  // The lengths come first, since the loop indexes b by a's size. Two empty vectors are the same.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!SameBits(a[i], b[i])) return false;
  return true;
}

// The order of the terms counts: the same terms in another order are not the same.
bool SameTerms(const std::vector<FormulaTerm>& a, const std::vector<FormulaTerm>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].column != b[i].column || a[i].function != b[i].function || a[i].power != b[i].power)
      return false;
  return true;
}

// Every field but the figures of each point.
void ExpectSameFit(const ExtFit& s, const ExtFit& f) {
  EXPECT_EQ(s.status, f.status);
  EXPECT_TRUE(SameTerms(s.terms, f.terms));
  EXPECT_TRUE(SameTerms(s.aliased, f.aliased));
  EXPECT_EQ(s.points, f.points);
  EXPECT_EQ(s.has_constant, f.has_constant);
  EXPECT_EQ(s.weighted, f.weighted);
  // For a refused fit the comparison ends here, after the status, the term lists, the number of
  // points and the flags.
  if (f.status != ExtStatus::kFit) return;
  EXPECT_TRUE(SameBits(s.coef_q, f.coef_q));
  EXPECT_TRUE(SameBits(s.coef, f.coef));
  EXPECT_TRUE(SameBits(s.std_error, f.std_error));
  EXPECT_TRUE(SameBits(s.t, f.t));
  EXPECT_TRUE(SameBits(s.p, f.p));
  EXPECT_TRUE(SameBits(s.ci95_low, f.ci95_low));
  EXPECT_TRUE(SameBits(s.ci95_high, f.ci95_high));
  EXPECT_TRUE(SameBits(s.rinv, f.rinv));
  // The first element is spelled std::pair so that the type of the list can be deduced; the bare
  // braces after it convert to that type.
  for (const auto& [a, b] : {std::pair{s.residual_q, f.residual_q}, {s.total_q, f.total_q},
                             {s.spread_q, f.spread_q}})
    EXPECT_TRUE(SameBits(a, b));
  for (const auto& [a, b] :
       {std::pair{s.residual, f.residual}, {s.total, f.total}, {s.compactness, f.compactness},
        {s.F, f.F}, {s.r2, f.r2}, {s.r2_adjusted, f.r2_adjusted}, {s.residual_sd, f.residual_sd},
        {s.aic, f.aic}, {s.bic, f.bic}, {s.F_statistic, f.F_statistic}, {s.F_p, f.F_p}})
    EXPECT_TRUE(SameBits(a, b)) << a << " against " << b;
  EXPECT_EQ(s.dof, f.dof);
  EXPECT_EQ(s.exact, f.exact);
  EXPECT_EQ(s.r2_note, f.r2_note);
  // From here the two arguments are not alike: the streamed fit has to mark the figures of each
  // point as absent, with NaN in them, while the fit in memory has them. Swapping s and f at a
  // call fails here.
  EXPECT_FALSE(s.has_point_figures);
  EXPECT_TRUE(std::isnan(s.press) && std::isnan(s.r2_predicted) && std::isnan(s.max_leverage) &&
              std::isnan(s.max_cook));
  EXPECT_TRUE(f.has_point_figures);
}

// Rows from..from+count-1 of t (every column) and of w.
TableQ Rows(const TableQ& t, long long from, long long count) {
  TableQ piece;
  piece.points = count;
  piece.col.resize(t.col.size());
  // Columns are counted from 1, so column 0 stays empty. Each other column must hold at least from
  // + count values.
  for (size_t c = 1; c < t.col.size(); ++c)
    piece.col[c].assign(t.col[c].begin() + from, t.col[c].begin() + from + count);
  return piece;
}

// The stream's fit of t, cut into pieces of the sizes cut(0), cut(1), ...
ExtFit Streamed(const TableQ& t, int ycol, const std::vector<FormulaTerm>& terms,
                const std::vector<Quad>* w, Workers* workers,
                const std::function<long long(int)>& cut) {
  ExtFitStream s(terms, ycol, w != nullptr, workers);
  long long from = 0;
  // cut has to return at least 1, or from never advances and the loop does not end.
  for (int piece = 0; from < t.points; ++piece) {
    // The last piece is cut to the rows left: 3000 rows in the odd sizes go as 1, 511, 513, 7,
    // 1000, 1, 511 and then 456 instead of 513.
    const long long count = std::min(cut(piece), t.points - from);
    const std::vector<Quad> pw = w ? std::vector<Quad>(w->begin() + from, w->begin() + from + count)
                                   : std::vector<Quad>();
    // The piece is a temporary and pw dies with this iteration, so the stream cannot refer to
    // either of them later.
    s.Add(Rows(t, from, count), w ? &pw : nullptr);
    from += count;
  }
  return s.Finish();
}

// y in column 1, two variables; a smooth law with a little noise, y far
// from 0 so that the spread about the mean is a small part of T.
TableQ Data(int points) {
  TableQ t;
  t.points = points;
  t.col.resize(4);
  for (int i = 0; i < points; ++i) {
    // a runs from 1 to 38 and b from 0.5 to about 44.5, both above 0, so the logarithm of a and
    // the negative power of b stay finite.
    const double a = 1.0 + 0.37 * (i % 101), b = 0.5 + 0.011 * (i % 4000);
    t.col[2].push_back(a);
    t.col[3].push_back(b);
    t.col[1].push_back(1e6 + 2.0 * std::log(a) - 0.25 * b * b + 1e-3 * std::sin(7.0 * i));
  }
  return t;
}

std::vector<Quad> Weights(int points) {
  std::vector<Quad> w;
  // The weights go from 0.5 to 2 in steps of 0.25, all positive and exact in binary.
  for (int i = 0; i < points; ++i) w.push_back(static_cast<Quad>(0.5 + (i % 7) * 0.25));
  return w;
}

TEST(ExtStreamTest, SameBitsAsTheFitInMemoryForAnyCutting) {
  const std::vector<FormulaTerm> terms{{0, 1, 0}, {2, 20, 0}, {3, 3, 0}, {3, 0, -3}, {2, 36, 0}};
  // The cuts fall on and off the edges of 512-row blocks: the odd sizes end at rows 1, 512, 1025
  // and 1032, and the 70001 rows make 136 full blocks and one of 369.
  const struct {
    const char* what;
    int points;
    std::function<long long(int)> cut;
  } cuttings[] = {
      {"one piece", 3000, [](int) { return 1LL << 40; }},
      {"one row at a time", 1100, [](int) { return 1LL; }},
      {"odd sizes", 3000, [](int i) { return std::vector<long long>{1, 511, 513, 7, 1000}[static_cast<size_t>(i % 5)]; }},
      {"exactly a block", 3072, [](int) { return 512LL; }},
      // More rows than the stream buffers at once, over many levels of the
      // merge tree, with a partial block last.
      {"large pieces", 70001, [](int i) { return i % 2 ? 32768LL : 20000LL; }},
  };
  // One set of workers serves the weighted streams of all cuttings, whose reference is a fit on
  // one thread, so the number of threads is tested along with the cutting.
  Workers three(3);
  for (const auto& c : cuttings) {
    SCOPED_TRACE(c.what);
    const TableQ t = Data(c.points);
    const std::vector<Quad> w = Weights(c.points);
    const ExtFit plain = FitTermsQ(t, 1, terms, 1);
    ASSERT_EQ(plain.status, ExtStatus::kFit);
    ExpectSameFit(Streamed(t, 1, terms, nullptr, nullptr, c.cut), plain);
    const ExtFit weighted = FitTermsQ(t, 1, terms, 1, &w);
    ASSERT_EQ(weighted.status, ExtStatus::kFit);
    ExpectSameFit(Streamed(t, 1, terms, &w, &three, c.cut), weighted);
  }
}

TEST(ExtStreamTest, AliasedTermsAsInMemory) {
  const TableQ t = Data(1500);
  // The fourth term repeats the second and is the one left out; the term after it must still be
  // fitted.
  const std::vector<FormulaTerm> terms{{0, 1, 0}, {2, 2, 0}, {3, 3, 0}, {2, 2, 0}, {3, 24, 0}};
  const ExtFit f = FitTermsQ(t, 1, terms, 2);
  ASSERT_EQ(f.status, ExtStatus::kFit);
  ASSERT_EQ(f.aliased.size(), 1u);
  ExpectSameFit(Streamed(t, 1, terms, nullptr, nullptr, [](int) { return 700LL; }), f);
}

TEST(ExtStreamTest, RefusalsAsInMemory) {
  const TableQ t = Data(600);
  const std::vector<FormulaTerm> terms{{0, 1, 0}, {2, 20, 0}};
  TableQ nan_y = t;
  // In pieces of 250 rows, row 555 and the weight at 513 both come in the third piece, after two
  // good ones.
  nan_y.col[1][555] = static_cast<Quad>(std::nan(""));
  std::vector<Quad> bad_w = Weights(600);
  bad_w[513] = 0;
  const auto whole = [](int) { return 250LL; };
  {
    SCOPED_TRACE("a NaN among the values of y");
    const ExtFit s = Streamed(nan_y, 1, terms, nullptr, nullptr, whole);
    EXPECT_EQ(s.status, ExtStatus::kNotFinite);
    ExpectSameFit(s, FitTermsQ(nan_y, 1, terms));
  }
  {
    SCOPED_TRACE("a weight of 0");
    const ExtFit s = Streamed(t, 1, terms, &bad_w, nullptr, whole);
    EXPECT_EQ(s.status, ExtStatus::kBadInput);
    ExpectSameFit(s, FitTermsQ(t, 1, terms, 1, &bad_w));
  }
  {
    SCOPED_TRACE("as many rows as terms");
    const ExtFit s = Streamed(Rows(t, 0, 2), 1, terms, nullptr, nullptr, whole);
    EXPECT_EQ(s.status, ExtStatus::kTooFewPoints);
  }
  {
    SCOPED_TRACE("a piece without a term's column, no rows, a term beyond the catalogue");
    ExtFitStream missing(terms, 1, false, nullptr);
    // The first piece is good, so the refusal has to come from the second, which lacks the column
    // of the logarithm.
    missing.Add(t, nullptr);
    TableQ narrow = Rows(t, 0, 10);
    narrow.col[2].clear();
    missing.Add(narrow, nullptr);
    EXPECT_EQ(missing.Finish().status, ExtStatus::kBadInput);
    // Finish without any Add is refused too.
    EXPECT_EQ(ExtFitStream(terms, 1, false, nullptr).Finish().status, ExtStatus::kBadInput);
    ExtFitStream beyond({{2, 61, 0}}, 1, false, nullptr);
    beyond.Add(t, nullptr);
    EXPECT_EQ(beyond.Finish().status, ExtStatus::kBadInput);
  }
  {
    SCOPED_TRACE("a weighted piece without weights");
    ExtFitStream s(terms, 1, true, nullptr);
    // A stream declared weighted does not take missing weights as 1.
    s.Add(t, nullptr);
    EXPECT_EQ(s.Finish().status, ExtStatus::kBadInput);
  }
}

}  // namespace
}  // namespace velto::engine

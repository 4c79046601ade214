// SPDX-License-Identifier: MIT
// Reading in blocks: the reader's block hook gives the points it would keep,
// in their order, and keeps only the statistics and the reading; the
// sample of the points beyond a number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "batch/data_reader.h"
#include "batch/sample.h"
#include "support/temp_dir.h"

namespace velto::batch_test {
namespace {

using batch::DataReader;
using batch::DataSet;
using batch::Precision;

std::string WriteFile(const TempDir& dir, const std::string& name, const std::string& text) {
  const std::string path = (dir.path() / name).string();
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// A table with a row left out for a missing value, and one that cannot be
// read (with every_row; else refused).
const char kTable[] = "y,x,w\n1,2,3\n4,NA,6\n7,8,9\n13,14,15\n";
const char kUnreadable[] = "y,x,w\n1,2,3\n4,NA,6\n7,8,9\n10,abc,12\n13,14,15\n";

// The same bits (NaN for the rows that cannot be read).
template <class T>
bool SameBits(const std::vector<std::vector<T>>& a, const std::vector<std::vector<T>>& b) {
  if (a.size() != b.size()) return false;
  for (size_t c = 0; c < a.size(); ++c)
    if (a[c].size() != b[c].size() ||
        (!a[c].empty() && std::memcmp(a[c].data(), b[c].data(), a[c].size() * sizeof(T)) != 0))
      return false;
  return true;
}

struct Both {
  DataSet whole;                // read at once
  DataSet streamed;             // the statistics of the streamed read
  std::vector<DataSet> blocks;  // the blocks it gave
};

Both ReadBoth(const std::string& path, Precision p, bool every_row) {
  Both b;
  std::string error;
  for (int pass = 0; pass < 2; ++pass) {
    DataReader reader;
    reader.set_precision(p);
    reader.set_every_row(every_row);
    EXPECT_TRUE(reader.Open(path, &error)) << error;
    if (pass == 1)
      reader.set_block_sink([&b](DataSet* blk, std::string*) {
        b.blocks.push_back(std::move(*blk));
        return true;
      });
    EXPECT_TRUE(reader.Read({1, 2}, p, 2, nullptr, pass == 0 ? &b.whole : &b.streamed, &error))
        << error;
  }
  return b;
}

TEST(BlockHook, GivesThePointsInOrderAndKeepsTheStatistics) {
  TempDir dir;
  for (const bool every_row : {false, true})
    for (const Precision p : {Precision::kSingle, Precision::kExtended}) {
      const Both b =
          ReadBoth(WriteFile(dir, "t.csv", every_row ? kUnreadable : kTable), p, every_row);
      ASSERT_EQ(b.blocks.size(), 1u);
      const DataSet& blk = b.blocks[0];
      EXPECT_EQ(b.streamed.points, b.whole.points);
      EXPECT_EQ(blk.points, b.whole.points);
      EXPECT_EQ(blk.why_not, b.whole.why_not);
      EXPECT_TRUE(b.streamed.why_not.empty());
      EXPECT_EQ(b.streamed.reading.left_out.lines, b.whole.reading.left_out.lines);
      for (size_t c = 1; c <= 3; ++c) {
        EXPECT_EQ(b.streamed.stats[c].min, b.whole.stats[c].min);
        EXPECT_EQ(b.streamed.stats[c].max, b.whole.stats[c].max);
        EXPECT_EQ(b.streamed.stats[c].mean, b.whole.stats[c].mean);
        EXPECT_EQ(b.streamed.stats[c].sd, b.whole.stats[c].sd);
      }
      if (p == Precision::kSingle) {
        EXPECT_TRUE(SameBits(blk.single, b.whole.single));
        EXPECT_TRUE(b.streamed.single[1].empty());
      } else {
        EXPECT_TRUE(SameBits(blk.wide.col, b.whole.wide.col));
        EXPECT_TRUE(b.streamed.wide.col[1].empty());
      }
    }
}

TEST(BlockHook, ARefusalOfTheHookEndsTheRead) {
  TempDir dir;
  const std::string path = WriteFile(dir, "t.csv", kTable);
  DataReader reader;
  std::string error;
  ASSERT_TRUE(reader.Open(path, &error));
  reader.set_block_sink([](DataSet*, std::string* why) {
    *why = "the output could not be written";
    return false;
  });
  DataSet data;
  EXPECT_FALSE(reader.Read({1, 2}, Precision::kExtended, 1, nullptr, &data, &error));
  EXPECT_EQ(error, "the output could not be written");
}

// The generator's published first outputs: the same on every machine.
TEST(Sample, DrawsAreSplitMix64) {
  batch::SampleDraws d(0);
  EXPECT_EQ(d.Next(), 0xE220A8397B1DCDAFULL);
  EXPECT_EQ(d.Next(), 0x6E789E6AA1B965F4ULL);
  EXPECT_EQ(d.Next(), 0x06C45D188009454FULL);
  batch::SampleDraws below(5);
  for (int i = 0; i < 1000; ++i) ASSERT_LT(below.Below(3), 3u);
}

// Points 0..count-1 of one column in blocks of `block`, the sample of size.
std::vector<float> SampleOf(long long size, std::uint64_t seed, int count, int block) {
  batch::PointSample s(size, seed);
  for (int at = 0; at < count; at += block) {
    DataSet b;
    b.columns = 1;
    b.single.resize(2);
    for (int i = at; i < std::min(count, at + block); ++i) b.single[1].push_back(float(i));
    b.points = static_cast<long long>(b.single[1].size());
    s.Add(&b);
  }
  EXPECT_EQ(s.seen(), count);
  EXPECT_EQ(s.sampled(), count > size);
  return s.kept().single[1];
}

TEST(Sample, KeepsEveryPointUpToItsSizeThenAUniformSample) {
  // Up to the size: every point in its order, however the blocks fall.
  EXPECT_EQ(SampleOf(10, 1, 10, 3), (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // Beyond it the same sample for any blocks, and another for another seed.
  const std::vector<float> a = SampleOf(4, 1, 50, 7);
  EXPECT_EQ(a.size(), 4u);
  EXPECT_EQ(a, SampleOf(4, 1, 50, 50));
  EXPECT_EQ(a, SampleOf(4, 1, 50, 1));
  EXPECT_NE(a, SampleOf(4, 2, 50, 7));
  // Every point has the same chance, 2 in 10: over 20000 seeds each is
  // kept 4000 times, within 4.5 standard deviations (57 times).
  std::vector<int> kept(10, 0);
  for (std::uint64_t seed = 0; seed < 20000; ++seed)
    for (const float v : SampleOf(2, seed, 10, 4)) ++kept[static_cast<size_t>(v)];
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(kept[static_cast<size_t>(i)], 4000, 255) << i;
}

}  // namespace
}  // namespace velto::batch_test

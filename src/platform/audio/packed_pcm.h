// Mono 16-bit samples held losslessly packed, for the long clips (the music) that are
// streamed a chunk at a time and would otherwise sit in memory whole for the session.
//
// Design decisions:
// - Blocks of kBlock samples, each packed on its own (a fixed predictor of order 0 to 3
//   chosen per block, its residuals Rice-coded in partitions with their own parameter), so
//   any range reads back by unpacking only the blocks it touches: a seek costs one block.
// - Exact: what read() gives back is the samples bit for bit, for any input.
// - Immutable once packed and holding no decode state, so any number of readers on any
//   thread may share one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ot {

class PackedPcm {
  public:
    static constexpr size_t kBlock = 4096;

    PackedPcm() = default;
    static PackedPcm pack(std::span<const int16_t> samples);
    // Packs `count` samples handed over a block at a time: fill(first, n, out) writes samples
    // [first, first + n) to out. A clip made as floats so never exists whole as samples.
    template <class Fill> static PackedPcm pack(size_t count, Fill&& fill) {
        PackedPcm p;
        p.count_ = count;
        p.blocks_.reserve((count + kBlock - 1) / kBlock);
        int16_t x[kBlock];
        std::vector<uint8_t> scratch;
        for (size_t first = 0; first < count; first += kBlock) {
            const size_t n = std::min(kBlock, count - first);
            fill(first, n, x);
            p.appendBlock(x, n, scratch);
        }
        return p;
    }

    size_t size() const { return count_; }  // samples
    bool empty() const { return count_ == 0; }
    size_t bytes() const;  // held, with the per-block bookkeeping

    // Writes samples [first, first + count) to out; the range must lie within size().
    void read(size_t first, size_t count, int16_t* out) const;

  private:
    void appendBlock(const int16_t* x, size_t n, std::vector<uint8_t>& scratch);
    void unpackBlock(size_t block, int16_t* out) const;  // all of that block's samples
    size_t blockLength(size_t block) const { return std::min(kBlock, count_ - block * kBlock); }

    size_t count_ = 0;
    // Each block on its own, at its exact size: packing never holds a growing copy of them all.
    std::vector<std::vector<uint8_t>> blocks_;
};

}  // namespace ot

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

    size_t size() const { return count_; }  // samples
    bool empty() const { return count_ == 0; }
    size_t bytes() const { return data_.size() + blockStart_.size() * sizeof(uint32_t); }

    // Writes samples [first, first + count) to out; the range must lie within size().
    void read(size_t first, size_t count, int16_t* out) const;

  private:
    void unpackBlock(size_t block, int16_t* out) const;  // all of that block's samples

    size_t count_ = 0;
    std::vector<uint8_t> data_;         // the blocks, each starting on a byte
    std::vector<uint32_t> blockStart_;  // byte offset of each block in data_
};

}  // namespace ot

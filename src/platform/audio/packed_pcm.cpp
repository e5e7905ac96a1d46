#include "platform/audio/packed_pcm.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

namespace ot {

namespace {

constexpr size_t kPartition = 256;  // residuals sharing one Rice parameter
constexpr int kMaxOrder = 3;
constexpr int kMaxRice = 31;    // fits the 5-bit field
constexpr size_t kTailPad = 8;  // zero bytes after the last block: the reader may look ahead

// The fixed predictors: order 0 predicts silence, 1 the last sample, 2 a straight line
// through the last two, 3 a parabola through the last three.
inline int32_t predict(int order, const int16_t* x, size_t i) {
    switch (order) {
    case 1:
        return x[i - 1];
    case 2:
        return 2 * x[i - 1] - x[i - 2];
    case 3:
        return 3 * x[i - 1] - 3 * x[i - 2] + x[i - 3];
    default:
        return 0;
    }
}

inline uint32_t zigzag(int32_t r) {
    return (static_cast<uint32_t>(r) << 1) ^ static_cast<uint32_t>(r >> 31);
}
inline int32_t unzigzag(uint32_t u) {
    return static_cast<int32_t>(u >> 1) ^ -static_cast<int32_t>(u & 1);
}

class BitWriter {
  public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
    void put(uint32_t value, int bits) {  // bits <= 32, value below 2^bits
        acc_ = (acc_ << bits) | value;
        used_ += bits;
        while (used_ >= 8) {
            used_ -= 8;
            out_.push_back(static_cast<uint8_t>(acc_ >> used_));
        }
    }
    void zeros(uint64_t n) {
        for (; n >= 24; n -= 24) put(0, 24);
        put(0, static_cast<int>(n));
    }
    void align() {
        if (used_) put(0, 8 - used_);
    }

  private:
    std::vector<uint8_t>& out_;
    uint64_t acc_ = 0;
    int used_ = 0;  // bits in acc_ not yet written out (< 8 between calls)
};

class BitReader {
  public:
    explicit BitReader(const uint8_t* at) : at_(at) { refill(); }
    uint32_t get(int bits) {  // bits <= 32
        if (bits == 0) return 0;
        if (avail_ < bits) refill();
        const uint32_t v = static_cast<uint32_t>(window_ >> (64 - bits));
        window_ <<= bits;
        avail_ -= bits;
        return v;
    }
    // The number of zero bits before the next one bit, which is consumed too.
    uint64_t unary() {
        uint64_t n = 0;
        for (;;) {
            if (avail_ == 0) refill();
            if (window_ == 0) {  // all the bits held are zeros
                n += static_cast<uint64_t>(avail_);
                avail_ = 0;
                continue;
            }
            const int z = std::countl_zero(window_);
            if (z < avail_) {
                window_ = (window_ << z) << 1;  // z + 1 may be 64: too far for one shift
                avail_ -= z + 1;
                return n + static_cast<uint64_t>(z);
            }
            n += static_cast<uint64_t>(avail_);
            window_ = 0;
            avail_ = 0;
        }
    }

  private:
    void refill() {
        while (avail_ <= 56) {
            window_ |= static_cast<uint64_t>(*at_++) << (56 - avail_);
            avail_ += 8;
        }
    }
    const uint8_t* at_;
    uint64_t window_ = 0;  // upcoming bits, first at the top
    int avail_ = 0;
};

// Bits that Rice parameter k takes for the residuals u.
uint64_t riceBits(const uint32_t* u, size_t n, int k) {
    uint64_t bits = static_cast<uint64_t>(n) * static_cast<uint64_t>(k + 1);
    for (size_t i = 0; i < n; ++i) bits += u[i] >> k;
    return bits;
}

}  // namespace

PackedPcm PackedPcm::pack(std::span<const int16_t> samples) {
    return pack(samples.size(), [&](size_t first, size_t n, int16_t* out) {
        std::copy_n(samples.data() + first, n, out);
    });
}

size_t PackedPcm::bytes() const {
    size_t total = blocks_.capacity() * sizeof(blocks_[0]);
    for (const auto& b : blocks_) total += b.capacity();
    return total;
}

void PackedPcm::appendBlock(const int16_t* x, size_t n, std::vector<uint8_t>& scratch) {
    uint32_t u[kBlock];
    // The order whose residuals are smallest in sum: a close stand-in for the fewest bits.
    // One pass works out all four, each residual from the one of the order below.
    uint64_t sums[kMaxOrder + 1] = {};
    const size_t orders = std::min<size_t>(kMaxOrder, n);
    for (size_t i = 0; i < n; ++i) {
        const int32_t r0 = x[i];
        const int32_t r1 = i >= 1 ? r0 - x[i - 1] : 0;
        const int32_t r2 = i >= 2 ? r1 - (x[i - 1] - x[i - 2]) : 0;
        const int32_t r3 = i >= 3 ? r2 - (x[i - 1] - 2 * x[i - 2] + x[i - 3]) : 0;
        sums[0] += zigzag(r0);
        sums[1] += zigzag(r1);
        sums[2] += zigzag(r2);
        sums[3] += zigzag(r3);
    }
    int order = 0;
    for (size_t o = 1; o <= orders; ++o)
        if (sums[o] < sums[order]) order = static_cast<int>(o);
    scratch.clear();
    BitWriter w(scratch);
    w.put(static_cast<uint32_t>(order), 2);
    for (int i = 0; i < order; ++i) w.put(static_cast<uint16_t>(x[i]), 16);
    for (size_t i = static_cast<size_t>(order); i < n; ++i)
        u[i] = zigzag(x[i] - predict(order, x, i));
    for (size_t p0 = 0; p0 < n; p0 += kPartition) {
        const size_t from = std::max(p0, static_cast<size_t>(order));
        const size_t to = std::min(n, p0 + kPartition);
        if (from >= to) continue;
        const uint32_t* part = u + from;
        const size_t len = to - from;
        uint64_t sum = 0;
        for (size_t i = 0; i < len; ++i) sum += part[i];
        // The best parameter lies next to log2 of the mean: try it and its neighbours.
        const int guess = std::min(kMaxRice, static_cast<int>(std::bit_width(sum / len)));
        int k = guess;
        uint64_t bits = riceBits(part, len, k);
        for (int c : {guess - 2, guess - 1, guess + 1}) {
            if (c < 0 || c > kMaxRice) continue;
            const uint64_t cb = riceBits(part, len, c);
            if (cb < bits) {
                bits = cb;
                k = c;
            }
        }
        w.put(static_cast<uint32_t>(k), 5);
        const uint32_t low = k ? (1u << k) - 1 : 0;
        for (size_t i = 0; i < len; ++i) {
            const uint32_t q = part[i] >> k;
            if (q + 1 + static_cast<uint32_t>(k) <= 32) {  // the usual case: one put
                w.put((1u << k) | (part[i] & low), static_cast<int>(q) + 1 + k);
            } else {
                w.zeros(q);
                w.put(1, 1);
                if (k) w.put(part[i] & low, k);
            }
        }
    }
    w.align();
    scratch.resize(scratch.size() + kTailPad, 0);
    blocks_.emplace_back(scratch.begin(), scratch.end());
}

void PackedPcm::unpackBlock(size_t block, int16_t* out) const {
    const size_t n = blockLength(block);
    BitReader r(blocks_[block].data());
    const int order = static_cast<int>(r.get(2));
    for (int i = 0; i < order && static_cast<size_t>(i) < n; ++i)
        out[i] = static_cast<int16_t>(static_cast<uint16_t>(r.get(16)));
    for (size_t p0 = 0; p0 < n; p0 += kPartition) {
        const size_t from = std::max(p0, static_cast<size_t>(order));
        const size_t to = std::min(n, p0 + kPartition);
        if (from >= to) continue;
        const int k = static_cast<int>(r.get(5));
        for (size_t i = from; i < to; ++i) {
            const uint64_t q = r.unary();
            const uint32_t u = static_cast<uint32_t>((q << k) | r.get(k));
            out[i] = static_cast<int16_t>(unzigzag(u) + predict(order, out, i));
        }
    }
}

void PackedPcm::read(size_t first, size_t count, int16_t* out) const {
    assert(first + count <= count_);
    int16_t block[kBlock];
    while (count > 0) {
        const size_t b = first / kBlock, offset = first % kBlock, length = blockLength(b);
        const size_t n = std::min(count, length - offset);
        if (offset == 0 && n == length) {
            unpackBlock(b, out);  // a whole block: straight into place
        } else {
            unpackBlock(b, block);
            std::memcpy(out, block + offset, n * sizeof(int16_t));
        }
        out += n;
        first += n;
        count -= n;
    }
}

}  // namespace ot

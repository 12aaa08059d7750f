/*
 * Reads only the start of a raw AAC frame, to find the window sequence and shape of its first
 * channel element. aacWindowOf() steps over fill and data elements until it meets a channel
 * element, then lets readIcsInfo() take the window bits. Any other element, or data that ends
 * early, stops the search without a window.
 */
#include "aac_window.h"

#include <cstddef>

namespace quavix::korvel {

namespace {

class BitReader {
  public:
    BitReader(const uint8_t *data, int size)
        : m_data(data), m_bits(size > 0 ? static_cast<int64_t>(size) * 8 : 0) {}
    // The next `n` (at most 24) bits, or -1 past the end.
    int read(int n) {
        // A failed read leaves the position alone, so a longer read after it fails too; callers
        // can therefore check just the later one.
        if (m_at + n > m_bits)
            return -1;
        int value = 0;
        for (int i = 0; i < n; ++i, ++m_at)
            value = (value << 1) | ((m_data[m_at >> 3] >> (7 - (m_at & 7))) & 1);
        return value;
    }
    bool skip(int64_t n) {
        m_at += n;
        return m_at <= m_bits;
    }
    void align() { m_at = (m_at + 7) & ~int64_t(7); }

  private:
    const uint8_t *m_data;
    int64_t m_bits;
    int64_t m_at = 0;
};

enum Element { Sce = 0, Cpe = 1, Cce = 2, Lfe = 3, Dse = 4, Pce = 5, Fil = 6, End = 7 };

AacWindow readIcsInfo(BitReader &bits) {
    AacWindow w;
    const int reserved = bits.read(1);
    w.sequence = bits.read(2);
    w.shape = bits.read(1);
    // A read past the end gives -1, so a truncated header is never marked known.
    w.known = reserved == 0 && w.sequence >= 0 && w.shape >= 0;
    return w;
}

} // namespace

AacWindow aacWindowOf(const uint8_t *data, int size) {
    BitReader bits(data, size);
    for (;;) {
        const int id = bits.read(3);
        switch (id) {
        case Fil: {
            int count = bits.read(4);
            // 15 means another byte follows: with 20 in it, the count is 15 + 20 - 1 = 34 bytes.
            // If that byte is missing the count becomes 13, and the skip fails because under 8
            // bits are left.
            if (count == 15)
                count += bits.read(8) - 1;
            if (count < 0 || !bits.skip(int64_t(count) * 8))
                return {};
            break;
        }
        case Dse: {
            bits.read(4); // tag
            const int align = bits.read(1);
            int count = bits.read(8);
            if (count == 255)
                count += bits.read(8);
            if (align < 0 || count < 0)
                return {};
            // The payload then starts on a byte boundary, counted from the start of the data: bit
            // 13 moves to 16.
            if (align)
                bits.align();
            if (!bits.skip(int64_t(count) * 8))
                return {};
            break;
        }
        case Sce:
        case Lfe:
            bits.read(4);         // tag
            if (bits.read(8) < 0) // global gain
                return {};
            return readIcsInfo(bits);
        case Cpe:
            bits.read(4); // tag
            if (bits.read(1) != 1)
                return {}; // each channel has its own window
            return readIcsInfo(bits);
        // Also reached when the id itself could not be read, which ends the loop on exhausted
        // data.
        default:
            return {};
        }
    }
}

} // namespace quavix::korvel

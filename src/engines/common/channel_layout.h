// An owning AVChannelLayout: copies and frees its allocation (custom orders have one) by itself.
#pragma once

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <utility>

namespace quavix::engines {

class ChannelLayout {
  public:
    ChannelLayout() = default;
    // The usual layout for a channel count (mono, stereo, 5.1 ...), or channels in unnamed order.
    explicit ChannelLayout(int channels) { av_channel_layout_default(&m_layout, channels); }
    ~ChannelLayout() { av_channel_layout_uninit(&m_layout); }

    ChannelLayout(const ChannelLayout &other) { assign(other.m_layout); }
    ChannelLayout &operator=(const ChannelLayout &other) {
        if (this != &other)
            assign(other.m_layout);
        return *this;
    }
    ChannelLayout(ChannelLayout &&other) noexcept
        : m_layout(std::exchange(other.m_layout, AVChannelLayout{})) {}
    ChannelLayout &operator=(ChannelLayout &&other) noexcept {
        if (this != &other) {
            av_channel_layout_uninit(&m_layout);
            m_layout = std::exchange(other.m_layout, AVChannelLayout{});
        }
        return *this;
    }

    // A copy of `layout`; empty (no channels) when the copy cannot be allocated.
    static ChannelLayout copyOf(const AVChannelLayout &layout) {
        ChannelLayout copy;
        copy.assign(layout);
        return copy;
    }

    // `layout` when it says which channel is which, else the usual layout for its channel count (a WAV
    // without a channel mask gives only a count): a rematrix needs to know the speakers.
    static ChannelLayout withSpeakers(const AVChannelLayout &layout) {
        if (layout.order != AV_CHANNEL_ORDER_UNSPEC && av_channel_layout_check(&layout))
            return copyOf(layout);
        return ChannelLayout(layout.nb_channels);
    }

    [[nodiscard]] const AVChannelLayout *get() const { return &m_layout; }
    [[nodiscard]] int channels() const { return m_layout.nb_channels; }

    friend bool operator==(const ChannelLayout &a, const ChannelLayout &b) {
        return av_channel_layout_compare(&a.m_layout, &b.m_layout) == 0;
    }

  private:
    void assign(const AVChannelLayout &layout) {
        av_channel_layout_uninit(&m_layout);
        if (av_channel_layout_copy(&m_layout, &layout) < 0)
            av_channel_layout_uninit(&m_layout);
    }

    AVChannelLayout m_layout{};
};

} // namespace quavix::engines

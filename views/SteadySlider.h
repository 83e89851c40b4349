#pragma once

#include <QMetaObject>
#include <QRect>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <optional>
#include <type_traits>

namespace views {

// A slider or scroll bar that repaints only when what it draws changed.
// A traffic box that follows its newest line changes its scroll bar's range
// with every line, while the handle, at the end and of the same length,
// mostly stays where it was drawn; a replay's position moves its slider's
// handle a pixel every few epochs of a long recording.
template <typename Slider>
class Steady : public Slider {
    static_assert(std::is_same_v<Slider, QSlider> || std::is_same_v<Slider, QScrollBar>);

public:
    using Slider::Slider;

protected:
    // Range, steps and value change the handle or the ends' state, if they
    // change anything drawn. A caller sets a range and then a value, and
    // the state between the two may differ from both: the bar is compared
    // once the changes are over, before the window paints.
    void sliderChange(typename Slider::SliderChange change) override {
        if (change == Slider::SliderOrientationChange || !painted_) {
            Slider::sliderChange(change);
            return;
        }
        if (checkPending_) return;
        checkPending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                checkPending_ = false;
                if (look() != *painted_) this->update();
            },
            Qt::QueuedConnection);
    }

    void paintEvent(QPaintEvent* event) override {
        painted_ = look();
        Slider::paintEvent(event);
    }

private:
    struct Look {
        QRect handle;
        bool atMinimum = false;
        bool atMaximum = false;
        bool enabled = false;
        bool operator==(const Look&) const = default;
    };

    Look look() const {
        QStyleOptionSlider option;
        this->initStyleOption(&option);
        constexpr bool bar = std::is_same_v<Slider, QScrollBar>;
        const QRect handle =
            this->style()->subControlRect(bar ? QStyle::CC_ScrollBar : QStyle::CC_Slider, &option,
                                          bar ? QStyle::SC_ScrollBarSlider : QStyle::SC_SliderHandle, this);
        return {handle, this->value() == this->minimum(), this->value() == this->maximum(), this->isEnabled()};
    }

    std::optional<Look> painted_;
    bool checkPending_ = false;
};

using SteadyScrollBar = Steady<QScrollBar>;
using SteadySlider = Steady<QSlider>;

}  // namespace views

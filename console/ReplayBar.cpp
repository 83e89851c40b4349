#include "ReplayBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "DialogUnits.h"
#include "ReadOutLabel.h"
#include "SteadySlider.h"

namespace console {
namespace {

constexpr int kRows = 2;
constexpr int kRowUnits = 13;
constexpr int kMarginUnits = 2;
constexpr int kStepButtonUnits = 18;
constexpr int kPauseButtonUnits = 34;
constexpr int kUtcEditUnits = 48;
constexpr int kProgressUnits = 80;

constexpr char kPause[] = "Pause";
constexpr char kPlay[] = "Play";
constexpr char kBack[] = "\u25C0";
constexpr char kForward[] = "\u25B6";
constexpr char kPauseTip[] = "Pause or go on (Space)";
constexpr char kBackTip[] = "One epoch back (Left arrow)";
constexpr char kForwardTip[] = "One epoch on (Right arrow)";
constexpr char kSliderTip[] = "Position in the recording: drag to go to another epoch";
constexpr char kUtcCaption[] = "Go to UTC:";
constexpr char kUtcPlaceholder[] = "hh:mm:ss";
constexpr char kUtcTip[] = "A UTC time of the recording, then Enter";
constexpr char kIndexFormat[] = "Indexing %p%";
constexpr char kPosition[] = "%1epoch %2 of %3";
constexpr char kMoreToCome[] = "\u2026";

QPushButton* barButton(QWidget* parent, const char* name, const char* caption, const char* tip, int units) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(QString::fromUtf8(tip));
    b->setAutoDefault(false);
    // The keys work the bar; a click leaves the focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(dlu::x(units), dlu::y(kRowUnits));
    return b;
}

// The position's text changes every epoch. The bar's layout takes only its
// height (a line of its font) and gives it the width left over, so its size
// hints are measured once for its font and style, not for every text.
class PositionLabel : public views::ReadOutLabel {
public:
    explicit PositionLabel(QWidget* parent) : ReadOutLabel(parent) {}
    QSize sizeHint() const override {
        return kept(hint_, [this] { return QLabel::sizeHint(); });
    }
    QSize minimumSizeHint() const override {
        return kept(minimum_, [this] { return QLabel::minimumSizeHint(); });
    }

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) hint_ = minimum_ = QSize();
        ReadOutLabel::changeEvent(event);
    }

private:
    // Kept only once measured on a text: an empty label has no line height.
    template <typename Measure>
    QSize kept(QSize& hint, Measure measure) const {
        if (hint.isValid()) return hint;
        const QSize measured = measure();
        if (!text().isEmpty()) hint = measured;
        return measured;
    }
    mutable QSize hint_;
    mutable QSize minimum_;
};

// Where the position stands in the bar. A label's new text asks its
// parent's layout to be done again, which moves every widget of the bar
// (and has the window work out its opaque parts anew) though nothing
// moved: the label's parent is this, without a layout, and this takes the
// label's hints and gives it all of its room.
class PositionPlace : public QWidget {
public:
    explicit PositionPlace(QWidget* parent) : QWidget(parent), label(new PositionLabel(this)) {}
    QSize sizeHint() const override { return label->sizeHint(); }
    QSize minimumSizeHint() const override { return label->minimumSizeHint(); }
    PositionLabel* const label;

protected:
    void resizeEvent(QResizeEvent*) override { label->setGeometry(rect()); }
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) updateGeometry();
        QWidget::changeEvent(event);
    }
};

}  // namespace

int ReplayBar::barHeight() {
    return dlu::y(kRows * kRowUnits + 3 * kMarginUnits);
}

ReplayBar::ReplayBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("replayBar"));
    pauseButton = barButton(this, "replayPause", kPause, kPauseTip, kPauseButtonUnits);
    backButton = barButton(this, "replayBack", kBack, kBackTip, kStepButtonUnits);
    forwardButton = barButton(this, "replayForward", kForward, kForwardTip, kStepButtonUnits);
    slider = new views::SteadySlider(Qt::Horizontal, this);
    slider->setObjectName(QStringLiteral("replaySlider"));
    slider->setToolTip(QString::fromLatin1(kSliderTip));
    slider->setRange(1, 1);
    slider->setFocusPolicy(Qt::NoFocus);

    auto* place = new PositionPlace(this);
    position = place->label;
    position->setObjectName(QStringLiteral("replayPosition"));
    position->setTextFormat(Qt::PlainText);
    // Its text changes every epoch: a size of its own would lay the bar out
    // anew each time.
    place->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    indexProgress = new QProgressBar(this);
    indexProgress->setObjectName(QStringLiteral("replayIndexProgress"));
    indexProgress->setFormat(QString::fromLatin1(kIndexFormat));
    indexProgress->setFixedWidth(dlu::x(kProgressUnits));
    indexProgress->setRange(0, 100);
    indexProgress->hide();
    auto* utcCaption = new QLabel(QString::fromLatin1(kUtcCaption), this);
    utcEdit = new QLineEdit(this);
    utcEdit->setObjectName(QStringLiteral("replayUtc"));
    utcEdit->setPlaceholderText(QString::fromLatin1(kUtcPlaceholder));
    utcEdit->setToolTip(QString::fromLatin1(kUtcTip));
    utcEdit->setFixedWidth(dlu::x(kUtcEditUnits));
    utcCaption->setBuddy(utcEdit);

    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(dlu::x(kMarginUnits), dlu::y(kMarginUnits), dlu::x(kMarginUnits), dlu::y(kMarginUnits));
    rows->setSpacing(dlu::y(kMarginUnits));
    auto* top = new QHBoxLayout;
    top->addWidget(pauseButton);
    top->addWidget(backButton);
    top->addWidget(forwardButton);
    top->addWidget(slider, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(place, 1);
    bottom->addWidget(indexProgress);
    bottom->addWidget(utcCaption);
    bottom->addWidget(utcEdit);
    rows->addLayout(top);
    rows->addLayout(bottom);
    showPosition(0, 0, false, QString());
}

void ReplayBar::showPosition(std::size_t epoch, std::size_t epochs, bool complete, const QString& utc) {
    const QString stamp = utc.isEmpty() ? QString() : utc + QStringLiteral(" UTC   ");
    const QString total =
        QString::number(std::max(epoch, epochs)) + (complete ? QString() : QString::fromUtf8(kMoreToCome));
    views::showReadOut(*position, QString::fromLatin1(kPosition).arg(stamp).arg(epoch).arg(total));
    const QSignalBlocker quiet(slider);
    const int last = static_cast<int>(std::max<std::size_t>({1, epoch, epochs}));
    if (slider->maximum() != last) slider->setRange(1, last);
    if (!slider->isSliderDown()) slider->setValue(static_cast<int>(std::max<std::size_t>(1, epoch)));
}

void ReplayBar::showIndexProgress(int percent) {
    indexProgress->setValue(percent);
    indexProgress->setVisible(percent < 100);
}

void ReplayBar::showPaused(bool paused) {
    pauseButton->setText(QString::fromLatin1(paused ? kPlay : kPause));
}

}  // namespace console

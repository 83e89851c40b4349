#include "ReplaySource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cmath>

#include <cerrno>
#include <cstring>
#include <limits>

namespace sim {
namespace {
constexpr double kMaxGap = 10.0;  // longer gaps in a recording are played at the normal rate
constexpr double kDay = 86400.0;
// "$ttNNN," with any two-letter talker.
bool isSentence(const std::string& line, const char* name) {
    return line.size() > 7 && line[0] == '$' && line.compare(3, 4, std::string(name) + ",") == 0;
}

}  // namespace

double ggaTimeOfDay(const std::string& line) {
    if (!isSentence(line, "GGA") || line.size() < 13) return -1;
    for (size_t i = 7; i < 13; ++i)
        if (!std::isdigit(static_cast<unsigned char>(line[i]))) return -1;
    auto two = [&](size_t i) { return (line[i] - '0') * 10 + (line[i + 1] - '0'); };
    double seconds = two(7) * 3600.0 + two(9) * 60.0 + two(11);
    if (line.size() > 14 && line[13] == '.') {
        double scale = 0.1;
        for (size_t i = 14; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); ++i, scale /= 10)
            seconds += (line[i] - '0') * scale;
    }
    return seconds;
}

bool ReplaySource::open(const std::string& path, std::string& error, Step& step) {
    path_ = path;
    // Non-blocking, so a FIFO without a writer cannot hold the open.
    fd_.reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd_.valid()) {
        error = "cannot open replay file \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (fstat(fd_.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "replay file \"" + path + "\" is not a regular file (a FIFO or device cannot be replayed)";
        fd_.reset();
        return false;
    }
    buffer_.resize(64 * 1024);
    readEpoch(step);
    if (atEnd_ && epoch_.empty()) {
        error = "replay file \"" + path + "\" holds no lines";
        return false;
    }
    return true;
}

ReplaySource::Read ReplaySource::readLine(std::string& line, size_t& budget, Step& step) {
    for (;;) {
        if (begin_ == end_) {
            if (atEnd_ || budget == 0) return atEnd_ ? Read::end : Read::budget;
            const ssize_t n = ::read(fd_.get(), buffer_.data(), std::min(buffer_.size(), budget));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0)
                step.notes.push_back({"warning", "cannot read replay file \"" + path_ + "\": " + std::strerror(errno)});
            if (n <= 0) {
                atEnd_ = true;
                dropping_ = false;
                if (partial_.empty()) return Read::end;
                line = std::move(partial_);  // the last line, without a line end
                partial_.clear();
                return Read::line;
            }
            budget -= static_cast<size_t>(n);
            begin_ = 0;
            end_ = static_cast<size_t>(n);
        }
        const char* from = buffer_.data() + begin_;
        const char* nl = static_cast<const char*>(std::memchr(from, '\n', end_ - begin_));
        const size_t length = nl ? static_cast<size_t>(nl - from) : end_ - begin_;
        begin_ += nl ? length + 1 : length;
        if (dropping_) {
            dropping_ = !nl;
            continue;
        }
        const size_t room = kMaxLineBytes - partial_.size();
        partial_.append(from, std::min(length, room));
        const bool cut = length > room;
        if (!nl && !cut) continue;
        ++lineNumber_;
        if (cut) {
            dropping_ = !nl;
            if (!cutNoted_)
                step.notes.push_back({"warning", "replay line " + std::to_string(lineNumber_) + " is longer than " +
                                                     std::to_string(kMaxLineBytes) +
                                                     " bytes: cut there (later ones are cut without a note)"});
            cutNoted_ = true;
        }
        line = std::move(partial_);
        partial_.clear();
        return Read::line;
    }
}
// Reads the epoch that the pending line begins, up to the first line of the
// next one, which stays pending.
void ReplaySource::readEpoch(Step& step) {
    epoch_.clear();
    epochTime_ = -1;
    ggaTalkers_.clear();
    if (havePending_) {
        havePending_ = false;
        startsEpoch(pending_);
        epoch_.push_back(std::move(pending_));
    }
    size_t budget = kMaxEpochReadBytes;
    std::string line;
    while (epoch_.size() < kMaxEpochLines) {
        if (readLine(line, budget, step) != Read::line) break;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (startsEpoch(line) && !epoch_.empty()) {
            pending_ = std::move(line);
            havePending_ = true;
            break;
        }
        epoch_.push_back(std::move(line));
    }
}

// True when `line` is a GGA that begins an epoch; the first GGA of an epoch
// sets its time, and GGAs of other talkers with that time stay in it.
bool ReplaySource::startsEpoch(const std::string& line) {
    if (!isSentence(line, "GGA")) return false;
    const std::string talker = line.substr(1, 2);
    const double time = ggaTimeOfDay(line);
    const bool sameTime = !epoch_.empty() && epochTime_ >= 0 && time == epochTime_;
    const bool talkerNew = std::find(ggaTalkers_.begin(), ggaTalkers_.end(), talker) == ggaTalkers_.end();
    if (sameTime && talkerNew) {
        ggaTalkers_.push_back(talker);
        return false;
    }
    if (epoch_.empty()) {
        epochTime_ = time;
        ggaTalkers_ = {talker};
    }
    return true;
}

double ReplaySource::gapToNext() const {
    const double next = havePending_ ? ggaTimeOfDay(pending_) : -1;
    if (epochTime_ < 0 || next < 0) return period_;
    double gap = next - epochTime_;
    if (gap < 0) gap += kDay;  // midnight
    return gap > 0 && gap <= kMaxGap ? gap : period_;
}

bool ReplaySource::restart() {
    if (lseek(fd_.get(), 0, SEEK_SET) != 0) return false;
    begin_ = end_ = 0;
    partial_.clear();
    dropping_ = atEnd_ = havePending_ = false;
    lineNumber_ = 0;
    return true;
}

void ReplaySource::begin(double t) {
    next_ = t;
    begun_ = true;
}

double ReplaySource::nextDue() const {
    return finished() || !begun_ ? std::numeric_limits<double>::infinity() : next_;
}

Step ReplaySource::advance(double t) {
    Step s;
    while (nextDue() <= t) {
        for (auto& line : epoch_) {
            const bool gsv = isSentence(line, "GSV");
            s.out.push_back(sentence(std::move(line), gsv));
        }
        next_ += gapToNext();
        readEpoch(s);
        if (epoch_.empty() && atEnd_ && loop_ && restart()) readEpoch(s);
        if (epoch_.empty() && atEnd_) {
            finished_ = true;
            s.notes.push_back({"event", "replay-end"});
        }
        if (t - next_ > period_) next_ = t;
    }
    return s;
}

}  // namespace sim

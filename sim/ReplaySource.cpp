#include "ReplaySource.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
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

bool ReplaySource::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open replay file \"" + path + "\"";
        return false;
    }
    std::string line;
    std::vector<std::string> ggaTalkers;  // of the current epoch
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (startsEpoch(line, ggaTalkers)) {
            epochs_.emplace_back();
            times_.push_back(ggaTimeOfDay(line));
        }
        epochs_.back().push_back(line);
    }
    if (in.bad()) {
        error = "cannot read replay file \"" + path + "\"";
        return false;
    }
    if (epochs_.empty()) {
        error = "replay file \"" + path + "\" holds no lines";
        return false;
    }
    return true;
}

bool ReplaySource::startsEpoch(const std::string& line, std::vector<std::string>& ggaTalkers) const {
    if (!isSentence(line, "GGA")) return epochs_.empty();
    const std::string talker = line.substr(1, 2);
    const bool sameTime = !times_.empty() && times_.back() >= 0 && ggaTimeOfDay(line) == times_.back();
    const bool talkerNew = std::find(ggaTalkers.begin(), ggaTalkers.end(), talker) == ggaTalkers.end();
    if (!sameTime || !talkerNew) ggaTalkers.clear();
    ggaTalkers.push_back(talker);
    return !sameTime || !talkerNew;
}

double ReplaySource::gapAfter(size_t epoch) const {
    if (epoch + 1 >= times_.size() || times_[epoch] < 0 || times_[epoch + 1] < 0) return period_;
    double gap = times_[epoch + 1] - times_[epoch];
    if (gap < 0) gap += kDay;  // midnight
    return gap > 0 && gap <= kMaxGap ? gap : period_;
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
        for (const auto& line : epochs_[index_]) s.out.push_back(sentence(line, isSentence(line, "GSV")));
        next_ += gapAfter(index_);
        if (++index_ == epochs_.size()) {
            if (loop_)
                index_ = 0;
            else
                s.notes.push_back({"event", "replay-end"});
        }
        if (t - next_ > period_) next_ = t;
    }
    return s;
}

}  // namespace sim

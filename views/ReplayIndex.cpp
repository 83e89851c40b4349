#include "ReplayIndex.h"

#include <cstdio>
#include <vector>

#include "ReplayCutter.h"

namespace views {

namespace {

constexpr std::size_t kReadChunk = 256 * 1024;
// "$GPGGA," and a time field of up to "hhmmss.ssss,".
constexpr std::size_t kKeep = 32;
constexpr std::size_t kBatch = 4096;
constexpr std::uint32_t kDayMs = 24u * 3600u * 1000u;

int digit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

}  // namespace

std::uint32_t fieldTimeOfDay(std::string_view field) {
    if (field.size() < 6) return ReplayIndex::kNoTime;
    int parts[3];
    for (int i = 0; i < 3; ++i) {
        const int tens = digit(field[static_cast<std::size_t>(2 * i)]);
        const int ones = digit(field[static_cast<std::size_t>(2 * i + 1)]);
        if (tens < 0 || ones < 0) return ReplayIndex::kNoTime;
        parts[i] = tens * 10 + ones;
    }
    // A leap second reads 60.
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 60) return ReplayIndex::kNoTime;
    std::uint32_t ms = 0;
    if (field.size() > 7 && field[6] == '.') {
        std::uint32_t scale = 100;
        for (std::size_t i = 7; i < field.size() && scale > 0; ++i, scale /= 10) {
            const int d = digit(field[i]);
            if (d < 0) break;
            ms += static_cast<std::uint32_t>(d) * scale;
        }
    }
    return static_cast<std::uint32_t>((parts[0] * 3600 + parts[1] * 60 + parts[2]) * 1000) + ms;
}

std::uint32_t typedTimeOfDay(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    std::string field(text);
    if (text.size() >= 8 && text[2] == ':' && text[5] == ':')
        field = std::string(text.substr(0, 2)) + std::string(text.substr(3, 2)) + std::string(text.substr(6));
    if (field.size() > 6 && field[6] != '.') return ReplayIndex::kNoTime;
    for (std::size_t i = 7; i < field.size(); ++i)
        if (digit(field[i]) < 0) return ReplayIndex::kNoTime;
    return fieldTimeOfDay(field);
}

std::string timeOfDayText(std::uint32_t msOfDay) {
    if (msOfDay == ReplayIndex::kNoTime) return {};
    const std::uint32_t s = msOfDay / 1000;
    char text[16];
    if (msOfDay % 1000 == 0)
        std::snprintf(text, sizeof text, "%02u:%02u:%02u", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%02u:%02u:%02u.%02u", s / 3600, s / 60 % 60, s % 60, msOfDay % 1000 / 10);
    return text;
}

ReplayIndex::~ReplayIndex() {
    clear();
}

void ReplayIndex::clear() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    stop_ = false;
    finished_ = false;
    epochs_ = 0;
    bytesRead_ = bytesTotal_ = 0;
    path_.clear();
    checkpoints_.reset();
    const std::lock_guard lock(mutex_);
    starts_.clear();
    times_.clear();
}

bool ReplayIndex::begin(const std::string& path) {
    clear();
    ReplayFile probe;
    if (probe.open(path) != ReplayFile::Opened::ok) return false;
    path_ = path;
    bytesTotal_ = probe.diskSize();
    checkpoints_ = std::make_shared<GzipCheckpoints>();
    return true;
}

bool ReplayIndex::start(const std::string& path) {
    if (!begin(path)) return false;
    thread_ = std::thread([this, path, checkpoints = checkpoints_] { run(path, checkpoints); });
    return true;
}

bool ReplayIndex::build(const std::string& path) {
    if (!begin(path)) return false;
    run(path, checkpoints_);
    return true;
}

void ReplayIndex::run(const std::string& path, std::shared_ptr<GzipCheckpoints> checkpoints) {
    ReplayFile file;
    if (file.open(path) == ReplayFile::Opened::ok) {
        file.useCheckpoints(std::move(checkpoints));
        ReplayCutter cutter(file.epochSentence(), file.byteOrderMark(), kKeep);
        std::vector<char> chunk(kReadChunk);
        std::vector<Entry> batch;
        batch.reserve(kBatch);
        bool runTooLong = false;
        while (!runTooLong && !stop_.load(std::memory_order_relaxed)) {
            const std::size_t n = file.read(chunk.data(), chunk.size());
            if (n == 0) break;
            for (std::size_t i = 0; i < n; ++i) {
                if (cutter.push(chunk[i]) && cutter.isEpochStart())
                    batch.push_back({cutter.lineStart(), fieldTimeOfDay(cutter.line().substr(7))});
            }
            // The reader stops where a run without line ends grows too long.
            runTooLong = cutter.runLength() > ReplayFile::kLongestRun;
            if (batch.size() >= kBatch) publish(batch);
            bytesRead_.store(file.diskOffset(), std::memory_order_relaxed);
        }
        publish(batch);
    }
    bytesRead_.store(bytesTotal_.load());
    finished_.store(true, std::memory_order_release);
}

void ReplayIndex::publish(std::vector<Entry>& batch) {
    const std::lock_guard lock(mutex_);
    for (const Entry& e : batch) {
        starts_.push_back(e.start);
        times_.push_back(e.time);
    }
    epochs_.store(starts_.size(), std::memory_order_release);
    batch.clear();
}

std::uint64_t ReplayIndex::startOf(std::size_t epoch) const {
    const std::lock_guard lock(mutex_);
    return epoch >= 1 && epoch <= starts_.size() ? starts_[epoch - 1] : 0;
}

std::uint32_t ReplayIndex::timeOf(std::size_t epoch) const {
    const std::lock_guard lock(mutex_);
    return epoch >= 1 && epoch <= times_.size() ? times_[epoch - 1] : kNoTime;
}

std::size_t ReplayIndex::firstEpochAt(std::uint32_t msOfDay) const {
    if (msOfDay >= kDayMs) return 0;
    const std::lock_guard lock(mutex_);
    std::uint32_t before = kNoTime;
    for (std::size_t i = 0; i < times_.size(); ++i) {
        const std::uint32_t t = times_[i];
        if (t == kNoTime) continue;
        if (t == msOfDay || (before != kNoTime && before < msOfDay && msOfDay < t)) return i + 1;
        before = t;
    }
    return 0;
}

std::size_t ReplayIndex::memoryBytes() const {
    const std::size_t restarts = checkpoints_ ? checkpoints_->memoryBytes() : 0;
    const std::lock_guard lock(mutex_);
    return starts_.size() * sizeof(std::uint64_t) + times_.size() * sizeof(std::uint32_t) + restarts;
}

}  // namespace views

#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ReplayFile.h"

namespace views {

// Where each epoch of a recording begins, and its UTC time: built on a
// thread of its own while the replay runs, so that a file of several GB is
// ready to seek in without the window waiting. It holds 12 bytes per epoch,
// never the text. Epochs are numbered from 1, as the reader counts them.
class ReplayIndex {
public:
    static constexpr std::uint32_t kNoTime = 0xFFFFFFFF;

    ReplayIndex() = default;
    ~ReplayIndex();
    ReplayIndex(const ReplayIndex&) = delete;
    ReplayIndex& operator=(const ReplayIndex&) = delete;

    // Forgets what it held and indexes `path` on its thread; false when the
    // file cannot be read (the replay then refuses it too).
    bool start(const std::string& path);
    // The same on the caller's thread; returns once the whole file is read.
    bool build(const std::string& path);
    // Stops a build under way and forgets everything.
    void clear();

    std::size_t epochs() const { return epochs_.load(std::memory_order_acquire); }
    bool finished() const { return finished_.load(std::memory_order_acquire); }
    const std::string& path() const { return path_; }
    // Of the file on disk, read so far and in all.
    std::uint64_t bytesRead() const { return bytesRead_.load(std::memory_order_relaxed); }
    std::uint64_t bytesTotal() const { return bytesTotal_.load(std::memory_order_relaxed); }

    // Of epoch 1..epochs(): its first byte in the text, and its time of day
    // in milliseconds (kNoTime when its sentence has none, as before a fix).
    std::uint64_t startOf(std::size_t epoch) const;
    std::uint32_t timeOf(std::size_t epoch) const;
    // The first epoch at which the recording's clock reaches `msOfDay`:
    // stamped with it, or the first after a gap that spans it. Crossing
    // midnight is no reaching. 0 when none does (so far).
    std::size_t firstEpochAt(std::uint32_t msOfDay) const;
    // What the index holds in memory.
    std::size_t memoryBytes() const;
    // A gzip file's restart places, made while it is indexed; a reader of
    // the same file seeks with them.
    std::shared_ptr<GzipCheckpoints> checkpoints() const { return checkpoints_; }

private:
    struct Entry {
        std::uint64_t start;
        std::uint32_t time;
    };
    // Forgets what it held and makes ready to index `path`.
    bool begin(const std::string& path);
    void run(const std::string& path, std::shared_ptr<GzipCheckpoints> checkpoints);
    void publish(std::vector<Entry>& batch);

    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::atomic<std::size_t> epochs_{0};
    std::atomic<std::uint64_t> bytesRead_{0};
    std::atomic<std::uint64_t> bytesTotal_{0};
    std::string path_;
    std::shared_ptr<GzipCheckpoints> checkpoints_;
    mutable std::mutex mutex_;
    std::deque<std::uint64_t> starts_;
    std::deque<std::uint32_t> times_;
};

// "hhmmss", "hhmmss.sss" (a sentence's time field) to milliseconds of the
// day; ReplayIndex::kNoTime when it is no time.
std::uint32_t fieldTimeOfDay(std::string_view field);
// A time as a user types it: "hh:mm:ss", "hh:mm:ss.s" or "hhmmss".
std::uint32_t typedTimeOfDay(std::string_view text);
// "hh:mm:ss", or "hh:mm:ss.ss" for a time within a second; "" for kNoTime.
std::string timeOfDayText(std::uint32_t msOfDay);

}  // namespace views

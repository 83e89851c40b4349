#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace views {

// Places in a gzip file's text where its decompression can start again: the
// decompressor's state there (its 32 KB window and bits), the file offset it
// reads on from. Shared by the index, whose reading makes them, and the
// reader, whose seeks use them, so that a jump back in a compressed file of
// several GB decompresses at most kSpacing bytes rather than all before it.
class GzipCheckpoints {
public:
    static constexpr std::uint64_t kSpacing = 16u << 20;

    explicit GzipCheckpoints(std::uint64_t spacing = kSpacing);
    ~GzipCheckpoints();
    GzipCheckpoints(const GzipCheckpoints&) = delete;
    GzipCheckpoints& operator=(const GzipCheckpoints&) = delete;

    struct Entry;
    // Keeps a copy of `stream` (a z_stream) at `text`/`file` when it lies a
    // spacing beyond the last one kept.
    void offer(std::uint64_t text, std::uint64_t file, const void* stream);
    // The last place at or before `text` and after `after`: its text and
    // file offsets; false when there is none.
    bool find(std::uint64_t text, std::uint64_t after, std::uint64_t& atText, std::uint64_t& atFile) const;
    // The state kept at `atText` (as find() gave it) copied into `stream`, an
    // ended or never started z_stream.
    bool copyInto(std::uint64_t atText, void* stream) const;
    std::size_t size() const;
    std::size_t memoryBytes() const;

private:
    std::uint64_t spacing_;
    mutable std::mutex mutex_;
    std::deque<std::unique_ptr<Entry>> entries_;
};

// A recording's bytes as the replay reads them: a plain file, or a gzip file
// (any name: its first two bytes tell) read through zlib as the text it
// holds. Offsets are of that text. Also what both the reader and the index
// decide from the file's head, so that they cut it the same way.
class ReplayFile {
public:
    enum class Opened { ok, cannotOpen, notAFile, noLineEnds };

    // NMEA lines are under 100 bytes; this much text without a CR or LF is
    // no recording (a disk image, a sparse file's hole, /dev/zero's copy).
    static constexpr std::size_t kLongestRun = 1 << 20;

    ReplayFile();
    ~ReplayFile();
    ReplayFile(const ReplayFile&) = delete;
    ReplayFile& operator=(const ReplayFile&) = delete;

    // Only a regular file is opened, and never one whose first kLongestRun
    // bytes of text hold no line end while it goes on past them. Never waits:
    // a FIFO or a terminal is refused without blocking in open() or read().
    Opened open(const std::string& path);
    void close();
    bool isOpen() const;
    // The errno of a failed open.
    int error() const { return error_; }

    // Up to `size` bytes of text from the current offset; 0 at the end (a read
    // error, or a gzip file that is damaged or cut short, ends it the same way).
    std::size_t read(char* into, std::size_t size);
    // To `offset` of the text, for the next read(). A gzip file decompresses
    // from the last checkpoint before it (or its start) up to it.
    bool seek(std::uint64_t offset);

    bool compressed() const;
    // Where a compressed file keeps and finds its restart places, until it
    // is closed.
    void useCheckpoints(std::shared_ptr<GzipCheckpoints> checkpoints);
    // Bytes of the file on disk, and how many of them the reads have taken:
    // a progress that holds for compressed files too.
    std::uint64_t diskSize() const { return diskSize_; }
    std::uint64_t diskOffset() const;

    // Decided from the head of the text: the sentence that ends an epoch
    // ("GGA", or "RMC" in a recording without GGA) and the length of a leading
    // UTF-8 byte-order mark (0 or 3), which belongs to no line.
    std::string_view epochSentence() const { return epochSentence_; }
    std::size_t byteOrderMark() const { return byteOrderMark_; }

private:
    bool readHead();
    std::size_t inflateSome(char* into, std::size_t size);
    bool restartInflate();

    struct Source;
    std::unique_ptr<Source> source_;
    int error_ = 0;
    std::uint64_t diskSize_ = 0;
    std::string_view epochSentence_ = "GGA";
    std::size_t byteOrderMark_ = 0;
    std::shared_ptr<GzipCheckpoints> checkpoints_;
};

}  // namespace views

#include "ReplayReader.h"

#include <algorithm>

namespace views {

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

}  // namespace

ReplayReader::ReplayReader() : buffer_(kReadChunk) {}
ReplayReader::~ReplayReader() = default;

ReplayReader::Opened ReplayReader::open(const std::string& path) {
    close();
    const Opened opened = file_.open(path);
    if (opened != Opened::ok) return opened;
    cutter_ = ReplayCutter(file_.epochSentence(), file_.byteOrderMark(), kBytesPerPass);
    seek(0, 0);
    return Opened::ok;
}

void ReplayReader::close() {
    file_.close();
    pos_ = end_ = 0;
    raw_.clear();
    held_ = false;
}

bool ReplayReader::isOpen() const {
    return file_.isOpen();
}

bool ReplayReader::seek(std::uint64_t offset, std::size_t epoch) {
    if (!file_.isOpen() || !file_.seek(offset)) return false;
    pos_ = end_ = 0;
    raw_.clear();
    rawStart_ = offset;
    held_ = false;
    epoch_ = epoch == 0 ? 0 : epoch - 1;
    cutter_.restartAt(offset);
    return true;
}

bool ReplayReader::next(char& c) {
    if (pos_ == end_) {
        end_ = file_.read(buffer_.data(), buffer_.size());
        pos_ = 0;
        // A read error ends the replay like the end of the file does.
        if (end_ == 0) return false;
    }
    c = buffer_[pos_++];
    return true;
}

void ReplayReader::echo(ReplaySink& sink, std::size_t bytes) {
    if (bytes > 0) sink.echoBlock(std::string_view(raw_).substr(0, bytes));
    raw_.erase(0, bytes);
    rawStart_ += bytes;
}

ReplayReader::Tick ReplayReader::end(ReplaySink& sink, Tick why) {
    echo(sink, raw_.size());
    close();
    return why;
}

ReplayReader::Tick ReplayReader::tick(ReplaySink& sink) {
    if (!file_.isOpen()) return Tick::EndOfFile;
    // Whether a line of this tick came before: an epoch line then belongs to
    // the next tick. A tick that begins at an epoch's line plays it.
    bool lineBefore = false;
    if (held_) {
        held_ = false;
        ++epoch_;
        sink.epochPassed();
        sink.parseLine(heldLine_);
        lineBefore = true;
    }
    std::size_t passBytes = 0;
    for (int pass = 0; pass < kPassesPerTick;) {
        char c = 0;
        if (!next(c)) return end(sink, Tick::EndOfFile);
        raw_ += c;
        const bool lineEnded = cutter_.push(c);
        if (cutter_.runLength() > kLongestRun) return end(sink, Tick::NoLineEnds);
        if (!lineEnded) {
            // Only 2000 bytes without a line end end a pass here: such text
            // is no sentence a receiver sends, shown rather than dropped.
            if (++passBytes == kBytesPerPass) ++pass, passBytes = 0;
            // The rest of the line that is in the buffer goes at once, up
            // to where the checks above would next act.
            const std::size_t room = std::min<std::size_t>(
                {end_ - pos_, kBytesPerPass - passBytes, kLongestRun - std::min(kLongestRun, cutter_.runLength())});
            const std::string_view ahead(buffer_.data() + pos_, room);
            const std::string_view plain = ahead.substr(0, cutter_.plainRun(ahead));
            if (plain.empty()) continue;
            cutter_.pushPlain(plain);
            raw_ += plain;
            pos_ += plain.size();
            if ((passBytes += plain.size()) == kBytesPerPass) ++pass, passBytes = 0;
            continue;
        }
        ++pass;
        passBytes = 0;
        if (cutter_.isEpochStart()) {
            if (lineBefore) {
                echo(sink, cutter_.lineStart() - rawStart_);
                heldLine_ = cutter_.line();
                held_ = true;
                return Tick::Running;
            }
            ++epoch_;
            sink.epochPassed();
        }
        if (cutter_.isSentence()) sink.parseLine(cutter_.line());
        lineBefore = true;
    }
    echo(sink, raw_.size());
    return Tick::Running;
}

}  // namespace views

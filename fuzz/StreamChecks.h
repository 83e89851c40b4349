#pragma once

// The checks behind the libFuzzer targets, kept apart from libFuzzer so the
// normal test suite can run the corpus and every input that once failed
// through exactly the same code. Each check returns an empty text when the
// input was handled soundly, else what went wrong.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Checksum.h"
#include "LineAssembler.h"
#include "LineCutter.h"
#include "ReceivePath.h"
#include "ReceiverDevice.h"
#include "ReceiverLink.h"
#include "ReplayReader.h"

namespace fuzzcheck {

// Cuts a byte stream into reads the way a serial line delivers them: sizes
// from 1 to 150 bytes, decided by a generator seeded from the bytes themselves
// so that one input always replays the same way. `idle` says whether the
// line then goes quiet long enough for the 200 ms flush.
struct Read {
    std::string_view bytes;
    bool idle;
};

inline std::vector<Read> cutIntoReads(std::string_view stream) {
    std::uint32_t state = 2166136261u;
    for (unsigned char c : stream) state = (state ^ c) * 16777619u;
    auto nextRandom = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    std::vector<Read> reads;
    std::size_t at = 0;
    while (at < stream.size()) {
        const std::size_t n = std::min<std::size_t>(1 + nextRandom() % 150, stream.size() - at);
        reads.push_back({stream.substr(at, n), nextRandom() % 8 == 0});
        at += n;
    }
    return reads;
}

// Records what the receive road hands out: the echo and every sentence that
// went to the parser.
class RecordingSink : public nmea::ReceiveSink {
public:
    void echo(std::string_view text) override {
        if (text.empty()) emptyEcho = true;
        echoed.append(text);
    }
    void parsed(std::string_view text, nmea::Changes) override { sentences.emplace_back(text); }

    std::string echoed;
    std::vector<std::string> sentences;
    bool emptyEcho = false;
};

inline bool isVersionReply(std::string_view s) {
    return s.starts_with("$PKTV600") || s.starts_with("$PKTVL600");
}

inline std::string checkSentences(const RecordingSink& sink, bool checksumRequired) {
    for (const std::string& s : sink.sentences) {
        if (!s.starts_with('$')) return "sentence without \"$\": " + s;
        if (s.size() > nmea::LineAssembler::kMaxPending) return "sentence longer than the pending limit";
        if (checksumRequired && !nmea::checksumValid(s) && !isVersionReply(s))
            return "sentence with a bad checksum reached the parser: " + s;
    }
    return {};
}

// The same stream fed in one piece, without flushes: sentences must not
// depend on how the bytes were cut or when the line went idle.
inline std::vector<std::string> sentencesInOnePiece(std::string_view stream, const nmea::ReceiveProfile& profile) {
    RecordingSink sink;
    nmea::ReceivePath path(sink, profile);
    path.feed(stream);
    return sink.sentences;
}

inline std::string checkLiveStream(std::string_view stream, const nmea::ReceiveProfile& profile,
                                   const std::string& expectedEcho) {
    RecordingSink sink;
    nmea::ReceivePath path(sink, profile);
    for (const Read& read : cutIntoReads(stream)) {
        path.feed(read.bytes);
        if (read.idle) path.flush();
    }
    path.flush();
    if (sink.emptyEcho) return "an empty echo piece was handed out";
    if (sink.echoed != expectedEcho) return "echoed text differs from the received text";
    if (std::string e = checkSentences(sink, profile.rules.checksumRequired); !e.empty()) return e;
    if (sink.sentences != sentencesInOnePiece(stream, profile)) return "sentences depend on how the stream was cut";
    return {};
}

// Lines of the stream handed straight to a parser, checksum or not, as a
// replay does: most fuzzed sentences would never pass a checksum test.
inline void parseEveryLine(std::string_view stream, const nmea::ReceiveProfile& profile) {
    RecordingSink sink;
    nmea::ReceivePath path(sink, profile);
    std::size_t start = 0;
    while (start < stream.size()) {
        std::size_t end = stream.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = stream.size();
        const std::string_view line = stream.substr(start, end - start);
        if (line.starts_with('$')) path.parse(line);
        start = end + 1;
    }
}

// Desktop: every received byte is echoed once and unchanged (LF becomes the
// "\n" the line end appends), only checksum-tested sentences are parsed.
inline std::string checkDesktopStream(std::string_view stream) {
    parseEveryLine(stream, nmea::kDesktopProfile);
    return checkLiveStream(stream, nmea::kDesktopProfile, std::string(stream));
}

// Handheld: CR ends a line and is echoed as CR LF, LF is dropped, every
// sentence goes to the parser untested.
inline std::string checkHandheldStream(std::string_view stream) {
    std::string expected;
    for (char c : stream) {
        if (c == '\r')
            expected += "\r\n";
        else if (c != '\n')
            expected += c;
    }
    parseEveryLine(stream, nmea::kHandheldProfile);
    return checkLiveStream(stream, nmea::kHandheldProfile, expected);
}

class ReplayRecorder : public views::ReplaySink, private nmea::ReceiveSink {
public:
    void epochPassed() override { ++epochs; }
    void parseLine(std::string_view line) override {
        if (!line.starts_with('$')) badLine = true;
        if (line.find('\r') != std::string_view::npos || line.find('\n') != std::string_view::npos) badLine = true;
        receive.parse(line);
    }
    void echoBlock(std::string_view block) override {
        if (block.empty()) emptyBlock = true;
        largestBlock = std::max(largestBlock, block.size());
        echoed.append(block);
    }

    void echo(std::string_view) override {}

    nmea::ReceivePath receive{*this, nmea::kDesktopProfile};
    std::string echoed;
    std::size_t epochs = 0;
    std::size_t largestBlock = 0;
    bool badLine = false;
    bool emptyBlock = false;
};

// Replay of the file at `path` (whose bytes are `content`) to its end. Every
// byte must be echoed exactly once and unchanged (the log of a replay is a
// copy of the file), each tick must make progress, and no block may outgrow
// one tick's reading. A gzip file echoes the text it holds instead: any
// amount, as a damaged stream ends where it breaks.
inline std::string checkReplayFile(const std::string& path, std::string_view content) {
    views::ReplayReader reader;
    if (reader.open(path) != views::ReplayReader::Opened::ok) return "replay file could not be opened";
    ReplayRecorder sink;
    // A tick reads at least one byte or ends the file; a gzip file's text
    // may be a thousand times its size.
    const std::size_t tickLimit = (content.size() + 2) * 1024;
    std::size_t ticks = 0;
    while (reader.tick(sink) == views::ReplayReader::Tick::Running) {
        if (++ticks > tickLimit) return "replay does not come to an end";
    }
    if (reader.isOpen()) return "reader still open after the end of the file";
    if (sink.badLine) return "a line without \"$\" or with a line end reached the parser";
    if (sink.emptyBlock) return "an empty block was echoed";
    constexpr std::size_t kTickBytes = views::ReplayReader::kPassesPerTick * (views::ReplayReader::kBytesPerPass + 2);
    if (sink.largestBlock > 2 * kTickBytes + 2) return "one tick echoed more than it can read";
    const bool gzip = content.size() >= 2 && content[0] == '\x1f' && content[1] == '\x8b';
    if (!gzip && sink.echoed != content) return "replayed text differs from the file";
    return {};
}

// The lines the viewer's reader hands on when the stream arrives in `reads`.
inline std::vector<std::string> viewerLines(const std::vector<std::string_view>& reads) {
    viewer::LineCutter cutter;
    std::vector<std::string> lines;
    for (std::string_view bytes : reads) {
        cutter.feed(bytes, [&lines](std::string_view line) {
            lines.emplace_back(line);
            return true;
        });
    }
    return lines;
}

// A handed-on line starts with "$", holds no line end but its last byte, and
// stops at its line end or at the length limit.
inline std::string checkViewerLine(std::string_view line) {
    if (!line.starts_with('$')) return "line without \"$\" handed on";
    if (line.size() > viewer::LineCutter::kMaxLine) return "line longer than the limit handed on";
    const std::size_t end = line.find_first_of("\r\n");
    if (end != std::string_view::npos && end + 1 != line.size()) return "line end inside a handed-on line";
    if (end == std::string_view::npos && line.size() != viewer::LineCutter::kMaxLine)
        return "line handed on before its end or the limit";
    return {};
}

inline std::string checkViewerStream(std::string_view stream) {
    viewer::ReceiverLink link([](std::string_view) { return std::string("/nonexistent"); });
    viewer::ReceiverDevice device;
    std::size_t echoed = 0;
    std::size_t updates = 0;
    link.setEchoSink([&](std::string_view) { ++echoed; });
    link.setStatusUpdate([&](const viewer::FixRecord& record) {
        ++updates;
        device.updateStatus(record);
    });
    std::vector<std::string_view> reads;
    for (const Read& read : cutIntoReads(stream)) reads.push_back(read.bytes);
    const std::vector<std::string> lines = viewerLines(reads);
    if (lines != viewerLines({stream})) return "viewer lines depend on how the stream was cut";
    for (const std::string& line : lines) {
        if (std::string e = checkViewerLine(line); !e.empty()) return e;
        link.handleLine(line);
    }
    if (echoed > lines.size()) return "more lines echoed than received";
    if (updates > echoed) return "more fix updates than accepted sentences";
    return {};
}

}  // namespace fuzzcheck

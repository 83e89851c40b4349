// The track and statistics files the analysis window exports, from a
// history fed with the shipped sample: the GPX parses with gpxpy and holds
// every fix the decoder prints, the KML is well-formed with the same points.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "Decoder.h"
#include "History.h"
#include "Processes.h"
#include "ReceivePath.h"
#include "StatisticsExport.h"
#include "TrackWriter.h"

namespace {

const std::string kSample = std::string(VANTEL_SOURCE_DIR) + "/samples/cold-start.txt";
const std::string kCheckTrack = std::string(VANTEL_SOURCE_DIR) + "/tests/analysis/check_track.py";
constexpr int kTimeoutMs = 20000;

class Feed : public nmea::ReceiveSink {
public:
    void echo(std::string_view) override {}
    void parsed(std::string_view, nmea::Changes) override { history.sentence(path); }
    analysis::History history;
    nmea::ReceivePath path{*this};
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(TrackFiles, GpxAndKmlOfTheHistoryHoldEveryFix) {
    const std::string log = readFile(kSample);
    ASSERT_FALSE(log.empty());
    Feed feed;
    feed.path.feed(log);
    // The history keeps an epoch once the next begins: a line of the next
    // second closes the sample's last one.
    feed.path.feed("$GPGGA,235959.00,,,,,0,00,,,M,,M,,*49\r\n");
    decode::Decoder decoder(decode::Format::json);
    decoder.feed(log);
    decoder.finish();

    char name[] = "/tmp/vantel-track-XXXXXX";
    ASSERT_TRUE(::mkdtemp(name));
    const std::string dir = name;
    std::string gpx, kml;
    const std::vector<analysis::TrackPoint> track = feed.history.track();
    analysis::writeGpx(track, gpx);
    analysis::writeKml(track, kml);
    std::ofstream(dir + "/t.gpx") << gpx;
    std::ofstream(dir + "/t.kml") << kml;
    std::ofstream(dir + "/e.jsonl") << decoder.output();
    const ProgramResult check =
        runProgram("/usr/bin/python3", {kCheckTrack, dir + "/e.jsonl", dir + "/t.gpx", dir + "/t.kml"}, kTimeoutMs);
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_EQ(check.out, "86 fixes checked\n");
}

TEST(TrackFiles, StatisticsCsvAndJsonCarryTheSameFigures) {
    Feed feed;
    feed.path.feed(readFile(kSample));
    const analysis::AccuracyMap map = feed.history.accuracyMap(std::nullopt);
    const std::string csv = analysis::statisticsCsv(map, feed.history.satellites());
    const std::string json = analysis::statisticsJson(map, feed.history.satellites());
    EXPECT_EQ(csv.rfind("statistic,value\nreference,mean\n", 0), 0u) << csv;
    EXPECT_NE(csv.find("\nfixes,85\n"), std::string::npos) << csv;
    EXPECT_NE(json.find("\"fixes\":85,"), std::string::npos) << json;
    EXPECT_NE(csv.find("\nid,system,min_cn0,mean_cn0,max_cn0,tracked_s,used_s\nG"), std::string::npos) << csv;
    EXPECT_NE(json.find("{\"id\":\"G"), std::string::npos) << json;
    // The last epoch is still open: 85 of the sample's 86 fixes are held.
    EXPECT_EQ(json.back(), '\n');
    EXPECT_EQ(std::count(json.begin(), json.end(), '{'), std::count(json.begin(), json.end(), '}'));
}

}  // namespace

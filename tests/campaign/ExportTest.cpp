#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "Export.h"

using campaign::Outcome;

namespace {

std::vector<campaign::RunRecord> threeRuns() {
    campaign::StartMode cold;
    std::vector<campaign::RunRecord> runs(3);
    runs[0] = {1, cold, Outcome::fixed, 2165, 1164, campaign::FixKind::fix3d, 9, 50};
    runs[1] = {2, cold, Outcome::timedOut};
    runs[2] = {3, cold, Outcome::deviceLost};
    return runs;
}

// RFC 4180 reading, the way a spreadsheet would.
std::vector<std::vector<std::string>> parseCsv(const std::string& text) {
    std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                rows.back().back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                rows.back().back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().emplace_back();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            rows.emplace_back(1);
            ++i;
        } else {
            rows.back().back() += c;
        }
    }
    if (rows.back() == std::vector<std::string>(1)) rows.pop_back();
    return rows;
}

QJsonObject parseJson(const std::string& text) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << text;
    return doc.object();
}

}  // namespace

TEST(Export, CsvHoldsEveryRun) {
    const auto rows = parseCsv(campaign::toCsv(threeRuns()));
    using Row = std::vector<std::string>;
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0],
              (Row{"run", "mode", "outcome", "ttff_s", "ttff_from_version_s", "fix", "satellites_used", "best_snr"}));
    EXPECT_EQ(rows[1], (Row{"1", "cold", "fix", "2.165", "1.164", "3D", "9", "50"}));
    EXPECT_EQ(rows[2], (Row{"2", "cold", "time-out", "", "", "", "", ""}));
    EXPECT_EQ(rows[3], (Row{"3", "cold", "device lost", "", "", "", "", ""}));
}

TEST(Export, JsonHoldsSettingsRunsAndStatistics) {
    campaign::CampaignSettings settings;
    settings.mode = {campaign::StartMode::Kind::flags, 6};
    settings.runs = 3;
    settings.criterion = campaign::Criterion::fix3d;
    settings.hold = 2;
    const QJsonObject o = parseJson(campaign::toJson(settings, threeRuns()));
    EXPECT_EQ(o["mode"].toString(), "flags:6");
    EXPECT_EQ(o["runs_planned"].toInt(), 3);
    EXPECT_EQ(o["timeout_s"].toInt(), 120);
    EXPECT_EQ(o["criterion"].toString(), "3d");
    EXPECT_EQ(o["hold"].toInt(), 2);
    const QJsonArray runs = o["runs"].toArray();
    ASSERT_EQ(runs.size(), 3);
    const QJsonObject first = runs[0].toObject();
    EXPECT_EQ(first["run"].toInt(), 1);
    EXPECT_EQ(first["outcome"].toString(), "fix");
    EXPECT_DOUBLE_EQ(first["ttff_s"].toDouble(), 2.165);
    EXPECT_DOUBLE_EQ(first["ttff_from_version_s"].toDouble(), 1.164);
    EXPECT_EQ(first["fix"].toString(), "3D");
    EXPECT_EQ(first["satellites_used"].toInt(), 9);
    EXPECT_EQ(first["best_snr"].toInt(), 50);
    const QJsonObject second = runs[1].toObject();
    EXPECT_EQ(second["outcome"].toString(), "time-out");
    EXPECT_TRUE(second["ttff_s"].isNull());
    EXPECT_TRUE(second["fix"].isNull());
    EXPECT_TRUE(second["best_snr"].isNull());
    EXPECT_EQ(runs[2].toObject()["outcome"].toString(), "device lost");

    const QJsonObject stats = o["statistics"].toObject();
    EXPECT_EQ(stats["runs"].toInt(), 3);
    EXPECT_EQ(stats["fixes"].toInt(), 1);
    EXPECT_EQ(stats["timeouts"].toInt(), 1);
    EXPECT_EQ(stats["device_lost"].toInt(), 1);
    EXPECT_DOUBLE_EQ(stats["from_command"].toObject()["p95_s"].toDouble(), 2.165);
    EXPECT_DOUBLE_EQ(stats["from_command"].toObject()["stddev_s"].toDouble(), 0.0);
}

TEST(Export, EmptyCampaignIsValidJsonWithNullStatistics) {
    const QJsonObject o = parseJson(campaign::toJson({}, {}));
    EXPECT_TRUE(o["runs"].toArray().isEmpty());
    EXPECT_TRUE(o["statistics"].toObject()["from_command"].toObject()["min_s"].isNull());
}

TEST(Export, Escaping) {
    EXPECT_EQ(campaign::csvField("cold"), "cold");
    EXPECT_EQ(campaign::csvField("a,b"), "\"a,b\"");
    EXPECT_EQ(campaign::csvField("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(parseCsv(campaign::csvField("two\r\nlines") + "\r\n"),
              std::vector<std::vector<std::string>>{{"two\r\nlines"}});

    const std::string nasty = "quote\" back\\slash\nnew\ttab\x01 \xc3\xa9";
    const QJsonObject o = parseJson("{\"s\": " + campaign::jsonString(nasty) + "}");
    EXPECT_EQ(o["s"].toString().toStdString(), nasty);
}

TEST(Export, SecondsAreExactAndLocaleFree) {
    const std::pair<std::int64_t, const char*> rows[] = {
        {0, "0.000"}, {5, "0.005"}, {2165, "2.165"}, {120000, "120.000"}, {-5, "-0.005"}};
    for (const auto& [ms, text] : rows) EXPECT_EQ(campaign::formatSeconds(ms), text);
    EXPECT_EQ(campaign::formatSeconds(1499.5), "1.500");
    EXPECT_EQ(campaign::formatSeconds(3027.650354), "3.028");
}

TEST(Export, UnwritablePathIsReported) {
    std::string error;
    EXPECT_FALSE(campaign::writeTextFile("/nonexistent-dir/ttff.csv", "x", error));
    EXPECT_EQ(error, "/nonexistent-dir/ttff.csv: No such file or directory");
}

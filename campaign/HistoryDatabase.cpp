#include "HistoryDatabase.h"

#include <unistd.h>

#include <array>
#include <ctime>

#include "StartMode.h"

namespace campaign {
namespace {

// {id} is each dialect's self-numbering key.
constexpr std::string_view kSqliteId = "INTEGER PRIMARY KEY";
constexpr std::string_view kPostgresId = "BIGSERIAL PRIMARY KEY";

// What each schema version adds to the one before, in order.
const std::vector<std::vector<std::string_view>>& migrations() {
    static const std::vector<std::vector<std::string_view>> steps = {
        {
            "CREATE TABLE campaign (id {id}, started_at TEXT NOT NULL, host TEXT NOT NULL, options TEXT NOT NULL)",
            "CREATE TABLE receiver (id {id}, campaign_id BIGINT NOT NULL REFERENCES campaign(id), "
            "label TEXT NOT NULL, port TEXT NOT NULL, firmware TEXT)",
            "CREATE TABLE run (id {id}, receiver_id BIGINT NOT NULL REFERENCES receiver(id), "
            "number INTEGER NOT NULL, mode TEXT NOT NULL, outcome TEXT NOT NULL, ttff_ms BIGINT, "
            "ttff_from_version_ms BIGINT, fix TEXT, satellites_used INTEGER)",
        },
        {
            "ALTER TABLE run ADD COLUMN best_snr INTEGER",
            "CREATE INDEX run_receiver ON run(receiver_id)",
            "CREATE INDEX receiver_campaign ON receiver(campaign_id)",
            "CREATE INDEX campaign_started ON campaign(started_at)",
        },
    };
    return steps;
}

// Two programs opening a new database at once must not both create it:
// PostgreSQL serialises them on this advisory lock, SQLite on its write lock.
constexpr std::int64_t kMigrationLock = 0x76616e74656cLL;

std::string withDialect(std::string_view sql, SqlDialect dialect) {
    std::string out(sql);
    const size_t at = out.find("{id}");
    if (at != std::string::npos) out.replace(at, 4, dialect == SqlDialect::sqlite ? kSqliteId : kPostgresId);
    return out;
}

SqlValue optionalTime(std::int64_t ms) {
    return ms == kNoTime ? SqlValue{} : SqlValue{ms};
}

Outcome outcomeFrom(const std::string& label) {
    for (Outcome o : {Outcome::fixed, Outcome::timedOut, Outcome::deviceLost})
        if (label == outcomeLabel(o)) return o;
    return Outcome::timedOut;
}

}  // namespace

std::unique_ptr<HistoryDatabase> HistoryDatabase::open(const std::string& url, std::string& error, int targetVersion) {
    std::unique_ptr<SqlStore> store = openSqlStore(url, error);
    if (!store) return nullptr;
    std::unique_ptr<HistoryDatabase> db(new HistoryDatabase(std::move(store)));
    if (!db->migrate(targetVersion)) {
        error = db->error();
        return nullptr;
    }
    return db;
}

bool HistoryDatabase::fail() {
    error_ = store_->error();
    return false;
}

bool HistoryDatabase::begin() {
    // IMMEDIATE takes SQLite's write lock at once, so two writers queue on
    // the busy time-out instead of one failing when it upgrades a read.
    return store_->execute(store_->dialect() == SqlDialect::sqlite ? "BEGIN IMMEDIATE" : "BEGIN") || fail();
}

bool HistoryDatabase::commit() {
    if (store_->execute("COMMIT")) return true;
    fail();
    rollback();
    return false;
}

void HistoryDatabase::rollback() {
    store_->execute("ROLLBACK");
}

bool HistoryDatabase::migrate(int targetVersion) {
    if (!begin()) return false;
    const auto abandon = [this] {
        fail();
        rollback();
        return false;
    };
    if (store_->dialect() == SqlDialect::postgresql &&
        !store_->execute("SELECT pg_advisory_xact_lock(?)", {kMigrationLock}, [](const SqlRow&) {}))
        return abandon();
    if (!store_->execute("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)")) return abandon();
    bool found = false;
    if (!store_->execute("SELECT version FROM schema_version", {}, [&](const SqlRow& row) {
            version_ = static_cast<int>(intOf(row[0]));
            found = true;
        }))
        return abandon();
    if (!found && !store_->execute("INSERT INTO schema_version (version) VALUES (0)")) return abandon();
    if (version_ > kHistorySchemaVersion) {
        error_ = "written by a newer vantel-ttff (schema version " + std::to_string(version_) + ", this one knows " +
                 std::to_string(kHistorySchemaVersion) + ")";
        rollback();
        return false;
    }
    for (; version_ < targetVersion; ++version_)
        for (std::string_view sql : migrations()[static_cast<size_t>(version_)])
            if (!store_->execute(withDialect(sql, store_->dialect()))) return abandon();
    if (!store_->execute("UPDATE schema_version SET version = ?", {std::int64_t{version_}})) return abandon();
    return commit();
}

bool HistoryDatabase::insert(std::string_view sql, const std::vector<SqlValue>& params, std::int64_t& id) {
    id = 0;
    const bool ok =
        store_->execute(std::string(sql) + " RETURNING id", params, [&id](const SqlRow& row) { id = intOf(row[0]); });
    return ok || fail();
}

bool HistoryDatabase::addCampaign(const CampaignEntry& c, std::int64_t& id) {
    return insert("INSERT INTO campaign (started_at, host, options) VALUES (?, ?, ?)", {c.startedAt, c.host, c.options},
                  id);
}

bool HistoryDatabase::addReceiver(std::int64_t campaignId, const ReceiverEntry& r, std::int64_t& id) {
    const SqlValue firmware = r.firmware.empty() ? SqlValue{} : SqlValue{r.firmware};
    return insert("INSERT INTO receiver (campaign_id, label, port, firmware) VALUES (?, ?, ?, ?)",
                  {campaignId, r.label, r.port, firmware}, id);
}

bool HistoryDatabase::setFirmware(std::int64_t receiverId, const std::string& firmware) {
    return store_->execute("UPDATE receiver SET firmware = ? WHERE id = ?", {firmware, receiverId}) || fail();
}

bool HistoryDatabase::addRun(std::int64_t receiverId, const RunRecord& run) {
    const bool fixed = run.outcome == Outcome::fixed;
    const std::string fix = fixKindLabel(run.fix);
    std::vector<SqlValue> values = {receiverId,
                                    std::int64_t{run.number},
                                    modeLabel(run.mode),
                                    std::string(outcomeLabel(run.outcome)),
                                    optionalTime(run.fromCommandMs),
                                    optionalTime(run.fromVersionMs),
                                    fix.empty() ? SqlValue{} : SqlValue{fix},
                                    fixed ? SqlValue{std::int64_t{run.satellitesUsed}} : SqlValue{}};
    std::string sql =
        "INSERT INTO run (receiver_id, number, mode, outcome, ttff_ms, ttff_from_version_ms, fix, satellites_used";
    if (version_ >= 2) {
        // Built in place: GCC 12 takes a moved empty variant for an
        // uninitialised string.
        if (fixed) {
            values.emplace_back(std::in_place_type<std::int64_t>, run.bestSnr);
        } else {
            values.emplace_back(std::in_place_type<std::monostate>);
        }
        sql += ", best_snr) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
    } else {
        sql += ") VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
    }
    return store_->execute(sql, values) || fail();
}

bool HistoryDatabase::saveCampaign(const CampaignEntry& campaign, const ReceiverEntry& receiver,
                                   const std::vector<RunRecord>& runs) {
    if (!begin()) return false;
    std::int64_t campaignId = 0, receiverId = 0;
    bool ok = addCampaign(campaign, campaignId) && addReceiver(campaignId, receiver, receiverId);
    for (size_t i = 0; ok && i < runs.size(); ++i) ok = addRun(receiverId, runs[i]);
    if (!ok) {
        rollback();
        return false;
    }
    return commit();
}

bool HistoryDatabase::readRuns(const HistoryFilter& filter, const std::function<void(const HistoryRun&)>& reader) {
    std::string sql =
        "SELECT c.started_at, c.host, r.label, r.port, r.firmware, u.mode, u.outcome, u.ttff_ms, "
        "u.ttff_from_version_ms, " +
        std::string(version_ >= 2 ? "u.best_snr" : "NULL") +
        " FROM run u JOIN receiver r ON u.receiver_id = r.id JOIN campaign c ON r.campaign_id = c.id"
        " WHERE c.started_at >= ? AND (? = '' OR r.label = ?) ORDER BY c.started_at, c.id, r.id, u.number";
    HistoryRun run;
    const auto read = [&](const SqlRow& row) {
        run.startedAt = textOf(row[0]);
        run.host = textOf(row[1]);
        run.label = textOf(row[2]);
        run.port = textOf(row[3]);
        run.firmware = textOf(row[4]);
        run.mode = textOf(row[5]);
        run.outcome = outcomeFrom(textOf(row[6]));
        run.fromCommandMs = intOf(row[7], kNoTime);
        run.fromVersionMs = intOf(row[8], kNoTime);
        run.bestSnr = static_cast<int>(intOf(row[9]));
        reader(run);
    };
    return store_->execute(sql, {filter.since, filter.label, filter.label}, read) || fail();
}

std::string optionsText(const CampaignSettings& s) {
    return "mode=" + modeLabel(s.mode) + " runs=" + std::to_string(s.runs) +
           " timeout=" + std::to_string(s.timeoutSeconds) + " pause=" + std::to_string(s.pauseSeconds) +
           " criterion=" + criterionLabel(s.criterion) + " hold=" + std::to_string(s.hold);
}

std::string hostName() {
    std::array<char, 256> name{};
    if (gethostname(name.data(), name.size() - 1) != 0 || name[0] == '\0') return "localhost";
    return name.data();
}

std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace campaign

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RunRecord.h"
#include "SqlStore.h"

namespace campaign {

// The history database's schema versions; a database is migrated forward
// to the newest when it is opened.
//   1: campaign, receiver, run
//   2: run.best_snr; indexes for the report's look-ups
inline constexpr int kHistorySchemaVersion = 2;

struct CampaignEntry {
    std::string startedAt;  // UTC, "2026-05-01T21:30:00Z"
    std::string host;
    std::string options;  // "mode=cold runs=20 timeout=120 pause=5 criterion=2d hold=1"
};

struct ReceiverEntry {
    std::string label;
    std::string port;
    std::string firmware;  // the version reply's text; empty when none came
};

// One run as the report reads it back.
struct HistoryRun {
    std::string startedAt;  // of its campaign
    std::string host;
    std::string label;
    std::string port;
    std::string firmware;
    std::string mode;
    Outcome outcome = Outcome::timedOut;
    std::int64_t fromCommandMs = kNoTime;
    std::int64_t fromVersionMs = kNoTime;
    int bestSnr = 0;  // 0 in runs written before the schema kept it
};

struct HistoryFilter {
    std::string since;  // campaigns started at or after this text ("2026-05-01"); empty: all
    std::string label;  // one receiver's runs only; empty: all
};

class HistoryDatabase {
public:
    // Opens (creates) the database and migrates it to `targetVersion`.
    // Null with a one-line reason when it cannot be opened, or when it was
    // written by a newer program.
    static std::unique_ptr<HistoryDatabase> open(const std::string& url, std::string& error,
                                                 int targetVersion = kHistorySchemaVersion);

    int schemaVersion() const { return version_; }

    bool addCampaign(const CampaignEntry& campaign, std::int64_t& id);
    bool addReceiver(std::int64_t campaignId, const ReceiverEntry& receiver, std::int64_t& id);
    bool setFirmware(std::int64_t receiverId, const std::string& firmware);
    bool addRun(std::int64_t receiverId, const RunRecord& run);
    // A finished campaign of one receiver in one transaction.
    bool saveCampaign(const CampaignEntry& campaign, const ReceiverEntry& receiver, const std::vector<RunRecord>& runs);

    bool readRuns(const HistoryFilter& filter, const std::function<void(const HistoryRun&)>& reader);

    const std::string& error() const { return error_; }
    SqlStore& store() { return *store_; }

private:
    explicit HistoryDatabase(std::unique_ptr<SqlStore> store) : store_(std::move(store)) {}
    bool migrate(int targetVersion);
    bool begin();
    bool commit();
    void rollback();
    bool insert(std::string_view sql, const std::vector<SqlValue>& params, std::int64_t& id);
    bool fail();

    std::unique_ptr<SqlStore> store_;
    int version_ = 0;
    std::string error_;
};

// "mode=cold runs=20 …" for a campaign's options column.
std::string optionsText(const CampaignSettings& settings);
// This machine's name (gethostname), or "localhost".
std::string hostName();
// The current UTC time as "2026-05-01T21:30:00Z".
std::string utcNow();

}  // namespace campaign

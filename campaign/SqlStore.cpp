#include "SqlStore.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <charconv>
#include <chrono>
#include <thread>

namespace campaign {
namespace {

// Another process writing the same file holds the lock this long at most
// (one campaign's rows); a writer waits rather than fails.
constexpr int kBusyTimeoutMs = 30000;
constexpr int kWalRetryMs = 10;
constexpr std::string_view kPostgresSchemes[] = {"postgresql://", "postgres://"};

// libpq's messages run over several lines with tab indents.
std::string oneLine(std::string_view text) {
    std::string out;
    for (char c : text) {
        const bool blank = c == '\n' || c == '\t' || c == ' ';
        if (!blank)
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

class SqliteStore final : public SqlStore {
public:
    ~SqliteStore() override { sqlite3_close_v2(db_); }

    bool open(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            return fail();
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        // WAL lets a report read while a rack writes; with it, NORMAL syncs
        // at checkpoints rather than at every run's commit, which would hold
        // up the rack's loop (a power cut may lose the last runs, never the
        // file). Foreign keys keep runs from pointing at receivers that are
        // not there.
        return walMode() && execute("PRAGMA synchronous=NORMAL", {}, nullptr) &&
               execute("PRAGMA foreign_keys=ON", {}, nullptr);
    }

    SqlDialect dialect() const override { return SqlDialect::sqlite; }
    const std::string& error() const override { return error_; }

    bool execute(std::string_view sql, const std::vector<SqlValue>& params, const RowReader& reader) override {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK)
            return fail();
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
        for (size_t i = 0; i < params.size(); ++i)
            if (!bind(raw, static_cast<int>(i + 1), params[i])) return fail();
        SqlRow row;
        for (;;) {
            const int rc = sqlite3_step(raw);
            if (rc == SQLITE_DONE) return true;
            if (rc != SQLITE_ROW) return fail();
            if (!reader) continue;
            row.assign(static_cast<size_t>(sqlite3_column_count(raw)), SqlValue{});
            for (int c = 0; c < static_cast<int>(row.size()); ++c) row[static_cast<size_t>(c)] = column(raw, c);
            reader(row);
        }
    }

private:
    // Switching a new file to WAL needs it to itself for a moment, and
    // SQLite answers "busy" at once there instead of waiting: two programs
    // creating one history together take turns here.
    bool walMode() {
        for (int waited = 0;; waited += kWalRetryMs) {
            if (execute("PRAGMA journal_mode=WAL", {}, nullptr)) return true;
            if (sqlite3_errcode(db_) != SQLITE_BUSY || waited >= kBusyTimeoutMs) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(kWalRetryMs));
        }
    }

    static bool bind(sqlite3_stmt* s, int index, const SqlValue& v) {
        if (const auto* i = std::get_if<std::int64_t>(&v)) return sqlite3_bind_int64(s, index, *i) == SQLITE_OK;
        if (const auto* t = std::get_if<std::string>(&v))
            return sqlite3_bind_text(s, index, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT) == SQLITE_OK;
        return sqlite3_bind_null(s, index) == SQLITE_OK;
    }
    static SqlValue column(sqlite3_stmt* s, int c) {
        switch (sqlite3_column_type(s, c)) {
            case SQLITE_NULL:
                return {};
            case SQLITE_INTEGER:
                return static_cast<std::int64_t>(sqlite3_column_int64(s, c));
            default: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, c)));
            }
        }
    }
    bool fail() {
        error_ = db_ ? sqlite3_errmsg(db_) : "out of memory";
        return false;
    }

    sqlite3* db_ = nullptr;
    std::string error_;
};

// libpq numbers its parameters: the `?` of our statements become $1, $2, …
// (none of them holds a quoted `?`).
std::string numberedPlaceholders(std::string_view sql) {
    std::string out;
    int n = 0;
    for (char c : sql) {
        if (c == '?')
            out += "$" + std::to_string(++n);
        else
            out += c;
    }
    return out;
}

class PostgresStore final : public SqlStore {
public:
    ~PostgresStore() override { PQfinish(conn_); }

    bool open(const std::string& url) {
        conn_ = PQconnectdb(url.c_str());
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) return fail();
        // Notices (a table that already exists, say) are not ours to print.
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);
        return true;
    }

    SqlDialect dialect() const override { return SqlDialect::postgresql; }
    const std::string& error() const override { return error_; }

    bool execute(std::string_view sql, const std::vector<SqlValue>& params, const RowReader& reader) override {
        std::vector<std::string> texts(params.size());
        std::vector<const char*> values(params.size(), nullptr);
        for (size_t i = 0; i < params.size(); ++i) {
            if (isNull(params[i])) continue;
            texts[i] = textOf(params[i]);
            values[i] = texts[i].c_str();
        }
        std::unique_ptr<PGresult, void (*)(PGresult*)> result(
            PQexecParams(conn_, numberedPlaceholders(sql).c_str(), static_cast<int>(params.size()), nullptr,
                         values.data(), nullptr, nullptr, 0),
            PQclear);
        const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) return fail();
        if (!reader) return true;
        SqlRow row(static_cast<size_t>(PQnfields(result.get())));
        for (int r = 0; r < PQntuples(result.get()); ++r) {
            for (int c = 0; c < static_cast<int>(row.size()); ++c) {
                if (PQgetisnull(result.get(), r, c))
                    row[static_cast<size_t>(c)] = SqlValue{};
                else
                    row[static_cast<size_t>(c)] = std::string(PQgetvalue(result.get(), r, c),
                                                              static_cast<size_t>(PQgetlength(result.get(), r, c)));
            }
            reader(row);
        }
        return true;
    }

private:
    bool fail() {
        error_ = conn_ ? oneLine(PQerrorMessage(conn_)) : "out of memory";
        return false;
    }

    PGconn* conn_ = nullptr;
    std::string error_;
};

}  // namespace

bool isNull(const SqlValue& v) {
    return std::holds_alternative<std::monostate>(v);
}

std::int64_t intOf(const SqlValue& v, std::int64_t none) {
    if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
    if (const auto* t = std::get_if<std::string>(&v)) {
        std::int64_t value = none;
        std::from_chars(t->data(), t->data() + t->size(), value);
        return value;
    }
    return none;
}

std::string textOf(const SqlValue& v) {
    if (const auto* t = std::get_if<std::string>(&v)) return *t;
    if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    return {};
}

bool isPostgresUrl(std::string_view url) {
    for (std::string_view scheme : kPostgresSchemes)
        if (url.starts_with(scheme)) return true;
    return false;
}

std::unique_ptr<SqlStore> openSqlStore(const std::string& url, std::string& error) {
    if (isPostgresUrl(url)) {
        auto store = std::make_unique<PostgresStore>();
        if (store->open(url)) return store;
        error = store->error();
        return nullptr;
    }
    auto store = std::make_unique<SqliteStore>();
    if (store->open(url)) return store;
    error = store->error();
    return nullptr;
}

// postgresql://user:secret@host/db -> postgresql://user:***@host/db; a
// password given as a query parameter is hidden the same way.
std::string displayName(const std::string& url) {
    if (!isPostgresUrl(url)) return url;
    std::string out = url;
    const size_t authority = out.find("://") + 3;
    const size_t at = out.find('@', authority);
    const size_t slash = out.find('/', authority);
    if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
        const size_t colon = out.find(':', authority);
        if (colon != std::string::npos && colon < at) out.replace(colon + 1, at - colon - 1, "***");
    }
    for (size_t key = out.find("password="); key != std::string::npos; key = out.find("password=", key + 1)) {
        const size_t start = key + 9;
        const size_t end = out.find('&', start);
        out.replace(start, (end == std::string::npos ? out.size() : end) - start, "***");
    }
    return out;
}

}  // namespace campaign

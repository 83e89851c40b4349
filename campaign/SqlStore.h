#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace campaign {

// A value bound to, or read from, a statement. Rows read from PostgreSQL
// come back as text; the readers below convert either form.
using SqlValue = std::variant<std::monostate, std::int64_t, std::string>;
using SqlRow = std::vector<SqlValue>;
using RowReader = std::function<void(const SqlRow&)>;

bool isNull(const SqlValue& v);
std::int64_t intOf(const SqlValue& v, std::int64_t none = 0);
std::string textOf(const SqlValue& v);

enum class SqlDialect { sqlite, postgresql };

// One connection to a history database. Statements are written with `?`
// placeholders and every value goes in as a bound parameter: no text from a
// receiver, a file or the command line ever becomes part of the SQL.
class SqlStore {
public:
    virtual ~SqlStore() = default;
    virtual SqlDialect dialect() const = 0;
    // Runs one statement; `reader` (optional) sees each result row.
    virtual bool execute(std::string_view sql, const std::vector<SqlValue>& params = {},
                         const RowReader& reader = nullptr) = 0;
    // The last failure, one line.
    virtual const std::string& error() const = 0;
};

// "postgresql://…" or "postgres://…" (libpq's URI form: password from the
// URI, PGPASSWORD or ~/.pgpass), anything else an SQLite file.
bool isPostgresUrl(std::string_view url);
std::unique_ptr<SqlStore> openSqlStore(const std::string& url, std::string& error);

// The database named for messages: a URI's password is replaced by "***".
std::string displayName(const std::string& url);

}  // namespace campaign

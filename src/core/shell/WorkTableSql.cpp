// PAGHE as SQL sees it: a read-only virtual table over the session's WorkRows.
// Only the import writes the rows; SQL (the window's console, the generic layout)
// reads them. Scans go in key order (identifier, badge, Dataris, Datarisultato,
// Codice), as the clustered table of older versions gave them, so an ORDER BY on
// a leading part of the key costs no sort; an equality on the identifier, and on
// the badge with it, goes straight to the person's rows.

#include "shell/WorkSchema.h"
#include "shell/WorkTable.h"

#include <sqlite3.h>

#include <array>
#include <limits>
#include <string>

namespace quilvarte::shell {
namespace {

constexpr const char* kModule = "quilvarte_lavoro";

using RowId = WorkRows::RowId;

struct Table : sqlite3_vtab {
    const WorkRows* rows;
};

struct Cursor : sqlite3_vtab_cursor {
    std::shared_ptr<const std::vector<RowId>> rows;
    std::size_t at = 0;

    const WorkRows& work() const { return *static_cast<const Table*>(pVtab)->rows; }
    // A row deleted since the scan began is passed over.
    void skipGone() {
        while (at < rows->size() && !work().live((*rows)[at]))
            ++at;
    }
};

int fail(sqlite3_vtab* vtab, int code, const std::string& message) {
    sqlite3_free(vtab->zErrMsg);
    vtab->zErrMsg = sqlite3_mprintf("%s", message.c_str());
    return code;
}

int connect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char** error) {
    std::string sql = "CREATE TABLE x (";
    const auto def = pagheTable();
    for (std::size_t i = 0; i < def.fields.size(); ++i)
        sql += (i ? ", " : "") + db::fieldSql(def.fields[i]);
    sql += ")";
    if (const int rc = sqlite3_declare_vtab(db, sql.c_str()); rc != SQLITE_OK) {
        *error = sqlite3_mprintf("%s", sqlite3_errmsg(db));
        return rc;
    }
    auto* table = new Table{};
    table->rows = static_cast<const WorkRows*>(aux);
    *out = table;
    return SQLITE_OK;
}

int disconnect(sqlite3_vtab* vtab) {
    delete static_cast<Table*>(vtab);
    return SQLITE_OK;
}

bool binary(const char* collation) {
    return !collation || sqlite3_stricmp(collation, "BINARY") == 0;
}

// True when the ORDER BY asks for a leading part of the key, ascending: every
// scan already gives that order. SQLite passes no ORDER BY whose collation
// differs from the column's own (binary), so a text compares as the key does.
bool inKeyOrder(const sqlite3_index_info& info) {
    static constexpr std::array<WorkColumn, 5> kKey = {
        WorkColumn::IDDipendente, WorkColumn::NumeroBadge, WorkColumn::Dataris,
        WorkColumn::Datarisultato, WorkColumn::Codice};
    if (info.nOrderBy < 1 || static_cast<std::size_t>(info.nOrderBy) > kKey.size())
        return false;
    for (int i = 0; i < info.nOrderBy; ++i)
        if (info.aOrderBy[i].desc ||
            info.aOrderBy[i].iColumn != static_cast<int>(kKey[static_cast<std::size_t>(i)]))
            return false;
    return true;
}

// idxNum: 1 = an equality on IDDipendente, 2 = one on NumeroBadge as well.
int bestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) {
    const auto& rows = *static_cast<Table*>(vtab)->rows;
    int id = -1, badge = -1;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_EQ)
            continue;
        if (c.iColumn == static_cast<int>(WorkColumn::IDDipendente))
            id = i;
        // A badge compared under another collation may match rows this one would not.
        else if (c.iColumn == static_cast<int>(WorkColumn::NumeroBadge) &&
                 binary(sqlite3_vtab_collation(info, i)))
            badge = i;
    }
    const double all = static_cast<double>(rows.liveRows()) + 1;
    info->idxNum = 0;
    info->orderByConsumed = inKeyOrder(*info);
    info->estimatedCost = all;
    info->estimatedRows = static_cast<sqlite3_int64>(all);
    // SQLite checks the constraints again on what the scan returns: the scan may
    // return more, never less.
    if (id >= 0) {
        info->idxNum = 1;
        info->aConstraintUsage[id].argvIndex = 1;
        info->estimatedCost = 50;
        info->estimatedRows = 50;
        if (badge >= 0) {
            info->idxNum = 2;
            info->aConstraintUsage[badge].argvIndex = 2;
            info->estimatedCost = 20;
            info->estimatedRows = 20;
        }
    }
    return SQLITE_OK;
}

int open(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    *out = new Cursor{};
    return SQLITE_OK;
}

int close(sqlite3_vtab_cursor* cursor) {
    delete static_cast<Cursor*>(cursor);
    return SQLITE_OK;
}

std::string_view textOf(sqlite3_value* v) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return {t ? t : "", static_cast<std::size_t>(sqlite3_value_bytes(v))};
}

// The integer an equality compares with, when the value is one.
std::optional<std::int64_t> integerOf(sqlite3_value* v) {
    const int type = sqlite3_value_numeric_type(v);
    if (type == SQLITE_INTEGER)
        return sqlite3_value_int64(v);
    if (type == SQLITE_FLOAT) {
        const double d = sqlite3_value_double(v);
        if (d >= -9.2e18 && d <= 9.2e18 && d == static_cast<double>(static_cast<std::int64_t>(d)))
            return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

int filter(sqlite3_vtab_cursor* base, int idxNum, const char*, int argc, sqlite3_value** argv) {
    auto* cursor = static_cast<Cursor*>(base);
    const WorkRows& work = cursor->work();
    cursor->at = 0;
    std::optional<std::int64_t> id;
    if (idxNum >= 1 && argc >= 1) {
        id = integerOf(argv[0]);
        // NULL or a text that is no number equals no identifier.
        if (!id && (sqlite3_value_type(argv[0]) == SQLITE_NULL ||
                    sqlite3_value_numeric_type(argv[0]) == SQLITE_TEXT)) {
            cursor->rows = std::make_shared<std::vector<RowId>>();
            return SQLITE_OK;
        }
    }
    if (!id) {
        cursor->rows = work.rowsInKeyOrder();
        cursor->skipGone();
        return SQLITE_OK;
    }
    auto rows = std::make_shared<std::vector<RowId>>();
    auto take = [&](WorkRows::PersonId p) {
        const auto own = work.rowsInKeyOrder(p);
        rows->insert(rows->end(), own.begin(), own.end());
    };
    if (idxNum == 2 && argc >= 2) {
        // NULL equals no badge.
        if (sqlite3_value_type(argv[1]) != SQLITE_NULL)
            if (const auto p = work.person(*id, textOf(argv[1])))
                take(*p);
    } else {
        for (WorkRows::PersonId p : work.personsWithId(*id))
            take(p);
    }
    cursor->rows = std::move(rows);
    return SQLITE_OK;
}

int next(sqlite3_vtab_cursor* base) {
    auto* cursor = static_cast<Cursor*>(base);
    ++cursor->at;
    cursor->skipGone();
    return SQLITE_OK;
}

int eof(sqlite3_vtab_cursor* base) {
    auto* cursor = static_cast<Cursor*>(base);
    return cursor->at >= cursor->rows->size();
}

void resultText(sqlite3_context* context, std::string_view t) {
    sqlite3_result_text(context, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
}

int column(sqlite3_vtab_cursor* base, sqlite3_context* context, int column) {
    auto* cursor = static_cast<Cursor*>(base);
    const WorkRows& w = cursor->work();
    const RowId r = (*cursor->rows)[cursor->at];
    const WorkEmployee& e = w.employee(r);
    WorkRows::DateRoom room;
    switch (const auto c = static_cast<WorkColumn>(column)) {
    case WorkColumn::IDDipendente:
        sqlite3_result_int64(context, e.IDDipendente());
        break;
    case WorkColumn::Datarisultato:
        resultText(context, w.datarisultato(r, room));
        break;
    case WorkColumn::Codice:
        sqlite3_result_int64(context, w.codice(r));
        break;
    case WorkColumn::Dataris:
        resultText(context, w.dataris(r, room));
        break;
    case WorkColumn::Risultato:
        resultText(context, w.risultato(r));
        break;
    case WorkColumn::Ordinamento:
        if (auto o = w.ordinamento(r))
            sqlite3_result_int64(context, *o);
        else
            sqlite3_result_null(context);
        break;
    default:
        resultText(context, e.column(c));
        break;
    }
    return SQLITE_OK;
}

int rowid(sqlite3_vtab_cursor* base, sqlite3_int64* out) {
    auto* cursor = static_cast<Cursor*>(base);
    *out = (*cursor->rows)[cursor->at];
    return SQLITE_OK;
}

int rename(sqlite3_vtab* vtab, const char*) {
    return fail(vtab, SQLITE_ERROR, "la tabella di lavoro PAGHE non si rinomina");
}

sqlite3_module makeModule() {
    sqlite3_module m{};
    m.iVersion = 1;
    m.xCreate = connect;
    m.xConnect = connect;
    m.xBestIndex = bestIndex;
    m.xDisconnect = disconnect;
    m.xDestroy = disconnect;
    m.xOpen = open;
    m.xClose = close;
    m.xFilter = filter;
    m.xNext = next;
    m.xEof = eof;
    m.xColumn = column;
    m.xRowid = rowid;
    // No xUpdate: SQL that writes PAGHE is refused as on a read-only table.
    m.xRename = rename;
    return m;
}

const sqlite3_module kWorkTableModule = makeModule();

} // namespace

void freshWorkTable(db::Database& db, WorkRows& rows) {
    const bool attached =
        db.query("SELECT 1 FROM pragma_database_list WHERE name = ?", {std::string(kWorkSchema)})
            .step();
    if (attached)
        db.execute("DETACH DATABASE lavoro");
    rows.clear();
    // Registered again each time: the rows are the caller's, and the table made
    // below is the only one that uses the module. SQLite replaces a module of the
    // same name.
    if (const int rc = sqlite3_create_module(db.handle(), kModule, &kWorkTableModule, &rows);
        rc != SQLITE_OK)
        throw db::DatabaseError("PAGHE: " + std::string(sqlite3_errstr(rc)));
    // The scratch database holds nothing but the table's declaration.
    db.execute("ATTACH DATABASE '' AS lavoro");
    db.execute("CREATE VIRTUAL TABLE lavoro.PAGHE USING " + std::string(kModule));
}

} // namespace quilvarte::shell

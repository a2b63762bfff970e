// PAGHE as SQL sees it: a virtual table over the connection's WorkRows. Scans go
// in key order (identifier, badge, Dataris, Datarisultato, Codice), as the
// clustered table of older versions gave them; an equality on the identifier, and
// on the badge with it, goes straight to the person's rows. Inserts and deletes
// take part in transactions and savepoints like the rows of a real table.

#include "shell/WorkSchema.h"
#include "shell/WorkTable.h"

#include <sqlite3.h>

#include <limits>
#include <mutex>
#include <string>

namespace quilvarte::shell {
namespace {

constexpr const char* kModule = "quilvarte_lavoro";

using RowId = WorkRows::RowId;

// Which connection holds which rows. The entry goes when the connection closes
// (SQLite destroys the module's data then). Never destroyed itself, so that a
// connection closed during the program's exit still finds it.
struct Registry {
    std::mutex mutex;
    std::unordered_map<const sqlite3*, std::shared_ptr<WorkRows>> rows;
};
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

struct ModuleData {
    const sqlite3* db;
    std::shared_ptr<WorkRows> rows;
};

void destroyModuleData(void* p) {
    auto* data = static_cast<ModuleData*>(p);
    {
        std::lock_guard lock(registry().mutex);
        registry().rows.erase(data->db);
    }
    delete data;
}

struct Mark {
    std::size_t rows = 0;
    std::size_t deletions = 0;
};

struct Table : sqlite3_vtab {
    std::shared_ptr<WorkRows> rows;
    Mark transaction;
    std::vector<Mark> savepoints;

    Mark mark() const { return {rows->mark(), rows->deletions()}; }
    void rollBack(const Mark& m) { rows->rollBack(m.rows, m.deletions); }
};

struct Cursor : sqlite3_vtab_cursor {
    std::shared_ptr<const std::vector<RowId>> rows;
    std::size_t at = 0;

    const WorkRows& work() const { return *static_cast<Table*>(pVtab)->rows; }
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

std::string columnName(int column) {
    return pagheTable().fields[static_cast<std::size_t>(column)].name;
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
    table->rows = static_cast<ModuleData*>(aux)->rows;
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
    switch (const auto c = static_cast<WorkColumn>(column)) {
    case WorkColumn::IDDipendente:
        sqlite3_result_int64(context, e.IDDipendente());
        break;
    case WorkColumn::Datarisultato:
        resultText(context, w.datarisultato(r));
        break;
    case WorkColumn::Codice:
        sqlite3_result_int64(context, w.codice(r));
        break;
    case WorkColumn::Dataris:
        resultText(context, w.dataris(r));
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

// The values of an INSERT or UPDATE, checked as the columns' types ask. The
// texts point into SQLite's values, which outlive the call to add().
std::optional<WorkRowValues> rowValues(sqlite3_vtab* vtab, sqlite3_value** v, int& rc) {
    WorkRowValues row;
    auto integer = [&](WorkColumn c, bool required) -> std::optional<std::int64_t> {
        sqlite3_value* value = v[static_cast<int>(c)];
        if (sqlite3_value_type(value) == SQLITE_NULL) {
            if (required)
                rc = fail(vtab, SQLITE_CONSTRAINT_NOTNULL,
                          "NOT NULL constraint failed: PAGHE." + columnName(static_cast<int>(c)));
            return std::nullopt;
        }
        auto i = integerOf(value);
        if (!i)
            rc = fail(vtab, SQLITE_MISMATCH,
                      "PAGHE." + columnName(static_cast<int>(c)) + " vuole un numero intero");
        return i;
    };
    auto text = [&](WorkColumn c, bool required) -> std::string_view {
        sqlite3_value* value = v[static_cast<int>(c)];
        if (sqlite3_value_type(value) == SQLITE_NULL) {
            if (required)
                rc = fail(vtab, SQLITE_CONSTRAINT_NOTNULL,
                          "NOT NULL constraint failed: PAGHE." + columnName(static_cast<int>(c)));
            return {};
        }
        return textOf(value);
    };
    rc = SQLITE_OK;
    auto id = integer(WorkColumn::IDDipendente, true);
    auto codice = integer(WorkColumn::Codice, true);
    row.Ordinamento = integer(WorkColumn::Ordinamento, false);
    row.Datarisultato = text(WorkColumn::Datarisultato, true);
    row.Dataris = text(WorkColumn::Dataris, true);
    row.NumeroBadge = text(WorkColumn::NumeroBadge, true);
    row.CodiceFiscale = text(WorkColumn::CodiceFiscale, false);
    row.CodiceMeccano = text(WorkColumn::CodiceMeccano, false);
    row.Nominativo = text(WorkColumn::Nominativo, false);
    row.Risultato = text(WorkColumn::Risultato, false);
    row.Reparto = text(WorkColumn::Reparto, false);
    row.Matricola = text(WorkColumn::Matricola, false);
    row.Funzione = text(WorkColumn::Funzione, false);
    row.Livello = text(WorkColumn::Livello, false);
    row.DesAzienda = text(WorkColumn::DesAzienda, false);
    row.CodiceMeccano2 = text(WorkColumn::CodiceMeccano2, false);
    if (rc != SQLITE_OK)
        return std::nullopt;
    row.IDDipendente = *id;
    row.Codice = *codice;
    return row;
}

int refused(sqlite3_vtab* vtab, WorkRows::Refusal why) {
    switch (why) {
    case WorkRows::Refusal::None:
        return SQLITE_OK;
    case WorkRows::Refusal::Duplicate:
        return fail(vtab, SQLITE_CONSTRAINT_PRIMARYKEY,
                    "UNIQUE constraint failed: PAGHE.IDDipendente, PAGHE.NumeroBadge, "
                    "PAGHE.Dataris, PAGHE.Datarisultato, PAGHE.Codice");
    case WorkRows::Refusal::TooLong:
        return fail(vtab, SQLITE_TOOBIG,
                    "PAGHE: Datarisultato, Dataris e Risultato tengono al più 255 byte, le "
                    "colonne del dipendente al più 65535 byte insieme");
    case WorkRows::Refusal::OutOfRange:
        return fail(vtab, SQLITE_MISMATCH, "PAGHE.Codice fuori dai numeri di variabile");
    case WorkRows::Refusal::TooMany:
        return fail(vtab, SQLITE_FULL, "PAGHE: troppe righe");
    }
    return SQLITE_ERROR;
}

// argc 1: delete argv[0]. argv[0] NULL: insert. Otherwise: update row argv[0].
int update(sqlite3_vtab* vtab, int argc, sqlite3_value** argv, sqlite3_int64* newRowid) {
    auto* table = static_cast<Table*>(vtab);
    WorkRows& rows = *table->rows;
    const bool insert = sqlite3_value_type(argv[0]) == SQLITE_NULL;
    const auto old = static_cast<RowId>(insert ? 0 : sqlite3_value_int64(argv[0]));
    if (argc == 1) {
        rows.remove(old);
        return SQLITE_OK;
    }
    int rc = SQLITE_OK;
    const auto values = rowValues(vtab, argv + 2, rc);
    if (!values)
        return rc;
    const Mark before = table->mark();
    if (!insert)
        rows.remove(old);
    RowId added = 0;
    if (const auto why = rows.add(*values, &added); why != WorkRows::Refusal::None) {
        if (!insert)
            table->rollBack(before);
        return refused(vtab, why);
    }
    *newRowid = added;
    return SQLITE_OK;
}

int begin(sqlite3_vtab* vtab) {
    auto* table = static_cast<Table*>(vtab);
    table->transaction = table->mark();
    table->savepoints.clear();
    return SQLITE_OK;
}

int sync(sqlite3_vtab*) {
    return SQLITE_OK;
}

int commit(sqlite3_vtab* vtab) {
    auto* table = static_cast<Table*>(vtab);
    table->rows->forgetDeletions();
    table->savepoints.clear();
    return SQLITE_OK;
}

int rollback(sqlite3_vtab* vtab) {
    auto* table = static_cast<Table*>(vtab);
    table->rollBack(table->transaction);
    table->rows->forgetDeletions();
    table->savepoints.clear();
    return SQLITE_OK;
}

int savepoint(sqlite3_vtab* vtab, int n) {
    auto* table = static_cast<Table*>(vtab);
    table->savepoints.resize(static_cast<std::size_t>(n) + 1, table->mark());
    table->savepoints[static_cast<std::size_t>(n)] = table->mark();
    return SQLITE_OK;
}

int release(sqlite3_vtab* vtab, int n) {
    auto* table = static_cast<Table*>(vtab);
    if (static_cast<std::size_t>(n) < table->savepoints.size())
        table->savepoints.resize(static_cast<std::size_t>(n));
    return SQLITE_OK;
}

int rollbackTo(sqlite3_vtab* vtab, int n) {
    auto* table = static_cast<Table*>(vtab);
    if (static_cast<std::size_t>(n) < table->savepoints.size()) {
        table->rollBack(table->savepoints[static_cast<std::size_t>(n)]);
        table->savepoints.resize(static_cast<std::size_t>(n) + 1);
    }
    return SQLITE_OK;
}

int rename(sqlite3_vtab* vtab, const char*) {
    return fail(vtab, SQLITE_ERROR, "la tabella di lavoro PAGHE non si rinomina");
}

sqlite3_module makeModule() {
    sqlite3_module m{};
    m.iVersion = 2;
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
    m.xUpdate = update;
    m.xBegin = begin;
    m.xSync = sync;
    m.xCommit = commit;
    m.xRollback = rollback;
    m.xRename = rename;
    m.xSavepoint = savepoint;
    m.xRelease = release;
    m.xRollbackTo = rollbackTo;
    return m;
}

const sqlite3_module kWorkTableModule = makeModule();

std::shared_ptr<WorkRows> registeredRows(const sqlite3* db) {
    std::lock_guard lock(registry().mutex);
    const auto it = registry().rows.find(db);
    return it == registry().rows.end() ? nullptr : it->second;
}

} // namespace

void freshWorkTable(db::Database& db) {
    sqlite3* handle = db.handle();
    std::shared_ptr<WorkRows> rows = registeredRows(handle);
    if (!rows) {
        rows = std::make_shared<WorkRows>();
        {
            std::lock_guard lock(registry().mutex);
            registry().rows[handle] = rows;
        }
        // SQLite owns the module's data from here: it destroys it (and with it
        // the registry's entry) when the connection closes, or at once on failure.
        const int rc = sqlite3_create_module_v2(handle, kModule, &kWorkTableModule,
                                                new ModuleData{handle, rows}, destroyModuleData);
        if (rc != SQLITE_OK)
            throw db::DatabaseError("PAGHE: " + std::string(sqlite3_errstr(rc)));
    }
    const bool attached =
        db.query("SELECT 1 FROM pragma_database_list WHERE name = ?", {std::string(kWorkSchema)})
            .step();
    if (attached)
        db.execute("DETACH DATABASE lavoro");
    rows->clear();
    // The scratch database holds nothing but the table's declaration.
    db.execute("ATTACH DATABASE '' AS lavoro");
    db.execute("CREATE VIRTUAL TABLE lavoro.PAGHE USING " + std::string(kModule));
}

WorkRows& workRows(const db::Database& db) {
    // Connections live longer than any conversion that reads their rows.
    auto rows = registeredRows(db.handle());
    if (!rows)
        throw db::DatabaseError("la tabella di lavoro PAGHE non è stata preparata");
    return *rows;
}

} // namespace quilvarte::shell

// The day reader that every work-table writer calls per employee and day, and
// the list of employees that a conversion makes from the rows.

#include "engine/Employees.h"
#include "engine/Readers.h"
#include "shell/AttendanceSchema.h"
#include "shell/WorkSchema.h"
#include "text/Utf8.h"

#include <benchmark/benchmark.h>

using namespace quilvarte;

namespace {

// A month of 500 employees with seven results a working day.
struct Month {
    shell::WorkRows rows;
    db::Database db = db::Database::openInMemory();
};
Month& monthOfResults() {
    static Month* month = [] {
        auto* m = new Month;
        shell::createAttendanceSchema(m->db);
        shell::CaricaCodici(m->db);
        shell::freshWorkTable(m->db, m->rows);
        std::int64_t n = 0;
        for (int e = 1; e <= 500; ++e)
            for (int day = 1; day <= 30; ++day)
                for (int v : {52, 53, 54, 73, 101, 102, 120}) {
                    const std::string dd = text::padLeft(std::to_string(day), 2, '0');
                    const std::string date = "202404" + dd, dataris = dd + "/04/24",
                                      badge = std::to_string(e);
                    shell::WorkRowValues row;
                    row.IDDipendente = e;
                    row.Datarisultato = date;
                    row.Codice = v;
                    row.Dataris = dataris;
                    row.NumeroBadge = badge;
                    row.Risultato = "008:00";
                    row.Ordinamento = ++n;
                    m->rows.add(row);
                }
        return m;
    }();
    return *month;
}

void BM_LeggiRigheGiorno(benchmark::State& state) {
    engine::Readers readers(monthOfResults().db, monthOfResults().rows, 100);
    int e = 0, day = 0;
    for (auto _ : state) {
        e = e % 500 + 1;
        day = day % 30 + 1;
        auto rows = readers.LeggiRigheGiorno({e, std::to_string(e)}, "01/04/24", day);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_LeggiRigheGiorno);

// The employees' columns made from the month's rows, as a conversion does once
// for its writer and once for the check of shared identifiers.
void BM_RigheDipendenti(benchmark::State& state) {
    const shell::WorkRows& rows = monthOfResults().rows;
    for (auto _ : state) {
        auto righe = engine::righeDipendenti(rows);
        benchmark::DoNotOptimize(righe);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.liveRows()));
}
BENCHMARK(BM_RigheDipendenti)->Unit(benchmark::kMicrosecond);

// The window's SQL console reading the whole month in key order, from the work
// table and from a plain table of the same rows and key.
void orderedScan(benchmark::State& state, const char* table) {
    Month& m = monthOfResults();
    if (!m.db.hasTable("PIANA"))
        m.db.executeScript("CREATE TABLE PIANA AS SELECT * FROM PAGHE WHERE 0; "
                           "CREATE UNIQUE INDEX chiave ON PIANA (IDDipendente, NumeroBadge, "
                           "Dataris, Datarisultato, Codice); "
                           "INSERT INTO PIANA SELECT * FROM PAGHE;");
    const std::string sql = std::string("SELECT * FROM ") + table +
                            " ORDER BY IDDipendente, NumeroBadge, Dataris, Datarisultato, Codice";
    for (auto _ : state) {
        auto q = m.db.query(sql);
        std::size_t bytes = 0;
        while (q.step())
            bytes += q.textView(3).size() + q.textView(1).size();
        benchmark::DoNotOptimize(bytes);
    }
}
void BM_OrderedScanWorkTable(benchmark::State& state) {
    orderedScan(state, "PAGHE");
}
void BM_OrderedScanPlainTable(benchmark::State& state) {
    orderedScan(state, "PIANA");
}
BENCHMARK(BM_OrderedScanWorkTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderedScanPlainTable)->Unit(benchmark::kMillisecond);

} // namespace

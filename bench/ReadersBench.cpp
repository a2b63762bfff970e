// The day reader that every work-table writer calls per employee and day.

#include "engine/Readers.h"
#include "shell/AttendanceSchema.h"
#include "shell/WorkSchema.h"
#include "text/Utf8.h"

#include <benchmark/benchmark.h>

using namespace quilvarte;

namespace {

// A month of 500 employees with seven results a working day.
db::Database& monthOfResults() {
    static db::Database db = [] {
        db::Database d = db::Database::openInMemory();
        shell::createAttendanceSchema(d);
        shell::CaricaCodici(d);
        db::Transaction tx(d);
        auto insert =
            d.prepare("INSERT INTO PAGHE (IDDipendente, Datarisultato, Codice, Dataris, "
                      "NumeroBadge, Risultato, Ordinamento) VALUES (?, ?, ?, ?, ?, ?, ?)");
        std::int64_t n = 0;
        for (int e = 1; e <= 500; ++e)
            for (int day = 1; day <= 30; ++day)
                for (int v : {52, 53, 54, 73, 101, 102, 120}) {
                    std::string dd = text::padLeft(std::to_string(day), 2, '0');
                    insert.bindAll({std::int64_t{e}, "202404" + dd, std::int64_t{v}, dd + "/04/24",
                                    std::to_string(e), std::string("008:00"), ++n});
                    insert.run();
                }
        tx.commit();
        return d;
    }();
    return db;
}

void BM_LeggiRigheGiorno(benchmark::State& state) {
    engine::Readers readers(monthOfResults(), 100);
    int e = 0, day = 0;
    for (auto _ : state) {
        e = e % 500 + 1;
        day = day % 30 + 1;
        auto rows = readers.LeggiRigheGiorno({e, std::to_string(e)}, "01/04/24", day);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_LeggiRigheGiorno);

} // namespace

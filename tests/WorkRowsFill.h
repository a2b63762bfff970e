#pragma once
// Fills the work table of a test as the import does: SQL only reads PAGHE, so
// rows written as an INSERT's column list and VALUES go through a scratch table
// and are stored with WorkRows::add, in the order written.

#include <stdexcept>
#include <string>
#include <string_view>

#include "db/Database.h"
#include "shell/WorkSchema.h"
#include "shell/WorkTable.h"

namespace quilvarte::test {

/// Stores the rows of `columnsAndValues`, as in
/// "(IDDipendente, Datarisultato, Codice, Dataris, NumeroBadge) VALUES (...), (...)".
/// Throws when a row is refused, naming why.
inline void storeWorkRows(db::Database& db, shell::WorkRows& rows,
                          std::string_view columnsAndValues, const db::Values& values = {}) {
    const db::TableDef paghe = shell::pagheTable();
    std::string create = "CREATE TEMP TABLE IF NOT EXISTS righe_da_importare (";
    for (std::size_t i = 0; i < paghe.fields.size(); ++i)
        create += (i ? ", " : "") + db::fieldSql(paghe.fields[i]);
    db.execute(create + ")");
    db.execute("DELETE FROM temp.righe_da_importare");
    db.execute("INSERT INTO temp.righe_da_importare " + std::string(columnsAndValues), values);
    auto q = db.query("SELECT * FROM temp.righe_da_importare ORDER BY rowid");
    while (q.step()) {
        std::array<std::string, shell::kWorkColumns> t;
        for (int c = 0; c < shell::kWorkColumns; ++c)
            t[static_cast<std::size_t>(c)] = q.text(c);
        using C = shell::WorkColumn;
        auto text = [&](C c) -> std::string_view { return t[static_cast<std::size_t>(c)]; };
        shell::WorkRowValues v;
        v.IDDipendente = q.integer(static_cast<int>(C::IDDipendente));
        v.Datarisultato = text(C::Datarisultato);
        v.Codice = q.integer(static_cast<int>(C::Codice));
        v.Dataris = text(C::Dataris);
        v.CodiceFiscale = text(C::CodiceFiscale);
        v.CodiceMeccano = text(C::CodiceMeccano);
        v.Nominativo = text(C::Nominativo);
        v.Risultato = text(C::Risultato);
        v.Reparto = text(C::Reparto);
        v.Matricola = text(C::Matricola);
        v.Funzione = text(C::Funzione);
        v.Livello = text(C::Livello);
        v.DesAzienda = text(C::DesAzienda);
        v.CodiceMeccano2 = text(C::CodiceMeccano2);
        v.NumeroBadge = text(C::NumeroBadge);
        if (!q.isNull(static_cast<int>(C::Ordinamento)))
            v.Ordinamento = q.integer(static_cast<int>(C::Ordinamento));
        if (rows.add(v) != shell::WorkRows::Refusal::None)
            throw std::runtime_error("riga di PAGHE rifiutata: " + std::string(columnsAndValues));
    }
    db.execute("DELETE FROM temp.righe_da_importare");
}

} // namespace quilvarte::test

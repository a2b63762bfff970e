// "codes import": the fixed-width code file read into LISTA_VARIABILI. A refused
// file must leave the table as it was; an accepted one must be stored whole.

#include "FuzzSupport.h"
#include "db/Database.h"
#include "mapping/CodeFile.h"
#include "mapping/CodeOperations.h"
#include "shell/WorkSchema.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quilvarte;
    static db::Database db = [] {
        db::Database d = db::Database::openInMemory();
        d.executeScript("CREATE TABLE LISTA_VARIABILI (VARIABILE INTEGER PRIMARY KEY, "
                        "Descrizione TEXT, AGGIORNA_STATISTICA INTEGER DEFAULT 0);"
                        "INSERT INTO LISTA_VARIABILI (VARIABILE, Descrizione) VALUES (52, 'Ore');");
        shell::CaricaCodici(d);
        return d;
    }();
    const auto file = fuzz::inputFile("codici.txt", data, size);
    const auto before = db.scalarInteger("SELECT count(*) FROM LISTA_VARIABILI");
    try {
        mapping::importCodeFile(db, "LISTA_VARIABILI", file);
    } catch (const mapping::CodeOperationError&) {
        // Refused: nothing may have changed.
        if (db.scalarInteger("SELECT count(*) FROM LISTA_VARIABILI") != before ||
            db.inTransaction())
            std::abort();
    }
    return 0;
}

#include "engine/GenericLayout.h"
#include "engine/Conversion.h"
#include "engine/WriterRegistry.h"
#include "shell/AttendanceSchema.h"
#include "shell/WorkSchema.h"

#include "TestSupport.h"
#include "WorkRowsFill.h"

#include <gtest/gtest.h>

#include <map>

using namespace quilvarte;
using engine::ColonnaGenerica;
using engine::ComponiRigaGenerica;
using engine::ConfigurazioneGenerica;
using engine::ConfigurazioneGenericaNonValida;
using engine::RecordSorgente;

namespace {

// Payroll codes: 10, 52 and 53 have one; 61 only blanks; 60 is not listed.
constexpr const char* kVariabili = R"(
    INSERT INTO LISTA_VARIABILI (VARIABILE, Descrizione, CODICE_PAGHE) VALUES
        (10, 'Banca ore', 'BAN'), (52, 'Ordinarie', 'ORD'), (53, 'Straordinari', 'STR'),
        (61, 'Permesso', '  ');
)";

// Three people exported with their identifier (listed by name: Bianchi, Rossi,
// Verdi). Rossi's variable 53 comes first in import order, and he has a row of
// May that is not a day of April.
constexpr const char* kRisultati = R"(
    (IDDipendente, Datarisultato, Codice, Dataris, NumeroBadge, Risultato,
                       Nominativo, Ordinamento) VALUES
        (7, '20240402', 53, '02/04/24', '107', '001:20', 'ROSSI MARIO', 1),
        (7, '20240402', 52, '02/04/24', '107', '008:30', 'ROSSI MARIO', 2),
        (7, '20240403', 52, '03/04/24', '107', '007:45', 'ROSSI MARIO', 3),
        (7, '20240430', 52, '30/04/24', '107', '000:00', 'ROSSI MARIO', 4),
        (7, '20240415', 10, '15/04/24', '107', '012:05', 'ROSSI MARIO', 5),
        (7, '20240405', 60, '05/04/24', '107', '008:00', 'ROSSI MARIO', 6),
        (7, '20240502', 52, '02/05/24', '107', '006:00', 'ROSSI MARIO', 7),
        (8, '20240401', 53, '01/04/24', '108', '002:00', 'BIANCHI ANNA', 8),
        (9, '20240408', 60, '08/04/24', '109', '004:00', 'VERDI LUCA', 9),
        (9, '20240409', 61, '09/04/24', '109', '001:00', 'VERDI LUCA', 10)
)";

// Columns of customer "04005", inserted out of order. The domain columns name a
// table that does not exist: any query on them would fail the run.
constexpr const char* kConfigurazione = R"(
    INSERT INTO PAGHE_CONFIGURAZIONE (CodCliente, NumeroColonna, CampoProvenienza,
        CampoDestinazione, CodTipoFormattazione, Lunghezza, NomeTabellaDominio,
        NomeCampoDominio) VALUES
        ('04005', 3, 'Codice', 'VOCE', 'N', 4, 'NESSUNA_TABELLA', 'NESSUN_CAMPO'),
        ('04005', 1, 'NumeroBadge', 'BADGE', 'A', 6, NULL, NULL),
        ('04005', 4, 'NumeroBadge', 'NOTE', 'X', 9, NULL, NULL),
        ('04005', 2, 'BLANK', 'VUOTO', 'N', 2, NULL, NULL),
        ('04005', 5, 'Codice', 'INIZIALE', 'A', 1, NULL, NULL),
        ('99999', 1, 'Codice', 'ALTRO', 'A', 10, NULL, NULL);
)";

/// 31 day values of five characters: the given days, blanks for the others.
std::string giorni(const std::map<int, std::string>& valori) {
    std::string testo;
    for (int g = 1; g <= 31; ++g) {
        auto it = valori.find(g);
        testo += it == valori.end() ? std::string(5, ' ') : it->second;
    }
    return testo;
}

std::string riga(const std::string& colonne, const std::map<int, std::string>& valori) {
    return colonne + giorni(valori) + std::string(120, ' ') + "\r\n";
}

class GenericLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        session.database.emplace(db::Database::openInMemory());
        shell::createAttendanceSchema(db());
        shell::CaricaCodici(db()); // adds the payroll-code columns
        db().executeScript(kVariabili);
        session.codes = shell::CaricaCodici(db());
        shell::freshWorkTable(db(), session.workRows);
        session.customerCode = "04005";
        ctx.program = "PROVAGENERICO"; // the writer writes the file its description names
        ctx.outputFolder = dir.path();
        ctx.firstResultDate = "01/04/24";
    }

    db::Database& db() { return *session.database; }

    void configura() {
        db().createTable(shell::pagheConfigurazioneTable());
        db().executeScript(kConfigurazione);
    }

    /// Runs the writer registered for "PROVAGENERICO" and returns the file's bytes.
    std::string scrivi() {
        const auto* entry = engine::writerRegistry().find("PROVAGENERICO");
        EXPECT_NE(entry, nullptr);
        EXPECT_NE(entry->workTableWriter, nullptr);
        entry->workTableWriter(ctx);
        ctx.commitOutputs();
        return test::readFile(dir / "Generico.txt");
    }

    test::TempDir dir;
    shell::Session session;
    engine::SilentInterface ui;
    engine::ConversionContext ctx{session, ui};
};

} // namespace

TEST_F(GenericLayoutTest, ConfiguredColumnsThenDayValuesThenFiller) {
    configura();
    test::storeWorkRows(db(), session.workRows, kRisultati);

    // Columns: badge in 6, one blank in 2, variable in 4, nothing for "X", first
    // character of the variable in 1. Days in hours and hundredths: 008:30 is
    // 00850, 007:45 is 00775, 000:00 is 00000, 001:20 is 00133 (33.3 cut),
    // 012:05 is 01208 (8.3 cut), 002:00 is 00200. April has no day 31.
    // Verdi's variables have no payroll code: no line.
    const std::string atteso = riga("108     53  5", {{1, "00200"}}) +
                               riga("107     52  5", {{2, "00850"}, {3, "00775"}, {30, "00000"}}) +
                               riga("107     10  1", {{15, "01208"}}) +
                               riga("107     53  5", {{2, "00133"}});

    EXPECT_EQ(scrivi(), atteso);
    EXPECT_EQ(ctx.outputFileName, "Generico.txt");
    EXPECT_EQ(ctx.recordCounter, 4);
}

TEST_F(GenericLayoutTest, WithoutConfigurationLinesStartWithTheDays) {
    // Exported without identifier: the employee is found by badge and has a
    // person of his own, while his rows carry 0.
    db().execute("INSERT INTO ANAG_COMUNICAZIONE (NUMERO_BADGE, ID_PERSONA) VALUES (12, 500)");
    test::storeWorkRows(db(), session.workRows, R"(
        (IDDipendente, Datarisultato, Codice, Dataris, NumeroBadge, Risultato,
         Nominativo, Ordinamento) VALUES
            (0, '20240429', 52, '29/04/24', '12', '004:06', 'NERI PIA', 1),
            (0, '20240430', 61, '30/04/24', '12', '001:00', 'NERI PIA', 2))");
    ASSERT_FALSE(db().hasTable("PAGHE_CONFIGURAZIONE"));

    // 004:06 is 4 hours and 10 hundredths.
    EXPECT_EQ(scrivi(), riga("", {{29, "00410"}}));
    EXPECT_TRUE(db().hasTable("PAGHE_CONFIGURAZIONE"));
}

TEST_F(GenericLayoutTest, UnknownSourceFieldStopsTheWriterBeforeAnyFile) {
    configura();
    test::storeWorkRows(db(), session.workRows, kRisultati);
    db().execute("INSERT INTO PAGHE_CONFIGURAZIONE (CodCliente, NumeroColonna, CampoProvenienza, "
                 "CodTipoFormattazione, Lunghezza) VALUES ('04005', 6, 'Matricola', 'A', 10)");
    try {
        engine::ScriviGenerico(ctx);
        FAIL() << "the writer accepted a source field the record lacks";
    } catch (const ConfigurazioneGenericaNonValida& e) {
        const std::string messaggio = e.what();
        EXPECT_NE(messaggio.find("\"Matricola\""), std::string::npos) << messaggio;
        EXPECT_NE(messaggio.find("colonna 6"), std::string::npos) << messaggio;
    }
    ctx.discardOutputs();
    EXPECT_FALSE(std::filesystem::exists(dir / "Generico.txt"));
    EXPECT_EQ(ctx.recordCounter, 0);
}

TEST(ComponiRigaGenerica, ColumnsByType) {
    const RecordSorgente sorgente{{"NumeroBadge", "1234567"}, {"Codice", "52"}};
    struct Caso {
        ColonnaGenerica colonna;
        std::string atteso;
    };
    const Caso casi[] = {
        {{1, "BLANK", "A", 3}, "   "},
        {{1, "NumeroBadge", "N", 4}, "1234"}, // cut on the right
        {{1, "Codice", "A", 5}, "52   "},
        {{1, "numerobadge", "A", 7}, "1234567"}, // field names ignore letter case
        {{1, "Codice", "X", 8}, ""},
        {{1, "Codice", "a", 8}, ""}, // the types are capitals
        {{1, "Codice", "N", 0}, ""},
    };
    for (const auto& c : casi)
        EXPECT_EQ(ComponiRigaGenerica(ConfigurazioneGenerica{{c.colonna}}, sorgente), c.atteso)
            << c.colonna.CampoProvenienza << " " << c.colonna.CodTipoFormattazione;
}

// A width read from the table beyond any column stays beyond the bound: a value
// past the range of int is not wrapped into a small or negative width.
TEST(ComponiRigaGenerica, WidthsFromTheTableAreNeverWrapped) {
    db::Database db = db::Database::openInMemory();
    engine::CreaConfigurazioneGenerica(db);
    db.execute("INSERT INTO PAGHE_CONFIGURAZIONE (CodCliente, NumeroColonna, CampoProvenienza, "
               "CodTipoFormattazione, Lunghezza) VALUES ('1', 1, 'Codice', 'N', 4294967300)");
    const RecordSorgente sorgente{{"NumeroBadge", "1"}, {"Codice", "52"}};
    EXPECT_THROW(ComponiRigaGenerica(db, "1", sorgente), ConfigurazioneGenericaNonValida);
}

TEST(ComponiRigaGenerica, ReadsTheCustomerConfigurationWithBoundCode) {
    auto db = db::Database::openInMemory();
    engine::CreaConfigurazioneGenerica(db);
    engine::CreaConfigurazioneGenerica(db); // a second time leaves it as it is
    db.executeScript(kConfigurazione);
    const RecordSorgente sorgente{{"NumeroBadge", "4711"}, {"Codice", "73"}};

    EXPECT_EQ(ComponiRigaGenerica(db, "04005", sorgente), "4711    73  7");
    EXPECT_EQ(ComponiRigaGenerica(db, "99999", sorgente), "73        ");
    EXPECT_EQ(ComponiRigaGenerica(db, "00001", sorgente), "");
    // A quote in the code is a value like any other.
    EXPECT_EQ(ComponiRigaGenerica(db, "04005' OR '1'='1", sorgente), "");
}

TEST(ComponiRigaGenerica, BadColumnsNameTheirNumber) {
    const RecordSorgente sorgente{{"NumeroBadge", "1"}, {"Codice", "52"}};
    // An unknown field in a column that writes nothing is harmless.
    EXPECT_EQ(ComponiRigaGenerica(ConfigurazioneGenerica{{{2, "Reparto", "X", 4}}}, sorgente), "");

    const std::pair<ColonnaGenerica, std::string> errori[] = {
        {{3, "Reparto", "A", 4}, "\"Reparto\" della colonna 3"},
        {{8, "Codice", "N", -1}, "colonna 8 non ha una lunghezza valida"},
        // Regression: a width of 100,000,000 wrote gigabytes of blanks per line.
        {{9, "Codice", "N", 100'000'000}, "colonna 9 non ha una lunghezza valida (da 0 a 255"},
    };
    for (const auto& [colonna, testo] : errori) {
        try {
            ComponiRigaGenerica(ConfigurazioneGenerica{{colonna}}, sorgente);
            ADD_FAILURE() << "no error for column " << colonna.NumeroColonna;
        } catch (const ConfigurazioneGenericaNonValida& e) {
            EXPECT_NE(std::string(e.what()).find(testo), std::string::npos) << e.what();
        }
    }
}

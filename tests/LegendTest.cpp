/*
 * Tests the legend code. CreaLegenda adds one entry per variable that has a cause, with a print
 * sequence and description chosen by variable and part-time status. MinutiDelRisultato turns a
 * result such as "008:30" into signed minutes. CaricaTotaliLegenda sums an employee's work rows
 * per variable, found by employee identifier or, when that is zero, by badge. The totals tests run
 * against an in-memory database holding the attendance schema and a fresh work table.
 */
#include "engine/Legend.h"
#include "WorkRowsFill.h"
#include "shell/AttendanceSchema.h"
#include "shell/WorkSchema.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using namespace quilvarte;
using db::Database;
using engine::clsLegenda;

namespace {

// The fourth value is the cause the legend copies. Variable 61 has an empty cause, so it is
// skipped, and variable 51's "STRAÒ" holds a two-byte character for the padding check.
shell::VariableCodeCache codiciDiProva() {
    shell::VariableCodeCache c;
    // description, code 1, secondary numeric code, code 3 (the cause), code 4, code 5
    c.at(16) = {"Ore negative", "S016", "0", "NEG16", "", ""};
    c.at(51) = {"Straordinario", "S051", "0", "STRAÒ", "", ""};
    c.at(52) = {"Ordinarie", "O052", "0", "ORD52", "", ""};
    c.at(53) = {"Supplementari 53", "S053", "0", "SUP53", "", ""};
    c.at(55) = {"Straord. 55", "S055", "0", "STR55", "", ""};
    c.at(57) = {"Straord. 57", "S057", "0", "STR57", "", ""};
    c.at(58) = {"Straord. 58", "S058", "0", "STR58", "", ""};
    c.at(60) = {"Ferie", "F060", "0", "FER60", "", ""};
    c.at(61) = {"Senza causale", "X061", "0", "", "", ""};
    return c;
}

} // namespace

// Part-time changes the sequence of 55 and 53 from "0020" to "0030". For 53 it also replaces the
// cached description with "Ore Supplementari". Variables 58 and 60 fall to "1000". Every new entry
// starts with zero minutes.
TEST(CreaLegenda, PrintOrderAndDescriptionByVariableAndPartTime) {
    const auto codici = codiciDiProva();
    struct Caso {
        int variabile;
        const char* partTime;
        const char* causale;
        const char* sequenza;
        const char* descrizione;
    };
    const Caso casi[] = {
        {52, "N", "ORD52", "0010", "Ordinarie"},
        {52, "Y", "ORD52", "0010", "Ordinarie"},
        {55, "Y", "STR55", "0030", "Straord. 55"},
        {55, "N", "STR55", "0020", "Straord. 55"},
        {53, "Y", "SUP53", "0030", "Ore Supplementari"},
        {53, "N", "SUP53", "0020", "Supplementari 53"},
        {57, "Y", "STR57", "0030", "Straord. 57"},
        {58, "Y", "STR58", "1000", "Straord. 58"},
        {60, "N", "FER60", "1000", "Ferie"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(std::to_string(c.variabile) + " " + c.partTime);
        std::vector<clsLegenda> legenda;
        engine::CreaLegenda(codici, legenda, "AZ1", c.variabile, c.partTime);
        ASSERT_EQ(legenda.size(), 1u);
        EXPECT_EQ(legenda[0].Codice, c.variabile);
        EXPECT_EQ(legenda[0].Causale, c.causale);
        EXPECT_EQ(legenda[0].SequenzaStampa, c.sequenza);
        EXPECT_EQ(legenda[0].Descrizione, c.descrizione);
        EXPECT_EQ(legenda[0].PartTime, c.partTime);
        EXPECT_EQ(legenda[0].codiceAzienda, "AZ1");
        EXPECT_EQ(legenda[0].TotaleOre, 0);
    }
}

// Entries are appended to the vector passed in. A variable with an empty cause, or with no codes
// at all (200), adds nothing and raises no error.
TEST(CreaLegenda, AppendsAndSkipsAVariableWithoutCause) {
    const auto codici = codiciDiProva();
    std::vector<clsLegenda> legenda;
    engine::CreaLegenda(codici, legenda, "AZ1", 52, "N");
    engine::CreaLegenda(codici, legenda, "AZ1", 61, "N");  // no cause
    engine::CreaLegenda(codici, legenda, "AZ1", 200, "N"); // no codes at all
    engine::CreaLegenda(codici, legenda, "AZ2", 60, "N");
    ASSERT_EQ(legenda.size(), 2u);
    EXPECT_EQ(legenda[0].Codice, 52);
    EXPECT_EQ(legenda[1].Codice, 60);
    EXPECT_EQ(legenda[1].codiceAzienda, "AZ2");
}

// 201 and -1 lie outside the cache and throw out_of_range with the variable in the message. The
// vector is left empty.
TEST(CreaLegenda, RefusesAVariableOutsideTheCache) {
    const auto codici = codiciDiProva();
    std::vector<clsLegenda> legenda;
    for (int v : {201, -1}) {
        try {
            engine::CreaLegenda(codici, legenda, "AZ1", v, "N");
            ADD_FAILURE() << "expected an error for " << v;
        } catch (const std::out_of_range& e) {
            EXPECT_NE(std::string(e.what()).find(std::to_string(v)), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE(legenda.empty());
}

TEST(MinutiDelRisultato, HoursFromTheFirstThreeCharactersMinutesFromTheLastTwo) {
    struct Caso {
        const char* risultato;
        std::int64_t minuti;
    };
    // "120:05" gives 120 × 60 + 5 = 7205. The leading minus applies to the whole amount, so
    // "-00:30" is -30.
    const Caso casi[] = {
        {"008:30", 510},
        {"120:05", 7205},
        {"000:00", 0},
        // Regression: the sign belongs to the whole amount, "-01:30" was -60 + 30.
        {"-01:30", -90},
        {"-00:30", -30},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.risultato);
        EXPECT_EQ(engine::MinutiDelRisultato(c.risultato), c.minuti);
    }
}

class LegendTotalsTest : public ::testing::Test {
protected:
    void SetUp() override {
        shell::createAttendanceSchema(db);
        shell::freshWorkTable(db, work);
        db.executeScript(R"(
            INSERT INTO ANAG_COMUNICAZIONE (NUMERO_BADGE, ID_PERSONA) VALUES (77, 1003);
            INSERT INTO ANAG_PERSONALI (ID_PERSONA, Cognome, Nome) VALUES (1003, 'VERDI', 'LUCA');
        )");
    }

    // Stores `quante` results of one variable on the days that follow the last
    // one used, going round the month.
    void aggiungi(std::int64_t id, const std::string& badge, int codice, const char* risultato,
                  int quante = 1) {
        for (int i = 0; i < quante; ++i) {
            // Days run 1 to 31 and wrap: after day 31 comes 31 % 31 + 1 = 1.
            giornoDopo = giornoDopo % 31 + 1;
            std::string giorno = (giornoDopo < 10 ? "0" : "") + std::to_string(giornoDopo);
            // Ordinamento grows by one on every stored row, across calls, so rows keep the order
            // they were added in.
            test::storeWorkRows(db, work,
                                "(IDDipendente, Datarisultato, Codice, Dataris, "
                                "Nominativo, Risultato, NumeroBadge, Ordinamento) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                                {id, "202403" + giorno, std::int64_t{codice}, giorno + "/03/24",
                                 "DIPENDENTE " + badge, std::string(risultato), badge,
                                 ++ordinamento});
        }
    }

    // Members are destroyed in reverse order, so the database is closed before the work rows it
    // reads go away.
    shell::WorkRows work; // before the connection that reads it
    Database db = Database::openInMemory();
    shell::VariableCodeCache codici = codiciDiProva();
    std::int64_t ordinamento = 0;
    int giornoDopo = 0;
};

// The description is padded to 100 characters, not bytes. What it holds is the cached cause (e.g.
// "NEG16"), not the cached description. Causale holds the employee's identifier or badge as text.
void expectRiga(const clsLegenda& r, int codice, std::int64_t minuti, std::int64_t giorni,
                std::int64_t occorrenze, const std::string& causale,
                const std::string& descrizione) {
    SCOPED_TRACE("variabile " + std::to_string(codice));
    EXPECT_EQ(r.Codice, codice);
    EXPECT_EQ(r.TotaleOre, minuti);
    EXPECT_EQ(r.TotaleGiorni, giorni);
    EXPECT_EQ(r.NumeroOccorrenze, occorrenze);
    EXPECT_EQ(r.Causale, causale);
    EXPECT_EQ(text::charCount(r.Descrizione), 100u);
    EXPECT_EQ(std::string(text::trimRight(r.Descrizione)), descrizione);
    EXPECT_EQ(r.SequenzaStampa, "0");
    EXPECT_EQ(r.PartTime, "");
    EXPECT_EQ(r.codiceAzienda, "");
}

// Rows of employee 1002 must not count. Results come back ordered by variable code: 16, 51, 60,
// 61.
TEST_F(LegendTotalsTest, TotalsOfAnEmployeeWithIdentifier) {
    aggiungi(1001, "123", 51, "008:00");
    aggiungi(1001, "123", 51, "007:30");
    aggiungi(1001, "123", 51, "000:00"); // counted, but not a day
    aggiungi(1001, "123", 60, "001:00", 15);
    aggiungi(1001, "123", 61, "000:30", 16);
    aggiungi(1001, "123", 16, "-01:30");
    aggiungi(1001, "123", 16, "002:00");
    aggiungi(1002, "45", 51, "004:00"); // another employee

    engine::clsDipendente d;
    d.IDPersona = 1001;
    d.IDDipendente = 1001;
    d.NumeroBadge = "123";
    auto legenda = engine::CaricaTotaliLegenda(work, codici, d);

    ASSERT_EQ(legenda.size(), 4u);
    // -90 + 120 minutes; only the positive result is a day.
    expectRiga(legenda[0], 16, 30, 1, 2, "1001", "NEG16");
    // 480 + 450 + 0 minutes; the description counts characters, not bytes.
    expectRiga(legenda[1], 51, 930, 2, 3, "1001", "STRAÒ");
    // Fifteen rows are reported as four occurrences.
    expectRiga(legenda[2], 60, 900, 15, 4, "1001", "FER60");
    // Sixteen results of 30 minutes give 480 minutes, and each counts as a day and an occurrence.
    expectRiga(legenda[3], 61, 480, 16, 16, "1001", "");
}

// A badge-loaded employee knows its person, but its rows carry no identifier:
// they are found by badge.
TEST_F(LegendTotalsTest, TotalsOfABadgeLoadedEmployee) {
    // Identifier 0 means the rows are matched on the badge text alone.
    aggiungi(0, "77", 51, "001:15");
    aggiungi(0, "77", 51, "000:45");
    aggiungi(0, "77", 52, "-00:30");
    aggiungi(0, "770", 51, "009:00"); // badges compare as whole texts
    aggiungi(0, "123", 51, "003:00");

    // CaricaDipendenti links badge 77 to person 1003 through ANAG_COMUNICAZIONE, but leaves the
    // employee identifier at 0.
    auto dipendenti = engine::CaricaDipendenti(db, work, "");
    auto verdi = std::find_if(dipendenti.begin(), dipendenti.end(),
                              [](const auto& d) { return d.NumeroBadge == "77"; });
    ASSERT_NE(verdi, dipendenti.end());
    ASSERT_EQ(verdi->IDPersona, 1003);
    ASSERT_EQ(verdi->IDDipendente, 0);

    auto legenda = engine::CaricaTotaliLegenda(work, codici, *verdi);
    ASSERT_EQ(legenda.size(), 2u);
    expectRiga(legenda[0], 51, 120, 2, 2, "77", "STRAÒ");
    // A negative total (-30) counts as no day but still as one occurrence.
    expectRiga(legenda[1], 52, -30, 0, 1, "77", "ORD52");

    // An employee with only a badge set still gets totals. Badge "770" collects its own 540
    // minutes and nothing from "77".
    engine::clsDipendente altro;
    altro.NumeroBadge = "770";
    auto legendaAltro = engine::CaricaTotaliLegenda(work, codici, altro);
    ASSERT_EQ(legendaAltro.size(), 1u);
    expectRiga(legendaAltro[0], 51, 540, 1, 1, "770", "STRAÒ");
}

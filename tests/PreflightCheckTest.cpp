// The pre-flight check on a whole installation: what of a results file will not
// reach the payroll file of the chosen program, with its counts, before anything
// is written.

#include "engine/PreflightCheck.h"
#include "ConversionFixture.h"
#include "engine/ConversionDriver.h"
#include "shell/InstallationLock.h"
#include "shell/Startup.h"

#include <gtest/gtest.h>

using namespace quilvarte;
using test::ConversionFixture;
using test::ResultLine;
using test::row;

namespace {

void addPerson(ConversionFixture& f, int id, const std::string& meccano2) {
    f.addPersonWithSecondCode(id, meccano2);
}

// March 2024 for the GPSTAR daily file, which reads the third code and the
// employee's CodiceMeccano2. A layout named like the program is in force, with
// a characteristic whose row empties the overtime code of the partners.
class CheckFixture : public ConversionFixture {
public:
    CheckFixture() {
        addVariable(52, "Ordinarie", "", "7");
        addVariable(53, "Straordinario", "", "2");
        addVariable(60, "Ferie");
        db().executeScript(R"(
            INSERT INTO TRACCIATO VALUES (1, 'Paghe GPSTAR Giornaliera°1');
            INSERT INTO MATRICE_TRACCIATO_VARIABILE (IDTracciato, IDVariabile, CodicePaghe3)
                VALUES (1, 52, '7'), (1, 53, '2'), (1, 60, NULL);
            INSERT INTO CARATTERISTICA VALUES (5, 'Soci');
            INSERT INTO MATRICE_DIPENDENTE_CARATTERISTICA VALUES (2, 5);
            INSERT INTO MATRICE_TRACCIATO_CARATTERISTICA VALUES (1, 5, 53, '');
        )");
        addPerson(*this, 1, "41");
        addPerson(*this, 2, "42");
        addPerson(*this, 3, "");
    }

    std::filesystem::path march() {
        std::vector<ResultLine> lines = {
            row(1, "Rossi Mario", 52, "20240301", "008:00"),
            row(1, "Rossi Mario", 60, "20240304", "008:00"),
            row(1, "Rossi Mario", 60, "20240305", "008:00"),
            row(2, "Bianchi Anna", 52, "20240304", "006:00"),
            row(2, "Bianchi Anna", 53, "20240304", "002:00"),
            row(3, "Verdi Luca", 52, "20240301", "008:00"),
            row(4, "Neri Paolo", 52, "20240301", "008:00"),
            row(1, "Rossi Mario", 52, "20240401", "008:00"),
        };
        auto file = writeResults("RIS_G.TXT", lines);
        std::ofstream(file, std::ios::binary | std::ios::app) << "riga corta\r\n";
        return file;
    }
};

} // namespace

TEST(PreflightCheck, FindingsOfAWholeInstallation) {
    CheckFixture f;
    auto run = f.check("Paghe GPSTAR Giornaliera", f.march());
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string out = run.out;
    const auto lines = [&] {
        std::vector<std::string> v;
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);)
            v.push_back(l);
        return v;
    }();
    ASSERT_EQ(lines.size(), 6u) << out;
    // the malformed ninth line, named with its reason
    EXPECT_EQ(lines[0].rfind("Righe non importate: 1 riga: riga 9 ", 0), 0u) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(", non trasferite")) << lines[0];
    EXPECT_EQ(lines[1], "Dipendenti assenti dall'archivio presenze: 1 dipendente: Neri Paolo "
                        "(badge 4), scritti con i soli dati del file");
    EXPECT_EQ(lines[2], "Manca Cod. Meccanografico 2: 2 dipendenti: Neri Paolo (badge 4), "
                        "Verdi Luca (badge 3), dipendente non scritto");
    EXPECT_EQ(lines[3], "Giorni fuori dal mese del file (03/24): 1 riga, 1 dipendente, non "
                        "trasferite dove il tracciato legge i giorni del mese");
    // unmapped in the layout in force; emptied by the partners' characteristic
    EXPECT_EQ(lines[4], "Ferie (60): 2 righe, 1 dipendente, non trasferite");
    EXPECT_EQ(lines[5], "Straordinario (53): 1 riga, 1 dipendente, non trasferite");

    // The check writes no payroll file.
    EXPECT_FALSE(f.hasOutput("GPSTAR_G.txt"));
}

TEST(PreflightCheck, NothingToSayExitsZeroAndConvertSaysTheSameAsWarnings) {
    CheckFixture f;
    auto clean = f.writeResults("RIS_G.TXT", {row(1, "Rossi Mario", 52, "20240301", "008:00")});
    auto run = f.check("Paghe GPSTAR Giornaliera", clean);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "");

    // convert tells the findings on stderr and still writes the file.
    run = f.convert("Paghe GPSTAR Giornaliera", f.march());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("Avviso di conversione: Verifica: Ferie (60): 2 righe, 1 dipendente, "
                           "non trasferite\n"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(f.hasOutput("GPSTAR_G.txt"));
}

TEST(PreflightCheck, CodesThatMustBeNumbersAndProgramsWithoutWriter) {
    ConversionFixture f;
    f.addVariable(52, "Ordinarie", "A1");
    f.addVariable(53, "Straordinario", "11");
    f.addAttendancePerson(1, "42", "");
    auto input = f.writeResults("RIS_G.TXT", {row(1, "Rossi Mario", 52, "20240301", "008:00"),
                                              row(1, "Rossi Mario", 53, "20240301", "001:00")});
    auto run = f.check("Paghe OSRA Mensile", input);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.out, "Ordinarie (52): il codice paghe \"A1\" non è un numero: 1 riga, 1 "
                       "dipendente, variabile non scritta\n");

    // A program of the catalogue without a writer: no file will come of it.
    run = f.check("Paghe Infoter New", input);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.out.rfind("\"Paghe Infoter New\": nessun tracciato per questo programma, nessun "
                            "file prodotto\n",
                            0),
              0u)
        << run.out;

    // A name the catalogue lacks is a usage error, for check as for convert.
    for (const bool converting : {false, true}) {
        run = converting ? f.convert("Paghe Inesistente", input)
                         : f.check("Paghe Inesistente", input);
        EXPECT_EQ(run.exitCode, 2) << converting;
        EXPECT_NE(run.err.find("programma paghe sconosciuto: \"Paghe Inesistente\""),
                  std::string::npos)
            << run.err;
    }
}

// The check reads what convert would: the program's preparation of the input
// (a work copy for the SCT programs, named nowhere and left nowhere), under the
// installation's lock.
TEST(PreflightCheck, ReadsTheInputAsTheProgramPreparesIt) {
    ConversionFixture f;
    f.addVariable(52, "Ordinarie", "P52", "C52");
    f.addAttendancePerson(1, "42", "A");
    ResultLine bad = row(1, "Rossi Mario", 52, "20240403", "xx:yy");
    const auto input =
        f.writeResults("RIS_G.TXT", {row(1, "Rossi Mario", 52, "20240402", "008:00"), bad});
    auto start = shell::runStartup(f.home(), "QUILVARTE80");
    ASSERT_FALSE(start.mustEnd) << start.endMessage;
    engine::SilentInterface ui;
    engine::ConversionRequest request;
    request.program = "Paghe SCT - STP-WIN";
    auto outcome = engine::Verifica(*start.session, ui, request, input);
    ASSERT_EQ(outcome.status, engine::ConversionStatus::Completed) << outcome.reason;
    EXPECT_EQ(outcome.import.stored, 1u);
    ASSERT_EQ(outcome.import.rejected.size(), 1u);
    EXPECT_EQ(outcome.import.rejected[0].line, 2u);
    EXPECT_FALSE(std::filesystem::exists(f.exportFolder() / "LIBPRE1.TMP"));

    // While another run holds the installation, the check waits and then refuses.
    auto held = shell::InstallationLock::acquire((f.home() / "db").string(), "altra",
                                                 std::chrono::milliseconds(0));
    ASSERT_TRUE(std::holds_alternative<shell::InstallationLock>(held));
    request.installationWait = std::chrono::milliseconds(100);
    outcome = engine::Verifica(*start.session, ui, request, input);
    EXPECT_EQ(outcome.status, engine::ConversionStatus::Refused);
    EXPECT_NE(outcome.reason.find("Un'altra conversione è in corso"), std::string::npos)
        << outcome.reason;
}

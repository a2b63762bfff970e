#pragma once
// The shared shape of a whole-conversion test: a small installation in a temporary
// folder (settings, attendance database, exported results), a conversion run
// in-process through the command line, and the output file's bytes.

#include "TestSupport.h"
#include "cli/Command.h"
#include "db/Database.h"
#include "shell/AttendanceSchema.h"
#include "shell/Settings.h"
#include "shell/WorkSchema.h"
#include "text/Encoding.h"
#include "text/Utf8.h"

#include <sstream>
#include <string>
#include <vector>

namespace quilvarte::test {

/// One line of an exported results file in the standard layout.
struct ResultLine {
    int badge = 1;
    std::string codiceFiscale = "RSSMRA80A01H501U";
    std::string codiceMeccano = "0000000001";
    std::string nominativo = "Rossi Mario";
    int variable = 52;
    std::string date = "20240401"; // AAAAMMGG
    std::string risultato = "008:00";
    std::string reparto = "Produzione";
    std::string matricola = "0000000001";
    std::string funzione = "OPERAIO";
    std::string livello = "3";
    std::string desAzienda = "Ditta Alfa";
    std::string codiceMeccano2 = "";
    int idPersona = 1; // 0 writes five blanks: the export carries no identifier

    /// The 219 characters of the line.
    std::string text() const {
        using text::padLeft;
        using text::padRight;
        return padLeft(std::to_string(badge), 5, '0') + padRight(codiceFiscale, 16) +
               padRight(codiceMeccano, 10) + padRight(nominativo, 40) +
               padLeft(std::to_string(variable), 3, '0') + padRight(date, 8) +
               padRight(risultato, 6) + padRight(reparto, 20) + padRight(matricola, 10) +
               padRight(funzione, 20) + padRight(livello, 10) + padRight(desAzienda, 42) +
               std::string(4, ' ') + padRight(codiceMeccano2, 20) +
               (idPersona ? padLeft(std::to_string(idPersona), 5, '0') : std::string(5, ' '));
    }
};

/// A line of employee `id` (badge and person identifier both `id`).
inline ResultLine row(int id, const std::string& name, int variable, const std::string& date,
                      const std::string& result) {
    ResultLine l;
    l.badge = id;
    l.idPersona = id;
    l.nominativo = name;
    l.variable = variable;
    l.date = date;
    l.risultato = result;
    return l;
}

class ConversionFixture {
public:
    struct Run {
        int exitCode = -1;
        std::string out, err;
    };

    ConversionFixture() {
        std::filesystem::create_directories(dir_ / "app");
        std::filesystem::create_directories(dir_ / "db");
        std::filesystem::create_directories(dir_ / "export");
        writeFile(dir_ / "Configurazione.ini",
                  "Applicazioni       :" + (dir_ / "app/").string() +
                      "\r\nDatabases          :" + (dir_ / "db/").string() +
                      "\r\nExport             :" + (dir_ / "export/").string() + "\r\n");
        setCompany({"000123", "01", false, "01234567890", "SPE", "TCK"});
        db_.emplace(db::Database::create(dir_ / "db" / "ZELTO.MDB"));
        shell::createAttendanceSchema(*db_);
        shell::CaricaCodici(*db_);
        db_->execute("INSERT INTO INFO VALUES ('00100', 'Ditta Alfa S.r.l.', 'ZELTO8 Presenze', "
                     "'8.0.1')");
    }

    const std::filesystem::path& home() const { return dir_.path(); }
    std::filesystem::path exportFolder() const { return dir_ / "export"; }
    db::Database& db() { return *db_; }
    /// Closes the fixture's own connection (before a fork: a child must not share it).
    void closeDatabase() { db_.reset(); }

    void setCustomer(const std::string& code) {
        db_->execute("UPDATE INFO SET CODICE_CLIENTE = ?", {code});
    }
    void setCompany(const shell::CompanySettings& s) {
        shell::writeCompanySettings(dir_ / "CodAzienda.txt", s);
    }
    /// A variable with its base codes (empty texts are stored as null).
    void addVariable(int variable, const std::string& description,
                     const std::string& codicePaghe = "", const std::string& codicePaghe3 = "",
                     const std::string& conversione = "", const std::string& conversioneTot = "",
                     long long secondario = 0, const std::string& codicePaghe4 = "",
                     const std::string& codicePaghe5 = "", const std::string& codiceOperaio = "") {
        auto v = [](const std::string& s) -> db::Value {
            return s.empty() ? db::null() : db::Value(s);
        };
        db_->execute("INSERT INTO LISTA_VARIABILI (VARIABILE, Descrizione, CODICE_PAGHE, "
                     "CODICE_NUMERICO_SECONDARIO, CODICE_PAGHE3, CODICE_PAGHE4, CODICE_PAGHE5, "
                     "CodiceOperaio, ConversioneRisultato, ConversioneRisultatoTot) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {std::int64_t{variable}, description, v(codicePaghe), std::int64_t{secondario},
                      v(codicePaghe3), v(codicePaghe4), v(codicePaghe5), v(codiceOperaio),
                      v(conversione), v(conversioneTot)});
    }
    /// A person of the attendance database with a payroll code and a company.
    void addAttendancePerson(int id, const std::string& meccano, const std::string& azienda) {
        db_->execute("INSERT INTO ANAG_PRESENZE (ID_PERSONA, CODICE_MECCANOGRAFICO, AZIENDA, "
                     "PartTime, AccantonamentoStraordinario) VALUES (?, ?, ?, 0, 0)",
                     {std::int64_t{id}, meccano, azienda});
    }
    /// A person whose payroll code is its identifier, with a second code.
    void addPersonWithSecondCode(int id, const std::string& meccano2) {
        db_->execute("INSERT INTO ANAG_PRESENZE (ID_PERSONA, CODICE_MECCANOGRAFICO, "
                     "CODICE_MECCANOGRAFICO2, PartTime, AccantonamentoStraordinario) "
                     "VALUES (?, ?, ?, 0, 0)",
                     {std::int64_t{id}, std::to_string(id), meccano2});
    }
    /// Writes an exported file (Windows-1252, CR LF) in the export folder.
    std::filesystem::path writeResults(const std::string& name,
                                       const std::vector<ResultLine>& lines) {
        std::string bytes;
        for (const auto& l : lines)
            bytes += text::utf8ToWindows1252(l.text()) + "\r\n";
        writeFile(exportFolder() / name, bytes);
        return exportFolder() / name;
    }
    /// Runs quilvarte-cli convert in-process.
    Run convert(const std::string& program, const std::filesystem::path& input,
                std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"convert", "--home",  dir_.path().string(), "--program",
                                      program,   "--input", input.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return runCommand(args);
    }
    /// Runs quilvarte-cli check in-process.
    Run check(const std::string& program, const std::filesystem::path& input) {
        return runCommand({"check", "--home", dir_.path().string(), "--program", program, "--input",
                           input.string()});
    }
    static Run runCommand(const std::vector<std::string>& args) {
        std::ostringstream out, err;
        Run r;
        r.exitCode = cli::runCli(args, out, err);
        r.out = out.str();
        r.err = err.str();
        return r;
    }
    std::string output(const std::string& name) const { return readFile(exportFolder() / name); }
    bool hasOutput(const std::string& name) const {
        return std::filesystem::exists(exportFolder() / name);
    }

private:
    TempDir dir_;
    std::optional<db::Database> db_;
};

} // namespace quilvarte::test

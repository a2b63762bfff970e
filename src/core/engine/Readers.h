#pragma once
// Readers that fetch attendance results back out of the work table PAGHE and a
// few attendance tables for the writers. One object serves a conversion: its
// statements are prepared once and the holidays loaded once. The work table's
// rows are read where the connection keeps them, without SQL.

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "db/Database.h"
#include "engine/Formatting.h"
#include "engine/InputRecord.h"
#include "shell/WorkTable.h"

namespace quilvarte::engine {

/// How an employee's rows are keyed in PAGHE: the identifier the rows carry (0
/// when the export had none and the employee was loaded by badge) and the badge.
/// Whichever loader built the employee, its rows are found by both.
struct EmployeeRows {
    std::int64_t IDDipendente = 0;
    std::string NumeroBadge;
};

/// The absence that covers a day, as GiustificativoDelGiorno finds it.
struct AbsenceOfDay {
    std::string code; // the payroll code of the absence (third or fourth code)
    int variable = 0; // the absence's variable number
    Date start;
    std::optional<Date> end; // nothing for an absence without end date
    bool startsToday = false;
};

/// An employee's rows of the reference month by day number (index 1 to 31), each
/// day in import order.
using RigheDelMese = std::array<std::vector<clsFileInput>, 32>;

/// "GG/MM/AA" of day `day` in the month of the reference date "GG/MM/AA".
std::string dayText(std::string_view referenceDate, int day);

/// The calendar day of an ISO date text ("AAAA-MM-GG", a time may follow).
std::optional<Date> isoDate(std::string_view text);

class Readers {
public:
    /// Reads the attendance data from `db` and the imported rows from `work`.
    Readers(const db::Database& db, const shell::WorkRows& work, std::int64_t customer);

    /// The employee's rows of one day of the reference month, in import order.
    std::vector<clsFileInput> LeggiRigheGiorno(const EmployeeRows& employee,
                                               std::string_view referenceDate, int day);
    /// All the employee's rows, in import order.
    std::vector<clsFileInput> LeggiRigheDipendente(const EmployeeRows& employee);
    /// The employee's rows of the reference month, by day: one read per employee
    /// where a writer would otherwise read each of 31 days.
    RigheDelMese LeggiRigheDelMese(const EmployeeRows& employee, std::string_view referenceDate);
    /// The result of the employee's first row of the variable, else empty.
    std::string RisultatoCodice(const EmployeeRows& employee, int variable);
    /// The trimmed result of the variable on that day, else empty.
    std::string RisultatoGiornoCodice(const EmployeeRows& employee, int variable,
                                      std::string_view referenceDate, int day);
    /// The result of variable 5 of the employee number when variable 5 has the
    /// secondary numeric code 1 (last matching row), else empty.
    std::string RisultatoVariabile5(std::string_view matricola);
    /// Rows of a badge and variable.
    std::int64_t ContaRisultati(std::string_view badge, int variable);
    /// The monthly total of a person's variable in the month of the reference
    /// date; 0 when there is none.
    std::int64_t RisultatoMensile(std::int64_t personId, std::string_view referenceDate,
                                  int variable);
    /// The long-period absence that covers the day: code from the fourth code
    /// for installation 9734, the third otherwise.
    std::optional<AbsenceOfDay> GiustificativoDelGiorno(std::int64_t personId,
                                                        std::string_view referenceDate, int day);
    /// The same, always with the third code (the ledger code).
    std::optional<AbsenceOfDay> GiustificativoDelGiornoLul(std::int64_t personId,
                                                           std::string_view referenceDate, int day);
    /// The periods of one absence code of the employee with that payroll code
    /// that contain `period` ("AAAAMMGG", or "AAAAMM" for a whole month): each
    /// period as its start and end "GGMMAAAA", one after the other. Empty when none.
    std::string PeriodiGiustificativo(std::string_view payrollCode, int absenceCode,
                                      std::string_view period);
    /// True when the date is a public holiday.
    bool EFestivo(const Date& date);
    /// The person's holiday base (ANAG_CALCOLO.BASECALC_FERIE): the hours per day
    /// that the conversions to days divide by; nothing when the person has none.
    std::optional<double> BasecalcFerie(std::int64_t idPersona);

private:
    db::Statement& statement(std::optional<db::Statement>& slot, std::string_view sql);
    const shell::WorkRows& work() const { return work_; }
    /// The employee's rows by Ordinamento, as the import stored them.
    std::vector<shell::WorkRows::RowId> rowsInImportOrder(const EmployeeRows& employee);
    /// A row with its texts trimmed; the employee's columns copied from
    /// `sameEmployee`, a row of the same employee, when there is one.
    clsFileInput row(shell::WorkRows::RowId row, const clsFileInput* sameEmployee = nullptr);
    std::optional<AbsenceOfDay> absenceOfDay(std::int64_t personId, std::string_view referenceDate,
                                             int day, bool fourthCode);

    const db::Database& db_;
    std::int64_t customer_;
    const shell::WorkRows& work_;
    std::optional<std::set<Date>> holidays_;
    std::optional<db::Statement> variable5_, monthly_, absences3_, absences4_, person_, periods_,
        holidayBase_;
};

} // namespace quilvarte::engine

#pragma once
// The operations that change payroll codes of many variables at once, and the
// save of one variable's codes from the code editor. The caller asks the
// operator for any confirmation first; these functions take the decision as made.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "db/Database.h"
#include "mapping/CodeFile.h"
#include "shell/WorkSchema.h"

namespace quilvarte::mapping {

/// The alignment was asked for without a layout (none chosen, or layout 0).
inline constexpr std::string_view kSelectLayoutMessage = "Selezionare un tracciato";

/// The confirmation the operator gives before every code is cleared, and its title.
inline constexpr std::string_view kClearCodesQuestion =
    "Attenzione !!! confermare azzeramento codici ?";
inline constexpr std::string_view kClearCodesTitle = "Azzera codici";

struct AlignOutcome {
    std::size_t inserted = 0; // variables the layout did not have yet
    std::size_t updated = 0;  // variables whose layout row was rewritten
};

/// "Allinea da zelto": gives `layout` a row for every variable of the base list,
/// equal to the variable's base codes and description (a null as the empty text).
/// Rows of the layout whose variable has left the base list stay. Aligning twice
/// gives the rows of aligning once. Runs in one transaction: a failure leaves the
/// layout as it was. Throws CodeOperationError with kSelectLayoutMessage for
/// layout 0 or below, and when the layout does not exist.
AlignOutcome alignLayoutFromBase(db::Database& db, std::int32_t layout);

/// "Azzera TUTTI i Codici": blanks payroll codes 1, 3 and 4 and sets code 2 to 0
/// in every variable of the base list, then prepares the work schema again
/// (which also empties the work table) and returns the fresh variable codes.
/// Payroll code 5, the code for manual workers, the conversion modes and every
/// layout keep their values.
shell::VariableCodeCache clearAllCodes(db::Database& db);

/// Whether the editor's save writes the base row of the variable list, for the
/// installation's customer number and the layout in force. Some installations keep
/// their base codes fixed and edit only the layouts.
bool baseRowWritten(std::int64_t customerNumber, std::int32_t layout);

/// The detail fields of the code editor, each with the text it holds.
struct VariableCodesEdit {
    std::int32_t variable = 0;            // CodiceVariabile
    std::string descrizione;              // txtDescrizione
    std::string codicePaghe;              // txtCodiceMensile, "Codice Paghe 1"
    std::string codiceNumericoSecondario; // CodiceNumericoSecondario, "Codice Paghe 2"
    std::string codicePaghe3;             // txtCodiceGiornaliero, "Codice Paghe 3"
    std::string codicePaghe4;             // Text_codice4, "Codice Paghe 4"
    std::string codicePaghe5;             // Text8
    std::string codiceOperaio;            // txtCodiceOperaio
    std::string conversioneRisultato;     // cboConversioneRisultato
    std::string conversioneRisultatoTot;  // cboConversioneRisultatoTot
};

/// A code that does not fit its column; nothing was stored.
class CodeTooLongError : public CodeOperationError {
public:
    /// `caption` is the editor field the code was typed in.
    CodeTooLongError(std::string_view caption, std::string table, std::string column, int width,
                     std::string code);
    const std::string& table() const { return table_; }
    const std::string& column() const { return column_; }
    int width() const { return width_; }
    const std::string& code() const { return code_; }

private:
    std::string table_, column_;
    int width_;
    std::string code_;
};

struct SaveOutcome {
    bool baseRowWritten = false;   // the customer rule let the base row be written
    bool layoutRowWritten = false; // the layout in force had a row for the variable
    /// The text "Codice Paghe 2" now holds: "0" in place of an empty field
    /// whenever the base row is written (the base column is a number).
    std::string codiceNumericoSecondario;
};

/// Stores the editor's fields: the base row when baseRowWritten() allows it, and
/// the row of the layout in force when it has one. Every text is first checked
/// against the width of each column it goes to: a code that does not fit is
/// refused with CodeTooLongError, whose message names the column and its width.
/// "Codice Paghe 2" must be a whole number when the base row is written
/// (CodeOperationError otherwise). Both rows are written in one transaction, so a
/// refusal or a database error leaves both as they were. A layout table that
/// cannot be updated (it was dropped to be rebuilt) does not stop the base row.
SaveOutcome saveVariableCodes(db::Database& db, std::int64_t customerNumber, std::int32_t layout,
                              const VariableCodesEdit& edit);

} // namespace quilvarte::mapping

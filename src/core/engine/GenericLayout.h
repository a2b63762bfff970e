#pragma once
// The generic configurable layout: an output whose leading columns are described
// by data (table PAGHE_CONFIGURAZIONE, per customer code) instead of code, and
// the writer of "PROVAGENERICO" that writes it to "Generico.txt": one line per
// employee and variable, the configured columns, five characters per day of the
// month and a filler of blanks.

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "db/Database.h"

namespace quilvarte::engine {

struct ConversionContext;
class WriterRegistry;

/// One configured column: where its value comes from, how it is formatted and
/// how wide it is.
struct ColonnaGenerica {
    int NumeroColonna = 0;
    std::string CampoProvenienza;     // a field of the source record, or "BLANK"
    std::string CodTipoFormattazione; // "N" and "A" are written; any other type is not
    int Lunghezza = 0;                // width in characters
};

/// The columns of one customer code, in ascending NumeroColonna.
struct ConfigurazioneGenerica {
    std::vector<ColonnaGenerica> colonne;
};

/// Orders field names as the database does: without regard to letter case.
struct NomeCampoMinore {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

/// A source record of the generic layout: field name -> value as text. The
/// writer's source holds NumeroBadge and Codice.
using RecordSorgente = std::map<std::string, std::string, NomeCampoMinore>;

/// A configuration that cannot be applied: a source field the record does not
/// have, or a column without a usable width. The message names the column.
class ConfigurazioneGenericaNonValida : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Creates PAGHE_CONFIGURAZIONE when the database lacks it, so that an
/// installation without a configuration gets lines of day values only.
void CreaConfigurazioneGenerica(db::Database& db);

/// The configured columns of `codiceCliente` (the text of the installation's
/// customer code, compared as text without regard to letter case), in
/// ascending NumeroColonna. A missing table gives no columns.
ConfigurazioneGenerica LeggiConfigurazioneGenerica(const db::Database& db,
                                                   std::string_view codiceCliente);

/// Throws ConfigurazioneGenericaNonValida when a written column ("N" or "A")
/// names a source field that `sorgente` lacks or has a width below 0, beyond 255
/// (the longest text of a database field) or none.
void VerificaConfigurazioneGenerica(const ConfigurazioneGenerica& configurazione,
                                    const RecordSorgente& sorgente);

/// The column text of one source record: for each column in order, "BLANK"
/// gives one blank and any other name the value of that source field; an "N"
/// or "A" column adds the value left-aligned, blank-filled and cut to its
/// width, a column of any other type adds nothing. Throws
/// ConfigurazioneGenericaNonValida as VerificaConfigurazioneGenerica does.
std::string ComponiRigaGenerica(const ConfigurazioneGenerica& configurazione,
                                const RecordSorgente& sorgente);

/// The same, reading the configuration of `codiceCliente` first.
std::string ComponiRigaGenerica(const db::Database& db, std::string_view codiceCliente,
                                const RecordSorgente& sorgente);

/// The writer of "PROVAGENERICO": writes "Generico.txt" in the output folder.
/// For each employee, variable 52 first and then the employee's other variables
/// in ascending number, one line per variable whose payroll code (CODICE_PAGHE)
/// is not blank: the configured columns of the installation's customer code
/// (source NumeroBadge and Codice), then for days 1 to 31 the day's value in
/// hours and hundredths zero-filled to 5 (5 blanks for a day without a value),
/// then 120 blanks.
void ScriviGenerico(ConversionContext& ctx);

/// Registers the writer under "PROVAGENERICO".
void registerGenericWriter(WriterRegistry& registry);

} // namespace quilvarte::engine

/*
 * Builds, as one string, the text of a layout file for `program` that an office fills in. Lines
 * beginning "## " explain the format and lines beginning "# " are example settings left commented.
 * The `[file]` section offers the tables' file name and notes its mode when `tables` is given, and
 * otherwise asks for a name. `[loop]` carries two live settings, and the record's fields appear
 * only as commented examples.
 */
#include "layouts/LayoutTemplate.h"

#include "layouts/LayoutFile.h"

namespace quilvarte::layouts {

std::string layoutTemplate(std::string_view program, const std::optional<ProgramFile>& tables) {
    std::string t;
    t += "## Tracciato di \"" + std::string(program) + "\" per Quilvarte.\n";
    t += "## Il formato è descritto in " + std::string(kLayoutDocs) +
         ". Le righe \"# \" sono un esempio:\n";
    t += "## confrontarle con il tracciato di importazione del programma paghe, correggerle\n";
    t += "## e togliere \"# \" in testa. Finché manca [record] non si produce alcun file.\n";
    t += "## Verifica: quilvarte-cli layout check FILE\n\n";
    t += "[file]\n";
    // With tables, the example name is the tables' own. The note adds the record length for
    // records mode and says the file is appended to for append mode; output mode adds nothing
    // more.
    if (tables) {
        t += "## Senza name il file è quello delle tabelle: \"" + tables->name + "\"";
        if (tables->mode == engine::OpenMode::Random)
            t += ", record di " + std::to_string(tables->recordLength) +
                 " caratteri senza fine riga";
        else if (tables->mode == engine::OpenMode::Append)
            t += ", in aggiunta";
        t += ".\n# name = \"" + tables->name + "\"\n";
    } else {
        t += "## Le tabelle non danno un nome di file per questo programma: indicarlo.\n";
        t += "# name = \"NOMEFILE.TXT\"\n";
    }
    t += "## mode = \"output\" | \"append\" | \"records\" (con record_length)\n";
    t += "## line_end = \"crlf\" | \"lf\" | \"none\"; encoding = \"windows-1252\" | \"utf-8\"\n";
    t += "## separator = \";\" per un file delimitato\n\n";
    // Unlike the fields below, `over = "days"` and `skip_when_empty = "code3"` are written without
    // "# ", so they stand as settings of the template as given.
    t += "[loop]\n";
    t += "## over = \"rows\" (ogni riga) | \"days\" (giorni 1..fine mese) | \"totals\" (totali)\n";
    t += "over = \"days\"\n";
    t += "## una riga senza questo codice non si scrive: code1..code5, worker_code\n";
    t += "skip_when_empty = \"code3\"\n\n";
    t += "## Un campo per [[record.field]], nell'ordine del record.\n";
    t += "# [[record.field]]\n";
    t += "# name = \"azienda\"\n";
    t += "# source = \"company\"\n";
    t += "# width = 6\n";
    t += "# pad = \"0\"\n";
    t += "#\n";
    t += "# [[record.field]]\n";
    t += "# name = \"dipendente\"\n";
    t += "# source = \"employee.CodiceMeccano\"\n";
    t += "# width = 8\n";
    t += "# pad = \"0\"\n";
    t += "#\n";
    t += "# [[record.field]]\n";
    t += "# name = \"giorno\"\n";
    t += "# source = \"date\"\n";
    t += "# format = \"AAAAMMGG\"\n";
    t += "#\n";
    // This example field draws from code3, the same code the loop skips on, so each written row
    // has a code for it.
    t += "# [[record.field]]\n";
    t += "# name = \"voce\"\n";
    t += "# source = \"code3\"\n";
    t += "# width = 4\n";
    t += "#\n";
    t += "# [[record.field]]\n";
    t += "# name = \"quantità\"\n";
    t += "# source = \"result\"\n";
    t += "# convert = \"hundredths\"\n";
    t += "# width = 5\n";
    t += "# pad = \"0\"\n";
    return t;
}

} // namespace quilvarte::layouts

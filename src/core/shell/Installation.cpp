/*
 * Reads the installation's details from the attendance database and decides whether this build
 * fits the attendance product in use. versionTest compares a product text, such as INFO's
 * TIPO_SOFTWARE, with an edition, such as editionOf or builtEdition give, pairing each product
 * with exactly one edition and a picture.
 */
#include "shell/Installation.h"

#include "db/Database.h"
#include "text/Numbers.h"
#include "text/Utf8.h"

namespace quilvarte::shell {

std::optional<InstallationInfo> readInstallationInfo(const db::Database& db) {
    // A database without INFO, or whose INFO has no row, yields nothing rather than an error.
    if (!db.hasTable("INFO"))
        return std::nullopt;
    auto row = db.query("SELECT CODICE_CLIENTE, RAGIONE_SOCIALE, TIPO_SOFTWARE, VERSIONE "
                        "FROM INFO LIMIT 1");
    if (!row.step())
        return std::nullopt;
    InstallationInfo info;
    info.codiceCliente = text::trim(row.text(0));
    info.ragioneSociale = text::trim(row.text(1));
    info.tipoSoftware = text::trim(row.text(2));
    info.versione = text::trim(row.text(3));
    return info;
}

std::int64_t customerNumber(std::string_view codeCustomer) {
    return text::leadingInteger(codeCustomer);
}

std::string editionOf(const std::filesystem::path& executable) {
    // stem drops the directory and the last extension: ".../quilvarte80.exe" gives "QUILVARTE80".
    return text::toUpper(executable.stem().string());
}

std::string builtEdition() {
    return QUILVARTE_EDITION;
}

VersionTest versionTest(std::string_view tipoSoftware, std::string_view edition) {
    // Only the first six characters count after trimming and upper-casing, so "zelto8 pro" gives
    // "ZELTO8" and whatever follows does not matter.
    std::string product(text::left(text::trim(text::toUpper(tipoSoftware)), 6));
    std::string_view required;
    VersionPicture picture = VersionPicture::None;
    if (product == "ZELTO7") {
        required = "QUILVARTE70";
        picture = VersionPicture::Image70;
    } else if (product == "ZELTO8") {
        required = "QUILVARTE80";
        picture = VersionPicture::Image80;
    } else if (product == "ZELTO6") {
        required = "QUILVARTE60";
        // ZELTO6 passes with its own edition but shows the 8.0 picture.
        picture = VersionPicture::Image80;
    } else {
        return {};
    }
    // The edition comparison is exact and case-sensitive.
    if (edition != required)
        return {};
    return {true, picture};
}

bool expenseFieldsVisible(std::string_view version) {
    // A prefix test: "8.0.12" matches "8.0", while "9.0" or "4.0" match none and hide the fields.
    for (std::string_view v : {"5.0", "6.0", "7.0", "8.0"})
        if (text::startsWith(version, v))
            return true;
    return false;
}

} // namespace quilvarte::shell

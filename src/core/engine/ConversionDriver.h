#pragma once
// The conversion command ("Converte"): checks that a conversion may run, asks for
// the exported file, decides the writer style and runs the dispatch once, or
// twice for the installations that convert a second file.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/Conversion.h"
#include "engine/Dispatch.h"
#include "engine/UserInterface.h"
#include "shell/InstallationLock.h"
#include "shell/Startup.h"

namespace quilvarte::engine {

struct ConversionContext;

/// A date field left empty: the mask of the window's date boxes.
inline constexpr std::string_view kEmptyDateMask = "__/__/____";

/// What the window holds when the operator presses "Converte".
struct ConversionRequest {
    std::string program;                       // comboPaghe
    std::string processingDate = "__/__/____"; // DataElabCedolino
    std::string expensesDate = "__/__/____";   // dataspese
    std::string ticketFrom = "__/__/____";     // PeriodoDal
    std::string ticketTo = "__/__/____";       // PeriodoAl
    bool showOutput = false;                   // "Visualizza file"
    int layoutInForce = 0;                     // the layout chosen in the code editor
    std::filesystem::path outputFolder;        // empty: the export folder
    Preflight preflight = Preflight::Off;
    // How long to wait for another conversion of the installation to end.
    std::chrono::milliseconds installationWait = shell::kInstallationWait;
};

enum class ConversionStatus {
    Completed, // every run that started ended well (it may have run none)
    Refused,   // a guard stopped it before anything ran
    Failed,    // a run stopped on an error; its output files were not kept
};

struct ConversionOutcome {
    ConversionStatus status = ConversionStatus::Completed;
    std::string reason;               // why it was refused or failed
    std::vector<DispatchResult> runs; // one per run of the dispatch
    int layoutInForce = 0;            // the layout after the conversion
};

inline constexpr std::string_view kFileFilter =
    "Formato Testo (*.txt)|*.TXT|Tutti i Files (*.*)|*.*|";

/// The title of the file dialog of the first run.
std::string fileDialogTitle(std::int64_t customer, std::string_view program);

/// The layout in force for a program: the last layout named like it, else `requested`.
int layoutInForceFor(const db::Database& db, const std::string& program, int requested);

/// Puts what the operator asked for (program, layout in force, dates, options)
/// into the context of a run.
void takeRequest(ConversionContext& ctx, const ConversionRequest& request);

/// A conversion never reads a copy older than the archive, and a window stays
/// open for hours: copies the Access archive again when the attendance product
/// wrote it since the session's copy (the caller holds the installation), and
/// reloads the codes. The reason to refuse the run when the copy failed.
std::optional<std::string> copyArchiveAgainIfChanged(shell::Session& session);

/// Converte: runs a whole conversion for the session's installation.
ConversionOutcome Converte(shell::Session& session, UserInterface& ui,
                           const ConversionRequest& request);

} // namespace quilvarte::engine

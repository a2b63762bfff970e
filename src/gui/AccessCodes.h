#pragma once
// The access codes of the window ("Utility" and the editor's unlocks): settings of
// the installation, kept in "Accessi.ini" in the installation folder as lines
// "Name = code". A missing file or line leaves the code its default. The codes are
// compared, never shown or written anywhere.

#include <filesystem>
#include <string>
#include <string_view>

namespace quilvarte::gui {

inline constexpr std::string_view kAccessCodesFile = "Accessi.ini";
inline constexpr std::string_view kUtilityCodeName = "Utility";
inline constexpr std::string_view kUtilityCodeDefault = "girasole";
/// The editor's unlock of layout management (double-click on "Spostamento").
inline constexpr std::string_view kLayoutUnlockCodeName = "SbloccoTracciati";
inline constexpr std::string_view kLayoutUnlockCodeDefault = "#";
/// The editor's rebuild of the layout codes table, which drops every layout's codes.
inline constexpr std::string_view kLayoutResetCodeName = "RicomposizioneTracciati";
inline constexpr std::string_view kLayoutResetCodeDefault = "ricomporre";

/// The code `name` of the installation in `home`, or `fallback` when it sets none.
std::string accessCode(const std::filesystem::path& home, std::string_view name,
                       std::string_view fallback);

} // namespace quilvarte::gui

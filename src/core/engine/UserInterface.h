#pragma once
// What the conversion needs from a window: choose a file, show a message, set the
// status labels, show how far it is, and let the window breathe (and stop it). The
// window, the command line and the tests each implement it; the engine never calls
// a toolkit.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quilvarte::engine {

/// The status labels of the conversion tab, by their control names.
enum class Label {
    labelMsg,         // file to hand over, or the record count while importing
    LabelMsgfisso,    // "File da consegnare per le paghe:"
    LAbelscorrimento, // "Elaborazione in corso attendere:"
    nrecord,          // records processed
    recordsInFile,    // records written in the files to hand over
};

enum class MessageIcon { None, Critical, Information, Exclamation };
enum class MessageButtons { Ok, YesNo, OkCancel };
enum class MessageAnswer { Ok, Yes, No, Cancel };

/// What a warning is about: an input line the import did not store, or something the
/// writer could not put in the file although its lines were imported.
enum class WarningKind { RejectedLine, Conversion };

/// The long stretches of a conversion, for a progress display.
enum class Stage {
    Import, // reading the results file: bytes read of the file's size
    Writer, // writing the payroll file: employees done of the total
    Check,  // the check before the writer: employees judged of the total
};

/// Thrown from processEvents() when the operator stops the conversion. It is no
/// error, and on purpose no std::exception: the handlers that turn a bad value into
/// a warning let it pass. The run unwinds as after an error: its import and writer
/// transactions roll back and its output files are discarded, so the previous file
/// stays under its name and the next conversion rebuilds the work table.
struct ConversionCancelled {};

struct FileRequest {
    std::string title;
    std::string initialName; // folder and pattern, e.g. ".../export/*.*"
    std::string filter;      // "Formato Testo (*.txt)|*.TXT|Tutti i Files (*.*)|*.*|"
};

class UserInterface {
public:
    virtual ~UserInterface() = default;
    /// The chosen file, or nothing when the operator cancels.
    virtual std::optional<std::string> chooseFile(const FileRequest& request) = 0;
    virtual MessageAnswer showMessage(std::string_view text, std::string_view title,
                                      MessageIcon icon, MessageButtons buttons) = 0;
    virtual void setLabel(Label label, std::string_view text) = 0;
    virtual void setLabelVisible(Label label, bool visible) = 0;
    /// Shows the output file's text (the "Visualizza file" display).
    virtual void showOutput(std::string_view text) = 0;
    /// A warning that does not stop the conversion.
    virtual void warn(WarningKind kind, std::string_view text) = 0;
    /// How far the conversion is in a stage; `done` never passes `total`.
    virtual void progress(Stage stage, std::int64_t done, std::int64_t total) {
        (void)stage, (void)done, (void)total;
    }
    /// Lets the window process pending events at the refresh points of long loops.
    /// A port whose operator can stop the conversion throws ConversionCancelled here.
    virtual void processEvents() = 0;
};

/// A port that shows nothing and answers every question with its default.
class SilentInterface : public UserInterface {
public:
    std::optional<std::string> chooseFile(const FileRequest&) override { return std::nullopt; }
    MessageAnswer showMessage(std::string_view, std::string_view, MessageIcon,
                              MessageButtons) override {
        return MessageAnswer::Ok;
    }
    void setLabel(Label, std::string_view) override {}
    void setLabelVisible(Label, bool) override {}
    void showOutput(std::string_view) override {}
    void warn(WarningKind, std::string_view) override {}
    void processEvents() override {}
};

} // namespace quilvarte::engine

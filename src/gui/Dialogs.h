#pragma once
// The dialogs through which the window asks the operator something: the Open
// dialog, the message boxes and the input box. The window's port shows them
// through this interface, so that whoever builds the window chooses who answers;
// the program uses QtDialogs, the operator's own.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/UserInterface.h"

class QWidget;

namespace quilvarte::gui {

/// Called by a conversion at each progress report, on the conversion's own thread:
/// true stops the run as "Annulla" does.
using StopCheck = std::function<bool(engine::Stage stage, std::int64_t done)>;

class Dialogs {
public:
    virtual ~Dialogs() = default;
    /// The chosen file, or nothing when the operator cancels.
    virtual std::optional<std::string> chooseFile(QWidget* over,
                                                  const engine::FileRequest& request) = 0;
    /// A message box over `over`, and the button pressed.
    virtual engine::MessageAnswer showMessage(QWidget* over, const QString& text,
                                              const QString& title, engine::MessageIcon icon,
                                              engine::MessageButtons buttons) = 0;
    /// An input box; `hidden` hides the typing (passwords). A null text when cancelled.
    virtual QString askText(QWidget* over, const QString& prompt, const QString& title,
                            bool hidden) = 0;
    /// Asked on the window's thread as a conversion starts. The operator stops a
    /// run with "Annulla" only, so the operator's dialogs give no check.
    virtual StopCheck stopCheckForRun() { return {}; }
};

/// The operator's dialogs: QFileDialog, QMessageBox (a scrollable dialog for a
/// message of many lines) and QInputDialog. A question's default button is the
/// one that changes nothing.
class QtDialogs : public Dialogs {
public:
    std::optional<std::string> chooseFile(QWidget* over,
                                          const engine::FileRequest& request) override;
    engine::MessageAnswer showMessage(QWidget* over, const QString& text, const QString& title,
                                      engine::MessageIcon icon,
                                      engine::MessageButtons buttons) override;
    QString askText(QWidget* over, const QString& prompt, const QString& title,
                    bool hidden) override;
};

} // namespace quilvarte::gui

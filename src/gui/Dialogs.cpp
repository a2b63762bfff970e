#include "Dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <filesystem>

namespace quilvarte::gui {
namespace {

QString fromUtf8(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QMessageBox::Icon qtIcon(engine::MessageIcon icon) {
    switch (icon) {
    case engine::MessageIcon::Critical:
        return QMessageBox::Critical;
    case engine::MessageIcon::Information:
        return QMessageBox::Information;
    case engine::MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case engine::MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The questions that destroy something (clearing every code, rebuilding the layout
// table, deleting a replacement) must not go ahead on a careless Enter.
QMessageBox::StandardButton safeDefault(engine::MessageButtons buttons) {
    switch (buttons) {
    case engine::MessageButtons::YesNo:
        return QMessageBox::No;
    case engine::MessageButtons::OkCancel:
        return QMessageBox::Cancel;
    case engine::MessageButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButtons qtButtons(engine::MessageButtons buttons) {
    switch (buttons) {
    case engine::MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case engine::MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case engine::MessageButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

engine::MessageAnswer answerOf(int button) {
    switch (button) {
    case QMessageBox::Yes:
        return engine::MessageAnswer::Yes;
    case QMessageBox::No:
        return engine::MessageAnswer::No;
    case QMessageBox::Cancel:
        return engine::MessageAnswer::Cancel;
    default:
        return engine::MessageAnswer::Ok;
    }
}

// A message of many lines (rejected lines, warnings) would be a box taller than a
// laptop's screen, its buttons off it: its text goes in a scrollable view inside a
// dialog that fits the screen.
constexpr int kLongMessageLines = 15;

engine::MessageAnswer showLongMessage(QWidget* over, const QString& text, const QString& title,
                                      engine::MessageButtons buttons) {
    QDialog dialog(over);
    dialog.setObjectName(QStringLiteral("frmMessaggio"));
    dialog.setWindowTitle(title);
    auto* column = new QVBoxLayout(&dialog);
    auto* view = new QPlainTextEdit(text);
    view->setObjectName(QStringLiteral("txtMessaggio"));
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    column->addWidget(view);
    auto* box = new QDialogButtonBox(
        QDialogButtonBox::StandardButtons(static_cast<int>(qtButtons(buttons))));
    column->addWidget(box);
    const auto safe = static_cast<QDialogButtonBox::StandardButton>(safeDefault(buttons));
    if (QPushButton* button = box->button(safe)) {
        button->setDefault(true);
        button->setFocus();
    }
    QObject::connect(box, &QDialogButtonBox::clicked, &dialog, [&](QAbstractButton* button) {
        dialog.done(static_cast<int>(box->standardButton(button)));
    });
    QSize size(640, 420);
    if (const QScreen* screen = over ? over->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.9);
    dialog.resize(size);
    const int result = dialog.exec();
    // Escape, or the window closed, answers as the safe button does.
    return answerOf(result == QDialog::Rejected ? safe : result);
}

// Qt's filter list for the dialog's "description|pattern|..." filter text.
QString qtFilter(std::string_view filter) {
    // "Formato Testo (*.txt)|*.TXT|Tutti i Files (*.*)|*.*|": description and pattern
    // alternate. Qt reads the patterns from the parentheses of the description and
    // matches names without regard to case, so the descriptions serve as they are;
    // a description without parentheses gets its pattern appended.
    const QStringList parts = fromUtf8(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        if (description.isEmpty())
            continue;
        if (!description.contains(QLatin1Char('(')))
            description += QStringLiteral(" (%1)").arg(parts[i + 1]);
        filters << description;
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace

std::optional<std::string> QtDialogs::chooseFile(QWidget* over,
                                                 const engine::FileRequest& request) {
    // The initial name is the export folder followed by "*.*": the dialog opens there.
    QString folder;
    if (!request.initialName.empty())
        folder = QString::fromStdString(
            std::filesystem::path(request.initialName).parent_path().string());
    const QString chosen = QFileDialog::getOpenFileName(over, fromUtf8(request.title), folder,
                                                        qtFilter(request.filter));
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.toStdString();
}

engine::MessageAnswer QtDialogs::showMessage(QWidget* over, const QString& text,
                                             const QString& title, engine::MessageIcon icon,
                                             engine::MessageButtons buttons) {
    if (text.count(QLatin1Char('\n')) >= kLongMessageLines)
        return showLongMessage(over, text, title, buttons);
    QMessageBox box(qtIcon(icon), title, text, qtButtons(buttons), over);
    box.setDefaultButton(safeDefault(buttons));
    box.setEscapeButton(safeDefault(buttons));
    return answerOf(box.exec());
}

QString QtDialogs::askText(QWidget* over, const QString& prompt, const QString& title,
                           bool hidden) {
    bool ok = false;
    const QString text = QInputDialog::getText(
        over, title, prompt, hidden ? QLineEdit::Password : QLineEdit::Normal, QString(), &ok);
    return ok ? (text.isNull() ? QStringLiteral("") : text) : QString();
}

} // namespace quilvarte::gui

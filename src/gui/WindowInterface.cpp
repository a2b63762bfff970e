#include "WindowInterface.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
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

// The refresh points come at every record; repainting at every one of them would
// cost more than the conversion, so the window breathes at most this often.
constexpr qint64 kRefreshIntervalMs = 25;

} // namespace

WindowInterface::WindowInterface(QWidget* window) : window_(window) {}

void WindowInterface::bindLabel(engine::Label label, QLabel* control) {
    labels_[label] = control;
}

void WindowInterface::bindOutputDisplay(QPlainTextEdit* text, QTabWidget* tabs, int tabIndex) {
    outputText_ = text;
    outputTabs_ = tabs;
    outputTab_ = tabIndex;
}

void WindowInterface::bindProgress(QProgressBar* bar) {
    progress_ = bar;
}

QString WindowInterface::qtFilter(std::string_view filter) {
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

std::optional<std::string> WindowInterface::chooseFile(const engine::FileRequest& request) {
    fileRequests_.push_back(request);
    if (!nextFiles_.empty()) {
        const QString answer = nextFiles_.front();
        nextFiles_.pop_front();
        if (answer.isEmpty())
            return std::nullopt;
        return answer.toStdString();
    }
    // The initial name is the export folder followed by "*.*": the dialog opens there.
    QString folder;
    if (!request.initialName.empty())
        folder = QString::fromStdString(
            std::filesystem::path(request.initialName).parent_path().string());
    const QString chosen = QFileDialog::getOpenFileName(window_, fromUtf8(request.title), folder,
                                                        qtFilter(request.filter));
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.toStdString();
}

engine::MessageAnswer WindowInterface::showMessage(std::string_view text, std::string_view title,
                                                   engine::MessageIcon icon,
                                                   engine::MessageButtons buttons) {
    return showMessageOver(window_, text, title, icon, buttons);
}

engine::MessageAnswer WindowInterface::showMessageOver(QWidget* over, std::string_view text,
                                                       std::string_view title,
                                                       engine::MessageIcon icon,
                                                       engine::MessageButtons buttons) {
    messages_.push_back({fromUtf8(text), fromUtf8(title), icon, buttons, over});
    if (!nextAnswers_.empty()) {
        auto answer = nextAnswers_.front();
        nextAnswers_.pop_front();
        return answer;
    }
    if (fromUtf8(text).count(QLatin1Char('\n')) >= kLongMessageLines)
        return showLongMessage(over, fromUtf8(text), fromUtf8(title), buttons);
    QMessageBox box(qtIcon(icon), fromUtf8(title), fromUtf8(text), qtButtons(buttons), over);
    box.setDefaultButton(safeDefault(buttons));
    box.setEscapeButton(safeDefault(buttons));
    return answerOf(box.exec());
}

QString WindowInterface::askText(const QString& prompt, const QString& title, bool hidden) {
    if (!nextTexts_.empty()) {
        const QString answer = nextTexts_.front();
        nextTexts_.pop_front();
        return answer;
    }
    bool ok = false;
    const QString text = QInputDialog::getText(
        window_, title, prompt, hidden ? QLineEdit::Password : QLineEdit::Normal, QString(), &ok);
    return ok ? (text.isNull() ? QStringLiteral("") : text) : QString();
}

void WindowInterface::setLabel(engine::Label label, std::string_view text) {
    if (auto it = labels_.find(label); it != labels_.end() && it->second)
        it->second->setText(fromUtf8(text));
}

void WindowInterface::setLabelVisible(engine::Label label, bool visible) {
    if (auto it = labels_.find(label); it != labels_.end() && it->second)
        it->second->setVisible(visible);
}

void WindowInterface::showOutput(std::string_view text) {
    if (!outputText_)
        return;
    // The file just written, from its start: an earlier run's text goes.
    outputText_->setPlainText(fromUtf8(text));
    outputText_->moveCursor(QTextCursor::Start);
    if (outputTabs_)
        outputTabs_->setCurrentIndex(outputTab_);
}

void WindowInterface::warn(engine::WarningKind kind, std::string_view text) {
    (kind == engine::WarningKind::RejectedLine ? rejectedLines_ : conversionWarnings_)
        << fromUtf8(text);
}

QStringList WindowInterface::takeWarnings(engine::WarningKind kind) {
    QStringList taken;
    taken.swap(kind == engine::WarningKind::RejectedLine ? rejectedLines_ : conversionWarnings_);
    return taken;
}

void WindowInterface::progress(engine::Stage stage, std::int64_t done, std::int64_t total) {
    if (!progress_)
        return;
    if (stage == engine::Stage::Import) {
        // Bytes may pass what an int holds: the bar counts thousandths of the file.
        progress_->setRange(0, 1000);
        progress_->setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 0);
        progress_->setFormat(QStringLiteral("Lettura del file: %p%"));
    } else {
        progress_->setRange(0, static_cast<int>(std::max<std::int64_t>(total, 1)));
        progress_->setValue(static_cast<int>(done));
        progress_->setFormat(stage == engine::Stage::Check
                                 ? QStringLiteral("Verifica: dipendente %v di %m")
                                 : QStringLiteral("Dipendente %v di %m"));
    }
}

void WindowInterface::processEvents() {
    if (sinceRefresh_.isValid() && sinceRefresh_.elapsed() < kRefreshIntervalMs)
        return;
    QApplication::processEvents();
    sinceRefresh_.start();
}

} // namespace quilvarte::gui

#include "CodesTab.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace quilvarte::gui {
namespace {

template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel* caption(const QString& text, const char* name, QWidget* buddy) {
    auto* label = named(new QLabel(text), name);
    label->setBuddy(buddy);
    return label;
}

QLineEdit* field(const char* name) {
    return named(new QLineEdit, name);
}

QGroupBox* variableFrame() {
    auto* frame = named(new QGroupBox(QStringLiteral("Giustificativi Zelto")), "Frame4");
    auto* form = new QFormLayout(frame);
    auto* code = field("CodiceVariabile");
    auto* description = field("txtDescrizione");
    form->addRow(caption(QStringLiteral("Codice"), "lblCodiceVariabile", code), code);
    form->addRow(caption(QStringLiteral("Descrizione"), "lblDescrizione", description),
                 description);
    return frame;
}

QGroupBox* payslipFrame() {
    auto* frame = named(new QGroupBox(QStringLiteral("Codici per cedolini")), "Frame2");
    auto* form = new QFormLayout(frame);
    auto* code1 = field("txtCodiceMensile");
    auto* code2 = field("CodiceNumericoSecondario");
    auto* mode = named(new QComboBox, "cboConversioneRisultatoTot");
    form->addRow(caption(QStringLiteral("Codice Paghe 1"), "lblCodiceMensile", code1), code1);
    form->addRow(caption(QStringLiteral("Codice Paghe 2"), "lblCodiceNumericoSecondario", code2),
                 code2);
    form->addRow(caption(QStringLiteral("Conversione"), "lblConversioneRisultatoTot", mode), mode);
    return frame;
}

QGroupBox* bookFrame() {
    auto* frame = named(new QGroupBox(QStringLiteral("Codici Libro unico")), "Frame3");
    auto* form = new QFormLayout(frame);
    auto* code3 = field("txtCodiceGiornaliero");
    auto* code4 = field("Text_codice4");
    auto* code5 = field("Text8");
    auto* workers = field("txtCodiceOperaio");
    auto* mode = named(new QComboBox, "cboConversioneRisultato");
    form->addRow(caption(QStringLiteral("Codice Paghe 3"), "lblCodiceGiornaliero", code3), code3);
    form->addRow(caption(QStringLiteral("Codice Paghe 4"), "lblCodice4", code4), code4);
    form->addRow(
        caption(QStringLiteral("Voce maggiorazione per accantonamento"), "lblText8", code5), code5);
    form->addRow(caption(QStringLiteral("Voce per operai"), "lblCodiceOperaio", workers), workers);
    form->addRow(caption(QStringLiteral("Conversione"), "lblConversioneRisultato", mode), mode);
    form->addRow(named(new QPushButton(QStringLiteral("Aggiorna conversione")),
                       "cmdAggionraConversioneRisultato"));
    return frame;
}

QGroupBox* layoutFrame() {
    auto* frame = named(new QGroupBox(QStringLiteral("Tracciato")), "fraTracciato");
    auto* grid = new QGridLayout(frame);
    auto* names = named(new QListWidget, "lstTracciato");
    auto* codes = named(new QListWidget, "lstCodiceTracciato");
    auto* id = field("txtIDTracciato");
    auto* description = field("txtTracciatoDescrizione");
    names->setMaximumHeight(90);
    codes->setMaximumHeight(90);
    codes->setMaximumWidth(60);
    grid->addWidget(names, 0, 0, 1, 3);
    grid->addWidget(codes, 0, 3);
    grid->addWidget(caption(QStringLiteral("Codice"), "lblIDTracciato", id), 1, 0);
    grid->addWidget(id, 1, 1, 1, 3);
    grid->addWidget(caption(QStringLiteral("Descrizione"), "lblTracciatoDescrizione", description),
                    2, 0);
    grid->addWidget(description, 2, 1, 1, 3);
    grid->addWidget(named(new QPushButton(QStringLiteral("Nuovo")), "cmdNuovoTracciato"), 3, 1);
    grid->addWidget(named(new QPushButton(QStringLiteral("Elimina")), "cmdEliminaTracciato"), 3, 2);
    return frame;
}

QGroupBox* buttonsFrame() {
    auto* frame = named(new QGroupBox, "fraPulsanti");
    auto* grid = new QGridLayout(frame);
    const std::pair<const char*, const char*> buttons[] = {
        {"Importa .txt", "cmdImportaTxt"},         {"Esporta .csv", "cmdEsportaCsv"},
        {"Esporta .txt", "cmdEsportaTxt"},         {"Aggiorna", "cmdAggiornaVariabile"},
        {"Allinea da zelto", "cmdAllineaDaZelto"}, {"Aggiorna lista", "cmdAggiornaLista"},
        {"Solo attivi", "cmdSoloAttivi"},
    };
    int i = 0;
    for (const auto& [text, name] : buttons) {
        grid->addWidget(named(new QPushButton(QString::fromUtf8(text)), name), i / 2, i % 2);
        ++i;
    }
    return frame;
}

} // namespace

QWidget* buildCodesTab(QWidget* parent) {
    auto* page = new QWidget(parent);

    auto* list = named(new QListWidget, "List1");
    QFont courier(QStringLiteral("Courier"));
    courier.setStyleHint(QFont::TypeWriter);
    list->setFont(courier);

    auto* search = field("Text5");
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(caption(QStringLiteral("Ricerca per codice"), "Label13", search));
    searchRow->addWidget(search);

    auto* moveRow = new QHBoxLayout;
    moveRow->addWidget(named(new QLabel(QStringLiteral("Spostamento")), "Label15"));
    moveRow->addWidget(named(new QPushButton(QStringLiteral("Indietro")), "cmdIndietro"));
    moveRow->addWidget(named(new QPushButton(QStringLiteral("Avanti")), "cmdAvanti"));

    // The list with its search and navigation on the left; the variable's detail,
    // then the layout frames, in columns beside it, so the tab fits a laptop screen.
    auto* left = new QVBoxLayout;
    left->addLayout(searchRow);
    left->addLayout(moveRow);
    left->addWidget(list, 1);

    auto* detail = new QVBoxLayout;
    detail->addWidget(variableFrame());
    detail->addWidget(payslipFrame());
    detail->addWidget(bookFrame());
    detail->addStretch();

    auto* layouts = new QVBoxLayout;
    layouts->addWidget(layoutFrame());
    layouts->addWidget(buttonsFrame());
    layouts->addStretch();

    auto* row = new QHBoxLayout(page);
    row->addLayout(left, 1);
    row->addLayout(detail);
    row->addLayout(layouts);
    return page;
}

} // namespace quilvarte::gui

/*
 * Lets the user define, for one entity, the three signature blocks printed on reports: whether
 * each is shown, and its name, cargo and CPF. The constructor builds three like panels in a loop
 * and stores their widgets in members by position; painel maps a position back to them for the
 * other methods. Showing the dialog normalizes VarCodEMP, prepares the signature store and fills
 * the panels, so the caller sets VarCodEMP beforehand. Choosing a role refills one panel on
 * screen, and Confirmar hands the three blocks to the store together.
 */
#include "reports/define_assina.h"

#include "common/caixa_alta.h"
#include "platform/dataset/dataset_error.h"
#include "platform/db/win1252.h"
#include "platform/widgets/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

const QString Atencao = QStringLiteral("Atenção");

QString u8(const char* texto) {
    return QString::fromUtf8(texto);
}

}  // namespace

TFDefineAssina::TFDefineAssina(TDM& dm, QWidget* owner) : QDialog(owner), dm_(dm), assinaturas_(dm) {
    setObjectName(QStringLiteral("TFDefineAssina"));
    const QString titulo = u8("Definições de Assinaturas para os Relatórios");
    setWindowTitle(titulo);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    auto* layout = new QVBoxLayout(this);
    auto* banner = new QLabel(titulo, this);
    QFont fonte = banner->font();
    fonte.setBold(true);
    fonte.setPointSizeF(fonte.pointSizeF() * 1.3);
    banner->setFont(fonte);
    layout->addWidget(banner);
    LabEMP = new QLabel(this);
    LabEMP->setObjectName(QStringLiteral("LabEMP"));
    layout->addWidget(LabEMP);

    // The order must match positions 0, 1 and 2 of PosicaoAssinatura: the code goes into the
    // object names, while the position picks the title and the members.
    const char* codigos[] = {"ESQ", "CEN", "DIR"};
    for (int i = 0; i < 3; ++i) {
        const QString c = QString::fromLatin1(codigos[i]);
        auto* caixa = new QGroupBox(AssinaturasEntidade::TituloPainel(PosicaoAssinatura(i)), this);
        auto* grade = new QGridLayout(caixa);
        auto* check = new QCheckBox(QStringLiteral("Mostrar Assinatura no Relatorio"), caixa);
        check->setObjectName(QStringLiteral("Check") + c);
        check->setChecked(true);
        auto* tipo = new QComboBox(caixa);
        tipo->setObjectName(QStringLiteral("ComboTipo") + c);
        // Filled before the connect below: the first item becomes current here, and with the
        // signal already wired that change would read the store before VarCodEMP is set.
        tipo->addItems(AssinaturasEntidade::Papeis());
        // No width of their own: a text longer than its field is refused whole at Confirmar.
        auto novoEdit = [&](const QString& nome) {
            auto* e = new QLineEdit(caixa);
            e->setObjectName(nome + c);
            LigaCaixaAlta(e);
            return e;
        };
        QLineEdit* nome = novoEdit(QStringLiteral("EdtNome"));
        QLineEdit* cargo = novoEdit(QStringLiteral("EdtCargo"));
        QLineEdit* cpf = novoEdit(QStringLiteral("EdtCpf"));
        grade->addWidget(check, 0, 0, 1, 2);
        grade->addWidget(new QLabel(QStringLiteral("Redefinir para:"), caixa), 1, 0);
        grade->addWidget(tipo, 1, 1);
        grade->addWidget(new QLabel(QStringLiteral("Nome:"), caixa), 2, 0);
        grade->addWidget(nome, 2, 1);
        grade->addWidget(new QLabel(QStringLiteral("Cargo:"), caixa), 3, 0);
        grade->addWidget(cargo, 3, 1);
        grade->addWidget(new QLabel(QStringLiteral("CPF:"), caixa), 4, 0);
        grade->addWidget(cpf, 4, 1);
        layout->addWidget(caixa);

        const auto pos = PosicaoAssinatura(i);
        switch (pos) {
            case PosicaoAssinatura::ESQ:
                CheckESQ = check, ComboTipoESQ = tipo, EdtNomeESQ = nome, EdtCargoESQ = cargo,
                EdtCpfESQ = cpf;
                break;
            case PosicaoAssinatura::CEN:
                CheckCEN = check, ComboTipoCEN = tipo, EdtNomeCEN = nome, EdtCargoCEN = cargo,
                EdtCpfCEN = cpf;
                break;
            case PosicaoAssinatura::DIR:
                CheckDIR = check, ComboTipoDIR = tipo, EdtNomeDIR = nome, EdtCargoDIR = cargo,
                EdtCpfDIR = cpf;
                break;
        }
        // ComboTipoESQChange, ComboTipoCENChange, ComboTipoDIRChange
        connect(tipo, &QComboBox::currentIndexChanged, this,
                [this, pos, tipo](int) { RedefineAssinatura(pos, tipo->currentText()); });
    }

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    RzBitBtn3 = new QPushButton(QStringLiteral("Fechar"), this);
    RzBitBtn3->setObjectName(QStringLiteral("RzBitBtn3"));
    BtnConfirma = new QPushButton(QStringLiteral("Confirmar"), this);
    BtnConfirma->setObjectName(QStringLiteral("BtnConfirma"));
    botoes->addWidget(RzBitBtn3);
    botoes->addWidget(BtnConfirma);
    layout->addLayout(botoes);
    connect(RzBitBtn3, &QPushButton::clicked, this, &TFDefineAssina::RzBitBtn3Click);
    connect(BtnConfirma, &QPushButton::clicked, this, &TFDefineAssina::BtnConfirmaClick);
}

// Spontaneous show events come from the window system, for instance on restoring a minimized
// window. Skipping them keeps such an event from reloading the blocks over unconfirmed texts.
void TFDefineAssina::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

TFDefineAssina::Painel TFDefineAssina::painel(PosicaoAssinatura p) const {
    switch (p) {
        case PosicaoAssinatura::ESQ:
            return {CheckESQ, ComboTipoESQ, EdtNomeESQ, EdtCargoESQ, EdtCpfESQ};
        case PosicaoAssinatura::CEN:
            return {CheckCEN, ComboTipoCEN, EdtNomeCEN, EdtCargoCEN, EdtCpfCEN};
        case PosicaoAssinatura::DIR:
            break;
    }
    return {CheckDIR, ComboTipoDIR, EdtNomeDIR, EdtCargoDIR, EdtCpfDIR};
}

// The code is normalized first because the label, the loads and the later save use it as their
// key.
void TFDefineAssina::FormShow() {
    VarCodEMP = AssinaturasEntidade::NormalizaCodigo(VarCodEMP);
    LabEMP->setText(assinaturas_.RotuloEmpresa(VarCodEMP));
    assinaturas_.PreparaArquivo();
    CarregaAssinatura(std::nullopt);
}

// Writes a block into one panel. comTipo is false when a single panel is reloaded in answer to its
// own combo, whose choice must then stay as the user made it.
void TFDefineAssina::mostra(PosicaoAssinatura p, const BlocoAssinatura& b, bool comTipo) {
    const Painel w = painel(p);
    w.check->setChecked(b.faz);
    w.nome->setText(b.nome);
    w.cargo->setText(b.cargo);
    w.cpf->setText(b.cpf);
    if (comTipo) {
        // Without the blocker a changed index would run RedefineAssinatura, which would replace
        // the texts set just above.
        const QSignalBlocker bloqueio(w.tipo);
        // An index outside the list falls back to 0: with 5 entries, both 7 and -1 select the
        // first.
        w.tipo->setCurrentIndex(b.tipo >= 0 && b.tipo < w.tipo->count() ? b.tipo : 0);
    }
}

// Without a position the three panels and their combos are refreshed; with one, that panel alone,
// leaving its combo. When nothing is stored, a default block is shown.
void TFDefineAssina::CarregaAssinatura(std::optional<PosicaoAssinatura> P) {
    const std::optional<BlocosAssinatura> blocos = assinaturas_.Carrega(VarCodEMP);
    for (int i = 0; i < 3; ++i) {
        const auto p = PosicaoAssinatura(i);
        if (P && *P != p) continue;
        mostra(p, blocos ? (*blocos)[size_t(i)] : BlocoAssinatura{}, !P);
    }
}

// Copies the person stored for a role into the panel's texts. An empty role, or one without a
// stored person, brings back the saved block and so discards unconfirmed edits in that panel.
void TFDefineAssina::RedefineAssinatura(PosicaoAssinatura P, const QString& papel) {
    if (papel.isEmpty()) {
        CarregaAssinatura(P);
        return;
    }
    const std::optional<BlocoAssinatura> b = assinaturas_.DoPapel(VarCodEMP, papel);
    if (!b) {
        CarregaAssinatura(P);
        return;
    }
    // The check box stays as it is: a role supplies the texts, not whether the signature is shown.
    const Painel w = painel(P);
    w.nome->setText(b->nome);
    w.cargo->setText(b->cargo);
    w.cpf->setText(b->cpf);
}

// The texts go to the store as typed, and the store decides whether to refuse them. The dialog
// stays open after a refusal and after a success.
void TFDefineAssina::BtnConfirmaClick() {
    BlocosAssinatura blocos;
    for (int i = 0; i < 3; ++i) {
        const Painel w = painel(PosicaoAssinatura(i));
        blocos[size_t(i)] = {w.check->isChecked(), w.nome->text(), w.cargo->text(), w.cpf->text(),
                             w.tipo->currentIndex()};
    }
    try {
        assinaturas_.Grava(VarCodEMP, blocos);
    } catch (const ds::DatasetError& e) {
        // A file that cannot be written goes to the application's handler.
        if (e.kind() == ds::DatasetError::Kind::FileWrite) throw;
        recusa(e);
        return;
    }
    ui::Dialogs::current().information(Atencao, QStringLiteral("Salvo com Sucesso!"), this);
}

void TFDefineAssina::recusa(const ds::DatasetError& e) {
    // The edit that holds the refused text keeps it and takes the focus.
    QLineEdit* foco = nullptr;
    for (int i = 0; i < 3 && !foco; ++i) {
        const auto p = PosicaoAssinatura(i);
        const Painel w = painel(p);
        const QString s = AssinaturasEntidade::Sufixo(p);
        const std::pair<QLineEdit*, QString> campos[] = {{w.nome, QStringLiteral("NOME_") + s},
                                                         {w.cargo, QStringLiteral("CARGO_") + s},
                                                         {w.cpf, QStringLiteral("CPF_") + s}};
        for (const auto& [edit, campo] : campos) {
            // An error that names its field is matched by the name built from prefix and position,
            // ignoring case. Otherwise the first text that Windows-1252 cannot represent, even
            // after composition, is taken.
            const bool este = e.hasFieldProblem() ? campo.compare(e.problemField(), Qt::CaseInsensitive) == 0
                                                  : !db::isWin1252(db::composedForWin1252(edit->text()));
            if (este) {
                foco = edit;
                break;
            }
        }
    }
    const QString texto = e.hasFieldProblem()
                              ? e.problemMessage(AssinaturasEntidade::RotuloCampo(e.problemField()))
                              : e.message();
    ui::Dialogs::current().warning(Atencao, texto, this);
    if (foco) foco->setFocus();
}

void TFDefineAssina::RzBitBtn3Click() {
    reject();
}

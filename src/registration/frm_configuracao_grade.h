#pragma once

#include "common/primeira_exibicao.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QKeyEvent;
class QPushButton;
class QTableView;
class TDM;

namespace ds {
class ClientDataset;
class DatasetTableModel;
}  // namespace ds

// Grid-configuration form: an editable grid over a client dataset, filtered by an entity combo
// (and, on some screens, a month combo), saved as a whole by BtnConfirma ("Gravar" or
// "Confirmar"); nothing reaches the database before the save, and closing without saving drops
// the edits.
//
// A screen derives from it with its options and, in its constructor:
//   - sets SqlBase (the SELECT up to its WHERE conditions), AliasTabela (the alias whose
//     ".empresa" the entity combo filters, empty for a plain "empresa"), OrderBy, the grid's
//     columns (DsDados->setColumns) and the fields a clerk may edit in it
//     (DsDados->setEditableFields; none by default: what identifies a row or comes from the
//     accounts is shown only);
//   - overrides condicaoMes() when it has a month combo ("01".."12" in, an " and ..." out);
//   - sets LimiteErrosGravacao (-1 no limit, the default) and MensagemSucesso when it words it
//     otherwise; overrides teclaGrade() for its picker keys and DELETE, aposGravar() to reload.
// The entity combo is filled on show (" - " separated, four-digit numbers) and, with
// Opcoes::preseleciona, set to the export window's last entity (and month); a blank combo lists
// every entity's rows. A refused save shows one box: "Erro ao Gravar o Registro!" and the reason of
// the first refused row (msg_registro::ComMotivo); the error count goes to ResultadoGravacao.
class TFrmConfiguracaoGrade : public QDialog {
    Q_OBJECT
  public:
    struct Opcoes {
        bool comboEntidade = true;
        bool comboMes = false;
        bool preseleciona = true;  // from KAVROPARAM.INI
        QString legendaGravar = QStringLiteral("&Gravar");
    };
    TFrmConfiguracaoGrade(TDM& dm, ds::ClientDataset& dados, const Opcoes& opcoes, QWidget* owner = nullptr);
    ~TFrmConfiguracaoGrade() override;

    ds::ClientDataset& Dados() const { return *dados_; }

    QComboBox* ComboEntidade = nullptr;  // null without an entity combo
    QComboBox* ComboMes = nullptr;       // null without a month combo
    QTableView* DBGrid1 = nullptr;
    ds::DatasetTableModel* DsDados = nullptr;
    QPushButton* BtnConfirma = nullptr;
    QPushButton* BtnFechar = nullptr;

    QString SqlBase;
    QString AliasTabela;
    QString OrderBy;
    int LimiteErrosGravacao = -1;
    QString MensagemSucesso = QStringLiteral("Salvo com sucesso!");

    // Handlers.
    void FormShow();
    void ComboChange();  // reloads with the combos' conditions
    void BtnConfirmaClick();
    void BtnFecharClick();

    // The command text the combos give now.
    QString comandoAtual() const;

  protected:
    void showEvent(QShowEvent* event) override;
    // Loading on the screen's first show only (FormShow); screens with steps of their own on show
    // add them here. A later show (the window restored after a minimise) keeps the pending work.
    virtual void carrega() { FormShow(); }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int resultado) override;  // drops unsaved edits and closes the dataset
    virtual QString condicaoMes(const QString& /*mes*/) const { return {}; }
    // A key pressed in the grid; true when the screen handled it.
    virtual bool teclaGrade(QKeyEvent* /*tecla*/) { return false; }
    virtual void aposGravar() {}
    TDM& dm() const { return *dm_; }

  private:
    PrimeiraExibicao exibicao_;
    TDM* dm_;
    ds::ClientDataset* dados_;
    Opcoes opcoes_;
};

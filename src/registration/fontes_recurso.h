#pragma once

// Funding sources of expense items, bank accounts and revenue items that the court does not
// accept: the check that lists them, the pickers that choose the right parts and the correction
// that writes the picks back into DESDIS/DESORC, DESCON and RECORC/RECDIS.

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/sql_provider.h"
#include "registration/frm_configuracao_grade.h"

#include <QColor>
#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TDM;

namespace ds {
class DatasetTableModel;
}

namespace fontes_recurso {

inline const QString kArquivoErros = QStringLiteral("ERROS_FONTERECURSO.XML");
inline const QString kMarcaGrupo = QStringLiteral("X");
inline const QString kMarcaEspecificacao = QStringLiteral("XX");
inline const QString kMarcaDetalhamento = QStringLiteral("XXX");

// Fields of the error list, in order (the Boolean flags and the criteria are internal).
void DefineCamposLista(ds::ClientDataset& lista);

// A part passes a fixed list when its text occurs anywhere in the list's text ("1" passes the
// especificação list through "'01'"); an empty part never does.
bool ParteValida(const QString& parte, const QString& lista);

// "Grupo ", "Especificação ", "Detalhamento " for the wrong parts in this order, then "Inválido".
QString TextoErro(bool grupo, bool especificacao, bool detalhamento);

// One source combination that the court allows for a revenue code.
struct Combinacao {
    QString grupo;
    QString especificacao;
    QString detalhamento;  // "XXX" any detail, "5XX" any detail beginning with "5"
};

// The test of a revenue item's source against its code's combinations (which must not be empty).
struct AvaliacaoReceita {
    bool erroGrupo = false;
    bool erroEspecificacao = false;
    bool erroDetalhamento = false;
    // The codes the pickers may offer, each in single quotes, comma-separated.
    QString criterioGrupo;
    QString criterioEspecificacao;
    QString criterioDetalhamento;
    bool algumErro() const { return erroGrupo || erroEspecificacao || erroDetalhamento; }
};
AvaliacaoReceita AvaliaReceita(const std::vector<Combinacao>& combinacoes, const QString& grupo,
                               const QString& especificacao, const QString& detalhamento);

// The check and the correction over the error list, on the data module's connection.
class ConsistenciaFontes {
  public:
    // PastaDados: folder of path code "D" (work file); PastaTabelas: folder "TD" (court table).
    ConsistenciaFontes(TDM& dm, ds::ClientDataset& lista, const QString& PastaDados,
                       const QString& PastaTabelas, QWidget* parent = nullptr);

    // Rebuilds the list from the database; ends sorted and on the first row.
    void Verifica();
    // Writes the picked parts of every row, then (when all were written) says so and checks
    // again. False when a statement failed: the rows before it stay written.
    bool Corrige();

    // Assignments of the current row's picked parts (" FONGRUPO = '1', FONCODIGO = '01'"); empty
    // when nothing was picked for a wrong part.
    QString Atribuicoes() const;

    // Background of a cell of the list (recNo 1-based): nothing when drawn normally.
    std::optional<QColor> CorCelula(int recNo, const QString& campo) const;

  private:
    void preparaArquivo();
    void verificaDespesasEBancos();
    bool verificaReceitas();
    void acrescenta(const QString& tipo, const QString& categoria, const QVariant& empresa,
                    const QString& ficha, const QString& grupo, const QString& especificacao,
                    const QString& detalhamento, const QString& subDetalhamento, bool erroGrupo,
                    bool erroEspecif, bool erroDetalhe, bool erroCatec, const QString& erro,
                    const AvaliacaoReceita* criterios);
    void garanteCodigoVinculo(const QString& grupo);
    qint64 executa(const QString& sql);  // the rows the statement changed

    TDM& dm_;
    ds::ClientDataset& lista_;
    QString pastaDados_;
    QString pastaTabelas_;
    QWidget* parent_;
};

}  // namespace fontes_recurso

// Picker of a funding-source group ("FONGRUPO") or especificação ("FONCODIGO"); on OK the caller
// reads CODIGO of CdsLocaliza.
class TFrmPesqFonteRecurso : public QDialog {
    Q_OBJECT
  public:
    explicit TFrmPesqFonteRecurso(TDM& dm, QWidget* owner = nullptr);
    ~TFrmPesqFonteRecurso() override;  // closes CdsLocaliza

    QString vsTipoPesquisa;  // "FONGRUPO" or "FONCODIGO"
    QString vsCriterio;      // allowed codes ("'01','02'"), may be empty

    ds::SqlProvider DspLocaliza;
    ds::ClientDataset CdsLocaliza{QStringLiteral("CdsLocaliza")};
    ds::DatasetTableModel* DsLocaliza = nullptr;
    QLabel* LabTitulo = nullptr;
    QTableView* DBGrid1 = nullptr;
    QPushButton* BtnConfirmar = nullptr;
    QPushButton* BtnCancelar = nullptr;

    // The list's command text for the current search type and criterion.
    QString ComandoPesquisa() const;
    void FormShow();

  protected:
    void showEvent(QShowEvent* event) override;
};

// Picks of the group and especificação pickers: the chosen code, nothing when cancelled. Tests
// may replace it.
using SeletorFonteRecurso =
    std::function<std::optional<QString>(const QString& tipo, const QString& criterio, QWidget* owner)>;
SeletorFonteRecurso& EscolheFonteRecurso();

// The error list, built before the form's grid binds to it.
struct DadosConfigFonteRecurso {
    ds::ClientDataset CdsFichas{QStringLiteral("CdsFichas")};
};

// "Configurar Fonte de Recurso": the list of wrong sources, corrected through the pickers (F2 group,
// F3 especificação, F4 detail and sub-detail) and written back by "Confirmar". The grid is read only.
class TFrmConfigFonteRecurso : public DadosConfigFonteRecurso, public TFrmConfiguracaoGrade {
  public:
    // PastaDados / PastaTabelas: the work file's and the court table's folders; empty: the folders
    // of path codes "D" and "TD".
    explicit TFrmConfigFonteRecurso(TDM& dm, QWidget* owner = nullptr, const QString& PastaDados = {},
                                    const QString& PastaTabelas = {});
    ~TFrmConfigFonteRecurso() override;

    QLabel* LabTitulo = nullptr;
    QLineEdit* CampoPesq = nullptr;
    QLabel* LabLegenda = nullptr;

    void FormShow();
    void BtnConfirmaClick();
    // Picker keys: true when the key opened a picker.
    bool DbgFichasKeyDown(int tecla);
    void DbgFichasTitleClick(int coluna);
    void CampoPesqChange(const QString& texto);

  protected:
    // Not the base's loading: the list comes from the check, not from a command text.
    void carrega() override { FormShow(); }
    bool teclaGrade(QKeyEvent* tecla) override;

  private:
    fontes_recurso::ConsistenciaFontes& consistencia();
    std::unique_ptr<fontes_recurso::ConsistenciaFontes> consistencia_;
    QString pastaDados_, pastaTabelas_;
    void editaLinha(const QString& campo, const QString& valor, const QString& campo2 = {},
                    const QString& valor2 = {});
};

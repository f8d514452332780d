#pragma once

#include "platform/system/pasta_compartilhada.h"

#include "platform/dataset/client_dataset.h"
#include "platform/db/decimal.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>

#include <map>
#include <vector>

class GeraOrdax;

// The registers that carry facts of one run from writer to writer:
// - CdsFR, the bank-balance register (FONTES_RECURSOS.XML in the chosen output folder): per bank
//   account, source of funds and side, what each file moved and what the CTB file declares;
// - CdsChaveLnc, the accounting-entry keys (CHAVE_LNC.XML beside the program): for each entry of
//   the month, the file code and the start of the record line that stands for it;
// - CdsAMP_DSP, the plan actions of the AMP file (AMP_DSP.XML in the data folder), against which
//   the DSP writer checks each budget action.
class RegistrosCruzados {
  public:
    // cdsGerarLnc: the month's accounting entries (the data module's CdsGerarLnc); cdsAux5 and
    // cdsAux6: scratch chains on the connection, used by Confere_Recursos_AMP_DSP.
    RegistrosCruzados(GeraOrdax& geracao, ds::ClientDataset& cdsGerarLnc, ds::ClientDataset& cdsAux5,
                      ds::ClientDataset& cdsAux6);
    ~RegistrosCruzados();
    RegistrosCruzados(const RegistrosCruzados&) = delete;
    RegistrosCruzados& operator=(const RegistrosCruzados&) = delete;

    // ---- what the window gives (set by the run before the writers)
    bool MarcarTodos = false;  // "Marcar/Desmarcar Todos." ticked: every file is generated
    QString PastaSaida;        // the folder chosen on the window (edtLocal)
    QString EdtOrgao, EdtUnidade;
    QString PastaPrograma;  // folder of CHAVE_LNC.XML (the program's folder)
    QString PastaDados;     // folder of AMP_DSP.XML (path code "D")
    // The chosen folder and the data folder as the run holds them: their files are written and
    // read through these handles (null: through PastaSaida and PastaDados as they stand).
    void usaPastas(const compartilhada::Pasta* saida, const compartilhada::Pasta* dados) {
        pastaSaida_ = saida;
        pastaDados_ = dados;
    }
    // The run lets its folders go: the bank-balance register not yet written is written through
    // them first (a failure then is left untold: the run has told its end), and nothing pending is
    // left for later, when no folder is held.
    void soltaPastas();

    static inline const QString kFontesRecursosXml = QStringLiteral("FONTES_RECURSOS.XML");
    static inline const QString kChaveLncXml = QStringLiteral("CHAVE_LNC.XML");
    static inline const QString kAmpDspXml = QStringLiteral("AMP_DSP.XML");
    // The amount columns of CdsFR.
    static const QStringList& ColunasValor();

    // ---- bank-balance register
    ds::ClientDataset CdsFR{QStringLiteral("CdsFR")};
    // Creates the register empty and saves it at once (only when every file is ticked).
    void Cria_Fontes_Recursos();
    // Adds Valor to column Coluna of the row of the key (created when missing), marks the row
    // "ERRO" when its CTB amount differs from the other files' sum, and saves the register. Blank
    // organ and unit take EdtOrgao and EdtUnidade. Codes made of digits are kept in one form (bank
    // 3 digits, agency 4, account 12, type without zeros in front, source 6, organ and unit 2),
    // so that a code written two ways is one key; accounts of type 3, 4 and 5 take the bank
    // file's placeholder numbers (999..., 888..., 777...), which name every account of the type
    // there. Only when every file is ticked.
    void Soma_Fonte_Recurso(const QString& Orgao, const QString& Unidade, const QString& Banco,
                            const QString& Agencia, const QString& Conta, const QString& DigVerif,
                            const QString& TipoConta, const QString& FonteRecurso, const QString& Tipo,
                            const QString& Coluna, const db::Decimal& Valor);
    // Writes the register to its file when it changed since it was last written. Soma_Fonte_Recurso
    // writes it at most once a second; reading it back and destroying the registers write it too.
    void SalvaFontesRecursos();
    // The end of a monthly run: reloads FONTES_RECURSOS.XML of the chosen folder, filtered on the
    // rows marked "ERRO", and answers how many there are (0, register empty, when there is no file).
    int Carrega_Erros_Saldos();
    QString ArquivoFontesRecursos() const;

    // ---- accounting-entry keys
    ds::ClientDataset CdsChaveLnc{QStringLiteral("CdsChaveLnc")};
    // Recreates the register empty and deletes the CHAVE_LNC.XML of an earlier run.
    void Cria_Chave_Lnc();
    // Stores, for every entry of the month that passes VsCriterio, the key VsArquivo + the first
    // VsTamanho characters of the line just written. Nothing when the entries are not loaded.
    void GravaLNC(const QString& VsCriterio, const QString& VsArquivo, const QString& VsTamanho);
    // The stored key of an entry (152 characters), "00" when it has none.
    QString Obter_Chave_Arquivo(const QString& VsSequencia);
    // Saves the register as CHAVE_LNC.XML (the LNC writer, at its end).
    void Salva_Chave_Lnc();

    // ---- plan actions
    ds::ClientDataset CdsAMP_DSP{QStringLiteral("CdsAMP_DSP")};
    // Deletes AMP_DSP.XML and creates the register empty (the AMP writer, before its rows).
    void Cria_AMP_DSP();
    // Appends one action with its resources of the plan's four years (texts cut to their fields).
    void Adiciona_Acao_AMP(const QString& Programa, const QString& Orgao, const QString& Unidade,
                           const QString& Funcao, const QString& Subfuncao, const QString& NaturezaAcao,
                           const QString& ProjAtiv, const db::Decimal& Recurso1, const db::Decimal& Recurso2,
                           const db::Decimal& Recurso3, const db::Decimal& Recurso4);
    // Saves the register as AMP_DSP.XML in the data folder.
    void Salva_AMP_DSP();
    // Reloads AMP_DSP.XML into the register (the DSP writer, when AmpDspCarregado).
    void Carrega_AMP_DSP();
    // Whether the action is in the register; True without looking while AmpDspCarregado is False.
    bool Existe_Acao_AMP(const QString& Programa, const QString& Orgao, const QString& Unidade,
                         const QString& Funcao, const QString& Subfuncao, const QString& NaturezaAcao,
                         const QString& ProjAtiv);
    // Logs an action whose budget differs from its AMP resources of the exercise's plan year.
    void Confere_Recursos_AMP_DSP(const QString& Programa, const QString& Orgao, const QString& Unidade,
                                  const QString& Funcao, const QString& Subfuncao,
                                  const QString& NaturezaAcao, const QString& ProjAtiv);

  private:
    void defineFontesRecursos();
    void defineAmpDsp();
    bool localizaAcao(const QString& Programa, const QString& Orgao, const QString& Unidade,
                      const QString& Funcao, const QString& Subfuncao, const QString& NaturezaAcao,
                      const QString& ProjAtiv);

    GeraOrdax& g_;
    const compartilhada::Pasta* pastaSaida_ = nullptr;
    const compartilhada::Pasta* pastaDados_ = nullptr;
    bool frPendente_ = false;  // CdsFR changed since it was last written
    QElapsedTimer frGravado_;
    // CdsChaveLnc by entry number (the first row of each), made on the first look-up and made again
    // when the register changes; -1: not made.
    QHash<QString, QString> chavesPorSequencia_;
    int chavesIndexadas_ = -1;
    // GravaLNC: the month's entries by the value of a column (rows 1-based, in order): an integer
    // column by its number, a text column by its text without trailing blanks in case-folded form
    // (every row the criterion's equality can pass, whatever its case rule).
    struct IndiceLnc {
        int linhas = -1;
        QHash<QString, std::vector<int>> porValor;
    };
    std::map<int, IndiceLnc> indicesLnc_;
    // Stores the keys through an index when the criterion allows it; false: walk with the filter.
    bool gravaLncPorIndice(const QString& criterio, const QString& chave);
    ds::ClientDataset& cdsGerarLnc_;
    ds::ClientDataset& cdsAux5_;
    ds::ClientDataset& cdsAux6_;
};

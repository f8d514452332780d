#pragma once

#include "export/escritores.h"
#include "export/gera_ordax.h"
#include "export/janela_geracao.h"
#include "export/opcoes_geracao.h"
#include "export/posse_pasta.h"
#include "export/registros_cruzados.h"
#include "export/validadores_tce.h"

#include <QString>

#include <functional>
#include <memory>

class TDM;

// The steps of a run that other parts of the export provide. An empty step does nothing.
struct EtapasGeracao {
    std::function<void(ContextoGeracao&)> Ajusta_Dados_Geracao;     // pre-generation fix-ups
    std::function<void(ContextoGeracao&)> ChecagensConfiguracao;    // log faults, count TotalErros
    std::function<bool(ContextoGeracao&)> Analisa_Inconsistencias;  // true: findings shown, stop
};

// A generation run ("Confirmar" of the export window), without widgets: the window gives its
// choices and shows what the run tells it.
class ExecucaoGeracao {
  public:
    enum class Resultado {
        Parado,     // a check stopped the run before any file
        Concluido,  // files written (with or without errors)
        Cancelado,  // "Fechar" (or the end of the program) stopped it; nothing was packed
        Falhou,     // a file or the archive could not be written; the user was told which
    };

    ExecucaoGeracao(GeraOrdax& kit, TDM& dm, JanelaGeracao& janela, EtapasGeracao etapas = {});

    // Where the run finds its folders: the program's folder (LOG_ERROS.XML, CHAVE_LNC.XML, the
    // developer marker) and the data folder of the fiscal year (KAVROPARAM.INI).
    std::function<QString()> pastaPrograma;
    std::function<QString()> pastaDados;
    std::function<QString()> pastaTabelas;  // the court's code tables
    // The writers of each set (the run's fixed order); replaceable in tests.
    std::vector<Escritor> escritoresAnuais = EscritoresAnuais();
    std::vector<Escritor> escritoresMensais = EscritoresMensais();

    // The whole run. A file that cannot be written, or a file or folder of the output folder that
    // it cannot take as it stands (ErroArquivoPasta), ends it with a message naming it; any
    // other exception from a writer or a query closes the open file, enables "Confirmar" again
    // and is raised to the caller (the global error handler). A run cancelled while it writes
    // (GeracaoCancelada) finishes the file in hand, creates no further file, packs nothing and
    // shows no outcome.
    Resultado BtnConfirmaClick(const OpcoesGeracao& opcoes);

    // Packs into PastaArquivos + Nome + ".ZIP" this run's text files, each only while it is byte
    // for byte what the run closed, and every document the user placed in the folder (ArquivosAZipar).
    // True when the archive was written, otherwise the reason is in erroZip(). When the run lost its
    // folder's hold or a file of the run was changed since it was closed, the files are to be
    // generated again rather than packed by hand (regerar()).
    bool Zipar(const QString& Nome);
    // What the archive packs: this run's text files in their order, the law documents its writers
    // found, then the folder's other files by name and those of its sub-folders (recursively),
    // leaving out the court files of other periods (a set's file code with or without a period,
    // not written by this run), hidden and work files and the archives. Links are listed (the
    // packing refuses them by name) and never descended.
    QStringList ArquivosAZipar() const;
    const QString& erroZip() const { return erroZip_; }
    bool regerar() const { return regerar_; }
    void LOG_GERACAO_ORDAX(const QString& Exercicio, const QString& Mes, const QString& EMPRESA);

    // The validators and registers of the current (or last) run; null before the first run.
    ValidadoresTce* validadores() { return validadores_.get(); }
    RegistrosCruzados* registros() { return registros_.get(); }

  private:
    Resultado executa(const OpcoesGeracao& opcoes);
    bool verificacoesIniciais(const OpcoesGeracao& opcoes);
    void defineEstado(const OpcoesGeracao& opcoes);
    bool verificacoesMensais(const OpcoesGeracao& opcoes);
    bool verificaRateios();
    void executaEscritores(const std::vector<Escritor>& escritores, ContextoGeracao& contexto);
    void finaliza(const OpcoesGeracao& opcoes, bool zipado);
    Resultado encerraCancelada();
    // The folder of the chosen set under the output folder.
    static QString pastaConjunto(const OpcoesGeracao& opcoes);
    // Takes the hold on `pasta` into `posse`; false (the user told who holds it) when another run
    // has it.
    bool tomaPasta(std::unique_ptr<PossePasta>& posse, const QString& pasta);
    // Holds the set's folder (made when missing) and, for the annual set, the data folder.
    bool tomaPastas(const OpcoesGeracao& opcoes);
    // Creates the set's folder `pasta` when missing; a link or anything but a folder in its place
    // raises ErroArquivoPasta naming it, before anything is written there. True when it made it.
    static bool criaPastaArquivos(const QString& pasta);
    // Removes what a packing cut short left in PastaArquivos (the run holds it); a link in the
    // place of one of those files raises ErroArquivoPasta naming it.
    void removeSobras();
    void salvaLog();
    bool existeLinha(const QString& sql);
    QString arquivoPrograma(const QString& nome) const;

    GeraOrdax& kit_;
    TDM& dm_;
    JanelaGeracao& janela_;
    EtapasGeracao etapas_;
    std::unique_ptr<ValidadoresTce> validadores_;
    std::unique_ptr<RegistrosCruzados> registros_;
    QString erroZip_;
    bool regerar_ = false;
    std::unique_ptr<PossePasta> posse_;       // on the set's folder while the run lasts
    std::unique_ptr<PossePasta> posseDados_;  // on the data folder while an annual run lasts
    QString pastaCriada_;                     // the set's folder when this run made it
};

inline constexpr const char* kTituloAplicacao = "TCE/MS - ORDAX";
inline constexpr const char* kSemFinalizacaoDiario = "< SEM FINALIZAÇÃO DO DIARIO >";

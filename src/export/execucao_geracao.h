#pragma once

#include "export/escritores.h"
#include "export/gera_ordax.h"
#include "export/janela_geracao.h"
#include "export/opcoes_geracao.h"
#include "export/posse_pasta.h"
#include "export/registros_cruzados.h"
#include "export/validadores_tce.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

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

    // Packs into Nome + ".ZIP" of the set's folder this run's text files, each only while it is
    // byte for byte what the run closed, and every document the user placed in the folder
    // (ArquivosAZipar), on the run's read thread with the window answering and showing how far it
    // got. True when the archive was written, otherwise the reason is in erroZip() (empty when
    // "Fechar" stopped it: cancelada()). When a file of the run was changed since it was closed,
    // or the run found its folder's hold lost (before it packs, as a renewal finds it, or right
    // before the archive would replace the earlier one), the files are to be generated again
    // rather than packed by hand (regerar()); a lost hold also ends the run as a failure.
    bool Zipar(const QString& Nome);
    // What the archive packs, by name below the set's folder: this run's text files in their
    // order, the law documents its writers found, then the folder's other files by name and those
    // of its sub-folders (recursively, each by a handle of its own), leaving out the court files of
    // other periods (a set's file code with or without a period, not written by this run), hidden
    // and work files and the archives. Links are listed (the packing refuses them by name) and
    // never descended. A name the court's unzip could take for a path or could not read (a
    // backslash, a control character, bytes that are not UTF-8) and a sub-folder that cannot be
    // read are left out and told in deixados().
    QStringList ArquivosAZipar();
    // What the last listing left out, each with why, as the closing message tells it.
    const QStringList& deixados() const { return deixados_; }
    // For tests: called right after the archive was put in place, before the text files go.
    static inline std::function<void()> AposZipar;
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
    // Why the run no longer surely holds its folders (a hold found gone, replaced, another run's,
    // or that could not be confirmed), as the user reads it; empty while it holds them. The hold
    // files are read on the run's read thread, the window answering ("Fechar" stops the wait of a
    // retry).
    QString reservaPerdida();
    // The same, read on the calling thread until `parar`; with `lendo` false only what was found
    // already (by a renewal or an earlier look) counts, and nothing is read.
    QString situacaoReservas(bool lendo, const std::atomic<bool>* parar = nullptr) const;
    static QString textoReservaPerdida(const QString& pasta, const PossePasta::Situacao& situacao);
    // The first renewal of `posse` that failed, written to the run's log as a warning (once).
    void avisaFalhaRenovacao(const std::unique_ptr<PossePasta>& posse, const QString& pasta);
    // The run's closed files that no longer stand at their names as it closed them (another file,
    // none, another size), by path, and those that could not be looked at (path and why); a stat
    // each, on the run's read thread until `parar`.
    struct Conferencia {
        QStringList trocados;
        QStringList naoConferidos;
    };
    Conferencia confereArquivos(const std::atomic<bool>& parar) const;
    // After the archive was put in place: each text file of the run removed while it still is the
    // file the run closed; anything else at its name is left, and named in the log.
    void removeArquivosCompactados();
    Resultado encerraCancelada();
    // The folder of the chosen set under the output folder.
    static QString pastaConjunto(const OpcoesGeracao& opcoes);
    // Takes the hold on `pasta` into `posse`; false (the user told who holds it) when another run
    // has it.
    bool tomaPasta(std::unique_ptr<PossePasta>& posse, const compartilhada::Pasta& pasta);
    // Holds the set's folder (made when missing) and, for the annual set, the data folder.
    bool tomaPastas(const OpcoesGeracao& opcoes);
    // Opens the chosen output folder and the set's folder in it (made when missing); a link or
    // anything but a folder in the set's folder's place, or a folder that cannot be made or opened,
    // raises ErroArquivoPasta naming it (and why), before anything is written there.
    void abrePastas(const OpcoesGeracao& opcoes);
    // Removes what a packing cut short left in the set's folder (the run holds it).
    void removeSobras();
    // The closing word on the packing: what was left out of the archive, and the documents packed
    // when one of them is unusually large.
    void avisaDocumentos();
    // The set's folder renamed or replaced while the run went on (the run wrote on in the folder it
    // held): the user is told where the files are.
    void avisaPastaMovida();
    void salvaLog();
    bool existeLinha(const QString& sql);
    // What ArquivosAZipar's walk of the set's folder shares.
    struct Listagem {
        QStringList& arquivos;
        const QSet<QString>& listados;  // this run's files and documents, listed first
        const QRegularExpression& arquivoTribunal;
        const QRegularExpression& trabalho;
    };
    // Lists the files of `pasta` (named below the set's folder with `prefixo`) and of its
    // sub-folders into `l`; what it leaves out goes to deixados_.
    void listaPasta(const compartilhada::Pasta& pasta, const QString& prefixo, Listagem& l);
    // A folder that could not be read, left out of the archive.
    void deixaPasta(const QString& caminho, int erro);
    // Whether `nome` of `pasta` is a regular file with another name too: then left out and told.
    bool segundoNome(const compartilhada::Pasta& pasta, const QString& nome);
    QString arquivoPrograma(const QString& nome) const;

    GeraOrdax& kit_;
    TDM& dm_;
    JanelaGeracao& janela_;
    EtapasGeracao etapas_;
    std::unique_ptr<ValidadoresTce> validadores_;
    std::unique_ptr<RegistrosCruzados> registros_;
    QString erroZip_;
    bool regerar_ = false;
    QString perda_;  // the folder's hold found lost while packing: why (the run is not recorded)
    std::unique_ptr<PossePasta> posse_;       // on the set's folder while the run lasts
    std::unique_ptr<PossePasta> posseDados_;  // on the data folder while an annual run lasts
    // The folders the run works in, each opened once and held while it lasts: every step names
    // its files relative to them, never finding a folder again by its path.
    compartilhada::Pasta pastaSaida_;     // the chosen output folder (FONTES_RECURSOS.XML)
    compartilhada::Pasta pastaConjunto_;  // BALANCETE or PPA_LDO_LOA in it
    compartilhada::Pasta pastaDados_;     // the data folder, in an annual run (AMP_DSP.XML)
    QString nomeConjunto_;                // the set's folder's name when this run made it
    QStringList deixados_;
    QStringList segundosNomes_;           // of deixados_, the second names of other files
    QStringList naoVistos_;               // of deixados_, what could not be looked at
    QHash<QString, qint64> tamanhos_;     // of the documents listed to pack, by name
    QStringList documentosCompactados_;   // the documents of the last archive written
};

inline constexpr const char* kTituloAplicacao = "TCE/MS - ORDAX";
inline constexpr const char* kSemFinalizacaoDiario = "< SEM FINALIZAÇÃO DO DIARIO >";

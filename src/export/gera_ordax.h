#pragma once

#include "export/export_view.h"
#include "export/field_format.h"
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/work_pulse.h"
#include "platform/db/connection.h"
#include "platform/db/decimal.h"
#include "platform/db/read_worker.h"
#include "platform/system/pasta_compartilhada.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

// A file of the run could not be created or written: the disk is full, the folder is gone or
// may not be written. Names the file and says why, in the user's words.
class ErroGravacaoArquivo : public std::runtime_error {
  public:
    ErroGravacaoArquivo(const QString& arquivo, const QString& motivo);
    const QString& arquivo() const { return arquivo_; }
    const QString& motivo() const { return motivo_; }
    QString mensagem() const;

  private:
    QString arquivo_;
    QString motivo_;
};

// A file of the output folder that the run cannot take as it stands (a link, not a regular file,
// larger than its content can be, not what it should hold): names it and says why.
class ErroArquivoPasta : public std::runtime_error {
  public:
    explicit ErroArquivoPasta(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), mensagem_(mensagem) {}
    const QString& mensagem() const { return mensagem_; }

  private:
    QString mensagem_;
};

// Saves a dataset as a work file of the run (XML packet) by the dataset's own save; a file that
// cannot be written raises ErroGravacaoArquivo naming it and saying why.
void GravaArquivoTrabalho(ds::ClientDataset& dados, const QString& arquivo);

// A read of the run cut short by "Fechar": the run ends as a cancelled one.
struct LeituraInterrompida {};

// The export engine: the generation state shared by the run and every file writer, and the
// record kit through which writers create, fill and close their files and log faults.
// Widget-free; what the window shows goes through ExportView.
class GeraOrdax {
  public:
    // `cdsAux` is the scratch dataset that writers walk (the data module's CdsAux).
    GeraOrdax(ExportView& view, ds::ClientDataset& cdsAux);
    ~GeraOrdax();
    GeraOrdax(const GeraOrdax&) = delete;
    GeraOrdax& operator=(const GeraOrdax&) = delete;

    // ---- generation state
    QString NomeArquivo;
    QString ArquivoTXT;
    QString RegistroAtual;
    int SequenciaLinha = 1;
    int LinhasArquivo = 0;
    QString UltimaLinha;
    bool LogAdvertencia = false;
    QString StatusArquivo;
    int ErrosArquivo = 0;
    int TotalErros = 0;
    int ErrosDuplicados = 0;
    bool GeracaoCancelada = false;
    QString PastaArquivos;  // ends with "/"; names the folder in messages
    // The folder the files are created in, held by the run (null: PastaArquivos opened as it stands
    // when the first file is created, without following a link in its place).
    void usaPasta(const compartilhada::Pasta* pasta);
    // The folder of the files; raises ErroGravacaoArquivo naming it when it cannot be opened.
    const compartilhada::Pasta& pastaArquivos();
    QString TipoArquivo;
    QString MesReferencia;
    QString AnoExercicio;
    QString MesAno;
    QString EmpresaGeracao;
    QString DataInicial, DataFinal;
    QString DataInicialSQL, DataFinalSQL;
    QString CodigoMunicipio;
    QString ContaTceAtual;
    QString TipoContaTce, BancoConta, AgenciaConta, NumeroConta, DigitoConta;
    QString SqlRegistro;
    QString TipoBalancete, ObsArquivosGerados;
    bool AmpDspCarregado = false;

    // "Zipar Arquivos Gerados?": closed files are listed for deletion after zipping.
    bool ZiparArquivos = false;
    QStringList NomesArquivos;  // the data module's CdsNomesArquivos (field Endereco)
    // The law documents that the run's writers found placed beside their files: they go into the
    // run's archive with its text files (full paths, each once).
    QStringList DocumentosAnexos;
    void AnexaDocumento(const QString& caminho);
    // The path of the document `nome` beside the run's files, its name found without regard to
    // case through the folder held (a folder of that name does not count); empty when none.
    QString LocalizaDocumento(const QString& nome);
    // Writes `dados` as `nome` beside the run's files (the folder's rules); errno-style result.
    int GravaDocumento(const QString& nome, const QByteArray& dados);
    // Size and CRC-32 of every file of the run closed whole, by its path: the archive packs a
    // file only while it is, byte for byte, what the run wrote. Its device and inode as closed: an
    // unpacked set is the run's only while each name still stands for the file closed.
    struct Gravado {
        qint64 tamanho = 0;
        quint32 crc32 = 0;
        dev_t dispositivo = 0;
        ino_t inode = 0;
    };
    QHash<QString, Gravado> ArquivosGravados;

    // ---- record kit
    bool Criar_Arquivo();
    bool Arquivo_Selecionado();
    // Whether the file list ticks the file of `codigo` ("LNC", "ORGAO": its first three letters);
    // nullopt when the list does not hold it.
    std::optional<bool> ArquivoMarcado(const QString& codigo);
    // One formatted field. A value that does not fit its width is written as it comes out and
    // logged as an error of the current file; so is an "N" or "CPFSemPontos" value that still
    // holds a character other than a digit, logged when the line that carries it is written.
    QString Ret(const QString& Tipo, const QString& Valor, int Tamanho);
    QString Ret(const QString& Tipo, const db::Decimal& Valor, int Tamanho);
    QString Ret(const QString& Tipo, const QDate& Valor, int Tamanho);
    QString Ret(const QString& Tipo, qint64 Valor, int Tamanho);
    void Grava_Linha(const QString& Linha);
    // Closes the file in hand and completes its row, its lines and size those the run wrote. A
    // flush or close that fails (a share reports there a write it could not complete) raises
    // ErroGravacaoArquivo naming the file; another file found at its name then (swapped in while
    // the run wrote) raises ErroArquivoPasta naming it. Either way the row ends interrupted and
    // the file is not taken as written.
    void Fechar_Arquivo(int Tambranco99);
    static int QuantasLin(const QString& NomeDoArquivo);
    static int QuantasLin(const compartilhada::Pasta& pasta, const QString& nome);
    void Abre_Registro(const QString& SQL, ds::ClientDataset& DataSet);
    // A query repeated per record with other values: its text, with :NAME parameters, stays the
    // same, so it is prepared once in the run's transaction. The window shows it with the values
    // in place.
    void Abre_Registro(const QString& SQL, const QVariantMap& Parametros, ds::ClientDataset& DataSet);
    void Proximo_Registro();
    // After a writer failed: closes the open file as far as it was written and completes its row.
    // The write failure its flush or close reported, naming the file, when there was one.
    std::optional<ErroGravacaoArquivo> AbandonaArquivo();
    bool arquivoAberto() const { return arquivo_ != nullptr; }
    QString caminhoArquivoAtual() const;

    // ---- error log
    ds::ClientDataset CdsLog{QStringLiteral("CdsLog")};
    // Defines the log's fields and creates it empty.
    void CriaLog();
    void Log(const QString& TIPOARQUIVO, const QString& ARQUIVO, const QString& DESCRICAO,
             const QString& RESOLVER, int REGISTRO);
    // Resets the counters of a run.
    void ZeraContadores();

    ExportView& view() { return view_; }
    // Runs the read of `sql` (touching the database and nothing of the window) on the run's read
    // thread and returns when it is over, the window processing its events meanwhile; its
    // exception is raised here. A server that has not answered for kAvisoServidorMs is named by
    // the window. "Fechar" pressed meanwhile stops the read in the engine and raises
    // LeituraInterrompida; when the engine has not stopped it kRompeMs later (a server that no
    // longer answers), the connection is broken off and closed, and the next use connects again.
    // A read asked for by the events taken meanwhile waits its turn the same way; an exception of
    // those events stops the read as "Fechar" does and is raised here once the read has ended.
    void Le(const QString& sql, const std::function<void()>& leitura);
    // For tests: called on the window's thread as each read is asked for through Le, before it
    // runs (where a test stops the server at an exact point of a file).
    static inline std::function<void(const GeraOrdax&)> AoPedirLeitura;
    // Whether the server of the run's connection still answers, asked on the read thread as a
    // read is; one that has not answered within kLimiteRespostaMs is taken for gone (the
    // connection is broken off and closed). False without a connection.
    bool ServidorResponde();
    // Runs `tarefa` (touching neither the database nor the window) on the run's read thread and
    // returns when it is over, the window processing its events meanwhile and `aCada` called
    // between them (on this thread); "Fechar" sets the flag `tarefa` is given, which it polls to
    // stop. Its exception is raised here.
    void Trabalha(const std::function<void(const std::atomic<bool>& parar)>& tarefa,
                  const std::function<void()>& aCada = {});
    ds::ClientDataset& cdsAux() { return cdsAux_; }

  private:
    // Hands the lines not yet written to the system.
    void descarrega();
    // Closes the file in hand (flushed first): 0 or the system's error. The handle goes either way.
    int fechaArquivo();
    // Lines after the first of what was handed to the system (QuantasLin's count, never read back).
    int linhasGravadas() const;
    // The row of the file in hand ends as interrupted.
    void interrompeLinha();
    QString ajusta(const QString& tipo, const QString& valorMostrado, CampoFormatado&& campo, int tamanho);
    // The text of a query with its parameters' values in place, as the SQL tab shows it.
    QString comValores(const QString& SQL, const QVariantMap& Parametros);
    struct ParteSql {
        QString texto, parametro, original;  // text up to a parameter, its name and as written
    };
    QHash<QString, std::vector<ParteSql>> partesSql_;
    // Logs the non-numeric fields formatted since the last line that `linha` carries.
    void registraNaoNumericos(const QString& linha);

    // The log's rows by what tells a repeated error (status, file type, file, description, as the
    // rows hold them), for a lookup per row added instead of a walk of the log; rebuilt when the
    // log's rows are not those counted here.
    QSet<QString> chavesLog_;
    int linhasChaves_ = 0;
    static QString chaveLog(const QString& status, const QString& tipoArquivo, const QString& arquivo,
                            const QString& descricao);
    QString chaveLinhaLog();  // of the current row
    bool logTem(const QString& chave);

    struct CampoNaoNumerico {
        QString tipo, valor, texto;
        int tamanho;
    };
    std::vector<CampoNaoNumerico> naoNumericos_;

    ExportView& view_;
    ds::ClientDataset& cdsAux_;
    std::unique_ptr<QFile> arquivo_;
    int fd_ = -1;            // arquivo_'s handle, closed by the kit
    qint64 quebras_ = 0;     // line breaks handed to the system
    char ultimo_ = '\n';     // the last byte handed
    QString caminhoAberto_;  // the path arquivo_ was created at
    QString nomeAberto_;     // its name in the folder
    const compartilhada::Pasta* pasta_ = nullptr;
    compartilhada::Pasta pastaPropria_;  // PastaArquivos opened by the kit when no folder is held
    QString caminhoPastaPropria_;
    int linhaLista_ = -1;
    static constexpr qsizetype kBlocoGravacao = 64 * 1024;
    QByteArray pendente_;
    Gravado gravado_;  // of the file in hand, as handed to the system
    QElapsedTimer desdeGravacao_;
    bool interrompido_ = false;  // "Fechar" ended the walk of the file in hand
    // How long each record type's query took last, by file and record type.
    QHash<QString, qint64> duracoes_;
    static constexpr qint64 kAvisoServidorMs = 3000;
    static constexpr qint64 kRompeMs = 1000;
    static constexpr qint64 kLimiteRespostaMs = 5000;
    // Le's wait; a read still running `limiteMs` after it began is stopped as by "Fechar"
    // (no limit when negative).
    void aguardaLeitura(const std::function<void()>& leitura, qint64 limiteMs);
    db::ReadWorker leitor_;
    db::Connection* conexao_ = nullptr;  // whose reads go through Le (LeituraSemTravar)
    friend class LeituraSemTravar;
};

// While alive, every read of `conexao` runs through kit.Le and the loading of its rows beats a
// work pulse: the export window keeps answering during the run's queries.
class LeituraSemTravar {
  public:
    LeituraSemTravar(GeraOrdax& kit, db::Connection& conexao);
    ~LeituraSemTravar();
    LeituraSemTravar(const LeituraSemTravar&) = delete;
    LeituraSemTravar& operator=(const LeituraSemTravar&) = delete;

  private:
    GeraOrdax& kit_;
    db::Connection& conexao_;
    ds::WorkPulse pulso_;  // the rows of a large read are loaded with events between them
};

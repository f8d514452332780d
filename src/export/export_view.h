#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// What the export window shows during a run, as the engine tells it. The form implements it;
// tests implement it to read what a user would see.
class ExportView {
  public:
    virtual ~ExportView() = default;

    // State images of a file-list row.
    enum Imagem {
        DadosIncorretos = 0,
        ComSucesso = 1,
        SendoPreenchido = 2,
        NenhumaInformacao = 3,
        ComAdvertencia = 4
    };

    // File check list ("REC   - ARQUIVO DAS RECEITAS", ...): item texts and ticks.
    virtual QStringList itensArquivos() const = 0;
    virtual bool itemMarcado(int indice) const = 0;

    // File list: adds a row (returns its index) and completes it when the file is closed.
    virtual int adicionaLinhaArquivo(const QString& arquivo, const QString& tipoArquivo) = 0;
    virtual void completaLinhaArquivo(int linha, int linhas, const QDate& data, const QString& tamanho,
                                      const QString& status) = 0;
    virtual void imagemLinhaArquivo(int linha, Imagem imagem) = 0;

    virtual void arquivoAtual(const QString& texto) = 0;   // current-file label
    virtual void registroAtual(const QString& texto) = 0;  // current-record label
    virtual void avancaProgressoTotal() = 0;
    virtual void avancaProgressoParcial() = 0;
    // The per-file bar starts again with `total` parts (the rows of the query being walked).
    virtual void totalProgressoParcial(int total) = 0;
    virtual void adicionaSql(const QStringList& linhas) = 0;  // memo of the "SQL do Arquivo" tab
    virtual void contadorErros(const QString& texto) = 0;     // "3 Erros Encontrados."
    virtual void contadorDuplicados(const QString& texto) = 0;
    // A message box of the run (caption "Atenção").
    virtual void mensagem(const QString& texto) = 0;
    // Lets the window repaint and react (the "Fechar" button) between records.
    virtual void processaEventos() = 0;
    // A query that cannot be split is about to run (true) or has ended (false): no event is
    // processed meanwhile, so the window shows the wait window over it.
    virtual void aguardaConsulta(bool /*inicio*/) {}
    // The run's read has waited a while on the database server `servidor` (empty: the answer came):
    // the window says so over the run.
    virtual void aguardaServidor(const QString& /*servidor*/) {}
};

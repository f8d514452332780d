/*
 * Records in plain members what a run sends to its view, so that a test can read it back
 * afterwards; nothing is drawn. A row is opened by adicionaLinhaArquivo, and the index it returns
 * is what later calls use to complete that row or change its image. The labels keep just their
 * latest text, while messages, SQL and wait requests pile up in order.
 */
#pragma once

#include "export/export_view.h"
#include "export/janela_geracao.h"

#include <QStringList>

#include <vector>

// What a user would see of a run: the file list, labels, counters and messages.
template <class Base = ExportView>
class RecordingViewT : public Base {
  public:
    using Imagem = ExportView::Imagem;
    struct Row {
        QString arquivo, tipo, tamanho, status;
        // Stays -1 until completaLinhaArquivo gives a count, which tells an unfinished row from a
        // file of 0 lines.
        int linhas = -1;
        Imagem imagem = ExportView::SendoPreenchido;
    };

    QStringList itens;
    // Read with at(), so it needs an entry for each index asked about; a shorter vector throws
    // std::out_of_range.
    std::vector<bool> marcados;
    std::vector<Row> rows;
    QStringList mensagens, sql;
    QString arquivo, registro, erros, duplicados;
    int total = 0, parcial = 0, totalParcial = -1;

    QStringList itensArquivos() const override { return itens; }
    bool itemMarcado(int i) const override { return marcados.at(i); }
    int adicionaLinhaArquivo(const QString& a, const QString& t) override {
        rows.push_back({a, t, {}, {}});
        return int(rows.size()) - 1;
    }
    void completaLinhaArquivo(int l, int linhas, const QDate&, const QString& tamanho,
                              const QString& status) override {
        rows.at(l).linhas = linhas;
        rows.at(l).tamanho = tamanho;
        rows.at(l).status = status;
    }
    void imagemLinhaArquivo(int l, Imagem i) override { rows.at(l).imagem = i; }
    void arquivoAtual(const QString& t) override { arquivo = t; }
    void registroAtual(const QString& t) override { registro = t; }
    void avancaProgressoTotal() override { ++total; }
    void avancaProgressoParcial() override { ++parcial; }
    // Restarts parcial at 0 for the new total, while total runs on.
    void totalProgressoParcial(int t) override {
        totalParcial = t;
        parcial = 0;
    }
    void adicionaSql(const QStringList& l) override { sql << l; }
    void contadorErros(const QString& t) override { erros = t; }
    void contadorDuplicados(const QString& t) override { duplicados = t; }
    void mensagem(const QString& t) override { mensagens << t; }
    void processaEventos() override {}
    QStringList aguardas;  // "mostra" / "esconde", as the run asks for the wait window
    void aguardaConsulta(bool inicio) override {
        aguardas << (inicio ? QStringLiteral("mostra") : QStringLiteral("esconde"));
    }
};

using RecordingView = RecordingViewT<ExportView>;

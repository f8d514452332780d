// Record kit throughput: 1,000,000 records of 300 characters (10 fields each) written through
// the kit, next to a plain fwrite of the same bytes, and to fwrite with a flush per line. Beside
// the elapsed times, the processor time of each (less swayed by other work on a shared machine).
// Usage: bench_kit [records]
#include "export/gera_ordax.h"
#include "platform/db/win1252.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

namespace {

// Processor time of this thread, in milliseconds.
double cpuMs() {
    // This clock counts only the calling thread, so processor time spent by any other thread would
    // not show in the result.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Stands in for the window the kit reports to: it offers one entry, says every item is marked and
// drops all progress, counters and messages. With empty bodies, the time measured is the kit's own
// and not that of drawing.
class NullView : public ExportView {
  public:
    QStringList itensArquivos() const override { return {QStringLiteral("BEN   - BENCHMARK")}; }
    bool itemMarcado(int) const override { return true; }
    int adicionaLinhaArquivo(const QString&, const QString&) override { return 0; }
    void completaLinhaArquivo(int, int, const QDate&, const QString&, const QString&) override {}
    void imagemLinhaArquivo(int, Imagem) override {}
    void arquivoAtual(const QString&) override {}
    void registroAtual(const QString&) override {}
    void avancaProgressoTotal() override {}
    void avancaProgressoParcial() override {}
    void totalProgressoParcial(int) override {}
    void adicionaSql(const QStringList&) override {}
    void contadorErros(const QString&) override {}
    void contadorDuplicados(const QString&) override {}
    void mensagem(const QString&) override {}
    void processaEventos() override {}
};

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 1000000;
    // The folder and its files are removed when this object is destroyed. It is declared before
    // the view, the data set and the kit, so it outlives them all.
    QTemporaryDir dir;
    NullView view;
    ds::ClientDataset aux;
    GeraOrdax kit(view, aux);
    // QTemporaryDir gives its path without a trailing slash, so one is added here.
    kit.PastaArquivos = dir.path() + QStringLiteral("/");
    kit.NomeArquivo = QStringLiteral("BEN0125");
    const QString nome = QStringLiteral("FORNECEDOR DE MATERIAIS DE CONSTRUÇÃO");
    const QDate data(2025, 3, 5);

    QElapsedTimer t;
    // Both clocks start before Criar_Arquivo and are read after Fechar_Arquivo, so opening and
    // closing the file count as part of the kit's time.
    t.start();
    double cpu = cpuMs();
    kit.Criar_Arquivo();
    // 2 + 60 + 13 + 10 + 14 + 8 + 40 + 13 + 8 + 60 + 66 + 6 = 300 characters
    for (int i = 0; i < records; ++i) {
        // The LL factors keep the products in 64 bits; in int, i * 137 would overflow past i =
        // 15,675,063. The remainder by 99999999 is at most 99999998, which fits its 8 characters.
        // SequenciaLinha is read while the argument is built, so it holds the number as it stands
        // before this Grava_Linha call.
        kit.Grava_Linha(QStringLiteral("10") + kit.Ret(QStringLiteral("S"), nome, 60) +
                        kit.Ret(QStringLiteral("V"), db::Decimal(i * 137LL, 2), 13) +
                        kit.Ret(QStringLiteral("D"), data, 10) +
                        kit.Ret(QStringLiteral("CPFSemPontos"), QStringLiteral("123.456.789-09"), 14) +
                        kit.Ret(QStringLiteral("N"), QString::number(i % 99999999), 8) +
                        kit.Ret(QStringLiteral("S"), QStringLiteral("RUA DAS ACÁCIAS"), 40) +
                        kit.Ret(QStringLiteral("V"), db::Decimal(-i * 3LL, 2), 13) +
                        kit.Ret(QStringLiteral("DSBarra"), QStringLiteral("05/03/2025"), 8) +
                        kit.Ret(QStringLiteral("S"), QStringLiteral("HISTÓRICO DO EMPENHO"), 60) +
                        kit.Ret(QStringLiteral("S"), QString(), 66) +
                        kit.Ret(QStringLiteral("N"), QString::number(kit.SequenciaLinha), 6));
    }
    kit.Fechar_Arquivo(292);
    const double kitMs = t.nsecsElapsed() / 1e6;
    const double kitCpu = cpuMs() - cpu;

    // The same bytes, built once, through stdio.
    QFile made(kit.caminhoArquivoAtual());
    // Reading the file back falls between the two measurements: kitMs is already taken and the
    // timer restarts below.
    made.open(QIODevice::ReadOnly);
    const QByteArray bytes = made.readAll();
    const QString plain = dir.filePath(QStringLiteral("plain.txt"));
    t.restart();
    cpu = cpuMs();
    FILE* f = std::fopen(plain.toLocal8Bit().constData(), "wb");
    // The length includes the line feed and is taken from the first line only, as all records have
    // the same width.
    const qsizetype lineLength = bytes.indexOf('\n') + 1;
    // The min keeps the last write inside the buffer should the final piece be shorter than a
    // line.
    for (qsizetype pos = 0; pos < bytes.size(); pos += lineLength)
        std::fwrite(bytes.constData() + pos, 1, std::min(lineLength, bytes.size() - pos), f);
    // Closing stays inside the timed stretch because stdio writes out what is left in its buffer
    // here.
    std::fclose(f);
    const double plainMs = t.nsecsElapsed() / 1e6;
    const double plainCpu = cpuMs() - cpu;

    // For reference: the same with a flush after every line, one system call per line (the kit
    // hands its lines over in blocks instead).
    t.restart();
    // Mode "wb" empties the file of the previous pass, so this one also writes from the start.
    f = std::fopen(plain.toLocal8Bit().constData(), "wb");
    for (qsizetype pos = 0; pos < bytes.size(); pos += lineLength) {
        std::fwrite(bytes.constData() + pos, 1, std::min(lineLength, bytes.size() - pos), f);
        std::fflush(f);
    }
    std::fclose(f);
    const double flushedMs = t.nsecsElapsed() / 1e6;

    // Taking off 2 leaves out the line end: 302 bytes per line are printed as 300.
    std::printf("records: %d, line length %lld\n", records, static_cast<long long>(lineLength - 2));
    std::printf("kit:    %.0f ms (%.0f records/s)\n", kitMs, records / (kitMs / 1000));
    std::printf("fwrite: %.0f ms (%.0f records/s)\n", plainMs, records / (plainMs / 1000));
    std::printf("fwrite+fflush per line: %.0f ms\n", flushedMs);
    // Only the kit and the unflushed fwrite have processor times; the flushed pass is measured by
    // elapsed time alone.
    std::printf("processor time: kit %.0f ms, fwrite %.0f ms, ratio %.2f\n", kitCpu, plainCpu,
                kitCpu / plainCpu);
    std::printf("ratio kit/fwrite: %.2f, kit/(fwrite+fflush): %.2f\n", kitMs / plainMs, kitMs / flushedMs);
    return 0;
}

// Annex printing on the demo municipality at several scales: sub-annex II (the financial trial
// balance, analytic and synthetic) and the monthly annex I (financial balance sheet) for the
// consolidated entity, printed to PDF through the dispatcher's "Imprimir" as the user's button
// runs it. Prints per report its pages, time (building and report apart), the longest stretch
// without processing events and what the wait window did.
//
// Usage: bench_anexos [--scales 20,80] [--month 11] [--base /tmp/bench-demo] [--keep FOLDER] [--all]
// The demo databases are made once per scale under --base and copied to a workspace of the
// program's layout (VENK.INI, VENK_8/ARQ<year>, report signatures) before each scale's run.
// --keep leaves the PDF files under FOLDER/sSCALE (to compare prints before and after a change);
// --all prints every other report of the dispatcher's lists too (not those in windows of their own);
// --windows the reports printed from windows of their own: the commitments listing, the budget
// follow-up and the financial statement (opened by the dispatcher's items, filled for the month and
// printed by their own buttons, timed from that click), the next-year analysis (a dispatcher item)
// and the special-funds register (by its "Imprimir").
#include "controls/ev_date_edit.h"
#include "data/data_module.h"
#include "data/suite_settings.h"
#include "demo_bases.h"
#include "platform/dataset/client_dataset.h"
#include "platform/report/report.h"
#include "platform/widgets/dialogs.h"
#include "reports/acompanhamento.h"
#include "reports/anexos.h"
#include "reports/demonstrativo_financeiro.h"
#include "reports/empenhos.h"
#include "reports/fundos.h"
#include "reports/galeria.h"
#include "reports/subanexos.h"
#include "vigia_eventos.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <QComboBox>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Answers as a user who goes on: the kind of trial balance as chosen, every other question "Não".
class Respostas : public ui::Dialogs {
  public:
    int tipo = ui::mrNo;  // "&Analitica" is Yes, "&Sintética" No
    QStringList mensagens;
    int show(const ui::MessageRequest& pedido) override {
        if (pedido.caption == QLatin1String("Escolha um Tipo")) return tipo;
        mensagens << pedido.caption + QStringLiteral(": ") + QString(pedido.text).simplified();
        if (pedido.hasButton(ui::mrNo)) return ui::mrNo;
        return pedido.buttons.empty() ? ui::mrOk : pedido.buttons.front().result;
    }
};

struct Impressao {
    QString rotulo;
    qint64 ms = 0;
    qint64 msRelatorio = 0;  // generating and writing the PDF
    int paginas = 0;
    bench::VigiaEventos::Resultado vigia;
    QStringList mensagens;
};

// The pages of a PDF file, by pdfinfo.
int paginasPdf(const QString& arquivo) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {arquivo});
    if (!p.waitForFinished(-1)) return -1;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

class Bancada {
  public:
    QString base;
    QString guarda;
    int mes = 11;
    bool todos = false;    // --all
    bool janelas = false;  // --windows
    QString so;            // --only: the reports whose label holds this text

    std::vector<Impressao> executa(int escala) {
        QTemporaryDir dir(QDir(base).filePath(QStringLiteral("anexos-XXXXXX")));
        const QString prog = dir.filePath(QStringLiteral("prog/"));
        const QString raiz = dir.filePath(QStringLiteral("VENK_8/"));
        const QString banco = raiz + QStringLiteral("ARQ2025/VENK2025.FDB");
        const QString origem = bench::bancoDemo(base, escala);
        for (const QString& p : {prog, raiz + QStringLiteral("ARQ2025"), raiz + QStringLiteral("ARQ2024")})
            QDir().mkpath(p);
        QFile::copy(origem, banco);
        QFile::copy(QFileInfo(origem).absolutePath() + QStringLiteral("/VENK2024.FDB"),
                    raiz + QStringLiteral("ARQ2024/VENK2024.FDB"));
        for (const QString& b : {banco, raiz + QStringLiteral("ARQ2024/VENK2024.FDB")})
            QFile::setPermissions(b, QFile::ReadOwner | QFile::WriteOwner);

        // The workspace as the program has it: the settings file beside the program, the suite's
        // login on the databases and the signatures of the demo's entities.
        {
            QFile ini(prog + QStringLiteral("VENK.INI"));
            if (ini.open(QIODevice::WriteOnly))
                ini.write(
                    QStringLiteral("[VENK]\r\nAno=2025\r\nCaminho_Base_Dados=%1\r\n").arg(raiz).toUtf8());
        }
        LocalProgramaAtual() = {prog, QStringLiteral("KAVRO_ORDAX")};
        {
            db::ConnectionParams p;
            p.database = banco;
            db::Connection dono(p);
            dono.connect();
            ConcedeAcessoLoginSuite(dono);
            GravaAssinaturasResponsaveis(dono, raiz + QStringLiteral("ARQ2025/ASSINATURA_RELATORIO.XML"));
            dono.disconnect();
        }

        const QString saida = guarda.isEmpty() ? dir.filePath(QStringLiteral("pdf"))
                                               : QDir(guarda).filePath(QStringLiteral("s%1").arg(escala));
        QDir().mkpath(saida);

        TDM dm;
        DM = &dm;
        dm.Conexao.connect();
        std::vector<Impressao> r;
        {
            Respostas respostas;
            ui::ScopedDialogs escopo(respostas);
            galeria::ImpressaoPdf pdf(dm, saida);
            // The report's own time, inside the print.
            qint64 msRelatorio = 0;
            const auto imprimePdf = dm.MostraRelatorio;
            dm.MostraRelatorio = [&](report::Report& rel) {
                QElapsedTimer t;
                t.start();
                imprimePdf(rel);
                msRelatorio += t.elapsed();
            };

            // Times a click that prints: the whole click, the report inside it, the events' stretches.
            auto mede = [&](Impressao& i, const std::function<void()>& clique) {
                msRelatorio = 0;
                bench::VigiaEventos vigia;
                QElapsedTimer t;
                t.start();
                vigia.inicia();
                try {
                    clique();
                } catch (const std::exception& e) {
                    respostas.mensagens << QString::fromLocal8Bit(e.what());
                }
                i.ms = t.elapsed();
                i.vigia = vigia.para();
                i.msRelatorio = msRelatorio;
            };

            TFrmAnexos anexos(dm);
            anexos.show();
            auto imprime = [&](const QString& rotulo, const QString& nome, AbaAnexos aba,
                               const QString& classe, int tipo) {
                if (!so.isEmpty() && !rotulo.contains(so, Qt::CaseInsensitive)) return;
                const std::vector<ItemAnexo>& itens = ItensAnexos(aba);
                int linha = -1;
                for (int i = 0; i < int(itens.size()); ++i)
                    if (itens[std::size_t(i)].classe == classe) linha = i;
                anexos.PageGeral->setCurrentIndex(int(aba));
                anexos.PageGeralTabClick();
                anexos.defineRgEntidade(0);
                anexos.lista(aba)->setCurrentRow(linha);
                anexos.CheckAnexosClick(aba);
                anexos.EdtMes->setCurrentIndex(aba == AbaAnexos::LRF ? (mes - 1) / 2 : mes - 1);
                QApplication::processEvents();

                respostas.tipo = tipo;
                respostas.mensagens.clear();
                pdf.defineNome(nome);
                const int antes = int(pdf.arquivos().size());
                Impressao i;
                i.rotulo = rotulo;
                mede(i, [&] { anexos.BtnImprimirClick(); });
                i.mensagens = respostas.mensagens;
                for (const QString& a : pdf.arquivos().mid(antes)) i.paginas += paginasPdf(a);
                r.push_back(i);
                QApplication::processEvents();  // the wait window is deleted
            };
            imprime(QStringLiteral("subanexo II analítico"), QStringLiteral("subanexo-ii-analitico"),
                    AbaAnexos::INS, QStringLiteral("TFrmPrest_Anexo_II"), ui::mrYes);
            imprime(QStringLiteral("subanexo II sintético"), QStringLiteral("subanexo-ii-sintetico"),
                    AbaAnexos::INS, QStringLiteral("TFrmPrest_Anexo_II"), ui::mrNo);
            imprime(QStringLiteral("anexo I"), QStringLiteral("anexo-i-balancete-financeiro"), AbaAnexos::BAL,
                    QStringLiteral("TFrmMen_Anexo_I"), ui::mrNo);
            // --all: every other item printed here, but those in windows of their own.
            for (AbaAnexos aba : {AbaAnexos::INS, AbaAnexos::BAL, AbaAnexos::LRF})
                for (const ItemAnexo& item : ItensAnexos(aba))
                    if (todos && !AvisoDoItem(item) && item.acao != AcaoAnexo::Modal &&
                        item.classe != QLatin1String("TFrmPrest_Anexo_II") &&
                        item.classe != QLatin1String("TFrmMen_Anexo_I"))
                        imprime(item.legenda.left(40), galeria::NomeArquivo(item.legenda), aba, item.classe,
                                ui::mrNo);
            if (janelas) {
                // A report window opened modally by the dispatcher: filled for the month and printed
                // by its button, the print timed from that click; then closed.
                const QDate fim = QDate(2025, mes, 1).addMonths(1).addDays(-1);
                std::function<void()> clica;
                Impressao* atual = nullptr;
                QTimer modais;
                modais.setInterval(20);
                QObject::connect(&modais, &QTimer::timeout, [&] {
                    QWidget* w = QApplication::activeModalWidget();
                    if (!w || !atual || clica) return;
                    if (auto* f = qobject_cast<TFrmAcompOrc*>(w)) {
                        f->dataref->setText(fim.toString(QStringLiteral("dd/MM/yyyy")));
                        clica = [f] { f->BtnImprimir->click(); };
                    } else if (auto* f = qobject_cast<TFrmFinanceiro*>(w)) {
                        clica = [f] { f->BitBtn1->click(); };
                    } else if (auto* f = qobject_cast<TFrmEmpPorCod*>(w)) {
                        f->DATAINICIAL->setDateValue(QDate(fim.year(), fim.month(), 1));
                        f->DATAFINAL->setDateValue(fim);
                        clica = [f] { f->BtnImprimir->click(); };
                    } else {
                        return;
                    }
                    QPointer<QWidget> janela = w;
                    mede(*atual, clica);
                    if (auto* d = qobject_cast<QDialog*>(janela.data()))
                        d->reject();
                    else if (janela)
                        janela->close();
                });
                modais.start();
                auto porJanela = [&](const QString& rotulo, const QString& classe) {
                    for (AbaAnexos aba : {AbaAnexos::INS, AbaAnexos::BAL, AbaAnexos::LRF})
                        for (const ItemAnexo& item : ItensAnexos(aba))
                            if (item.classe == classe) {
                                if (item.acao != AcaoAnexo::Modal) {
                                    imprime(rotulo, galeria::NomeArquivo(item.legenda), aba, classe,
                                            ui::mrNo);
                                    return;
                                }
                                Impressao i;
                                i.rotulo = rotulo;
                                atual = &i;
                                clica = nullptr;
                                pdf.defineNome(galeria::NomeArquivo(item.legenda));
                                const int antes = int(pdf.arquivos().size());
                                respostas.mensagens.clear();
                                anexos.PageGeral->setCurrentIndex(int(aba));
                                anexos.PageGeralTabClick();
                                anexos.defineRgEntidade(0);
                                const std::vector<ItemAnexo>& itens = ItensAnexos(aba);
                                for (int l = 0; l < int(itens.size()); ++l)
                                    if (itens[std::size_t(l)].classe == classe)
                                        anexos.lista(aba)->setCurrentRow(l);
                                anexos.CheckAnexosClick(aba);
                                anexos.BtnImprimirClick();  // returns when the window is closed
                                atual = nullptr;
                                i.mensagens = respostas.mensagens;
                                for (const QString& a : pdf.arquivos().mid(antes)) i.paginas += paginasPdf(a);
                                r.push_back(i);
                                QApplication::processEvents();
                                return;
                            }
                };
                porJanela(QStringLiteral("janela: listagem de empenhos"), QStringLiteral("TFrmEmpPorCod"));
                porJanela(QStringLiteral("janela: acompanhamento orçamentário"),
                          QStringLiteral("TFrmAcompOrc"));
                porJanela(QStringLiteral("janela: balancete financeiro"), QStringLiteral("TFrmFinanceiro"));
                porJanela(QStringLiteral("janela: análise p/ exercício seguinte"),
                          QStringLiteral("TFrmAnexo_I"));
                modais.stop();
                if (so.isEmpty() || QStringLiteral("janela: fundos especiais").contains(so, Qt::CaseInsensitive)) {
                    Impressao i;
                    i.rotulo = QStringLiteral("janela: fundos especiais");
                    pdf.defineNome(QStringLiteral("fundos-especiais"));
                    const int antes = int(pdf.arquivos().size());
                    respostas.mensagens.clear();
                    TFrmFundos fundos(dm);
                    mede(i, [&] { fundos.BitBtn4->click(); });
                    i.mensagens = respostas.mensagens;
                    for (const QString& a : pdf.arquivos().mid(antes)) i.paginas += paginasPdf(a);
                    r.push_back(i);
                }
            }
            anexos.close();
            dm.MostraRelatorio = imprimePdf;
        }
        dm.Conexao.disconnect();
        DM = nullptr;

        std::printf("\nescala %d, consolidado, mês %d\n", escala, mes);
        std::printf("  %-40s %7s %9s %11s %11s %7s  %s\n", "relatório", "páginas", "tempo s", "relatório s",
                    "sem eventos", "desde", "janela de espera");
        for (const Impressao& i : r) {
            const auto& v = i.vigia;
            const QString espera = v.esperaMostrada
                                       ? QStringLiteral("mostrada, %1 pinturas, %2 voltas, medidor %3")
                                             .arg(v.pinturasEspera)
                                             .arg(v.voltasEspera)
                                             .arg(v.gaugeMaximo)
                                       : QStringLiteral("não mostrada");
            std::printf("  %-40s %7d %9.2f %11.2f %11.3f %7.2f  %s\n", qPrintable(i.rotulo), i.paginas,
                        i.ms / 1000.0, i.msRelatorio / 1000.0, v.maiorParadaMs / 1000.0,
                        v.maiorParadaDesdeMs / 1000.0, qPrintable(espera));
            for (const QString& m : i.mensagens) std::printf("    mensagem: %s\n", qPrintable(m));
        }
        std::fflush(stdout);
        return r;
    }
};

// The options of the command line.
void defineOpcoes(QCommandLineParser& parser) {
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("scales"), QStringLiteral("Escalas."), QStringLiteral("lista"),
         QStringLiteral("20,80")},
        {QStringLiteral("month"), QStringLiteral("Mês (1-12)."), QStringLiteral("n"), QStringLiteral("11")},
        {QStringLiteral("base"), QStringLiteral("Pasta das bases."), QStringLiteral("pasta"),
         QStringLiteral("/tmp/bench-demo")},
        {QStringLiteral("keep"), QStringLiteral("Guarda os PDFs."), QStringLiteral("pasta")},
        {QStringLiteral("all"), QStringLiteral("Também os demais relatórios do despachante.")},
        {QStringLiteral("windows"), QStringLiteral("Os relatórios impressos das suas próprias janelas.")},
        {QStringLiteral("only"), QStringLiteral("Só os relatórios cujo rótulo contém o texto."),
         QStringLiteral("texto")},
    });
}

}  // namespace

int main(int argc, char* argv[]) {
    ds::mergeBlocksAsFreed();  // the prints measure the program: its allocator as its main sets it
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    defineOpcoes(parser);
    parser.process(app);

    Bancada b;
    b.base = parser.value(QStringLiteral("base"));
    b.guarda = parser.value(QStringLiteral("keep"));
    b.mes = parser.value(QStringLiteral("month")).toInt();
    b.todos = parser.isSet(QStringLiteral("all"));
    b.janelas = parser.isSet(QStringLiteral("windows"));
    b.so = parser.value(QStringLiteral("only"));
    const QList<int> escalas = bench::listaInteiros(parser.value(QStringLiteral("scales")));
    if (escalas.isEmpty() || b.mes < 1 || b.mes > 12) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.helpText()));
        return 2;
    }
    QDir().mkpath(b.base);
    qunsetenv("APPDATA");
    qunsetenv("USERDOMAIN");

    if (!bench::preparaBancos(b.base, escalas)) return 1;

    std::vector<Impressao> maior;
    int escalaMaior = 0;
    try {
        for (int escala : escalas) {
            maior = b.executa(escala);
            escalaMaior = escala;
        }
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "Erro: %s\n", e.what());
        return 1;
    }
    std::printf("\nescala %d:\n", escalaMaior);
    for (const Impressao& i : maior)
        std::printf("%s: %.2f s, longest stretch %.3f s\n", qPrintable(i.rotulo), i.ms / 1000.0,
                    i.vigia.maiorParadaMs / 1000.0);
    // The slowest report of the dispatcher's lists, and of the windows of their own.
    for (const bool deJanela : {false, true}) {
        const Impressao* lenta = nullptr;
        qint64 maiorParada = 0;
        for (const Impressao& i : maior) {
            if (i.rotulo.startsWith(QLatin1String("janela: ")) != deJanela) continue;
            if (!lenta || i.ms > lenta->ms) lenta = &i;
            maiorParada = std::max(maiorParada, i.vigia.maiorParadaMs);
        }
        if (lenta)
            std::printf("%s: %s, %.2f s, %d pages; longest stretch without events of all: %.3f s\n",
                        deJanela ? "slowest report from its own window" : "slowest report of the lists",
                        qPrintable(lenta->rotulo), lenta->ms / 1000.0, lenta->paginas, maiorParada / 1000.0);
    }
    return 0;
}

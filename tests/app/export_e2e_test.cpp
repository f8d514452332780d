// The export from the main window on the demo municipality, as a user runs it: "  Gerar TXT",
// choose the set, confirm; on the embedded engine and on the test server.
#include "export_e2e_fixture.h"

#include <QDirIterator>
#include <QTimer>

namespace {

QStringList linhas(QTreeWidget* lista) {
    QStringList l;
    for (int i = 0; i < lista->topLevelItemCount(); ++i) l << lista->topLevelItem(i)->text(0);
    return l;
}

// The files a run writes with every file ticked: one per built writer, in the run's order, but
// BLC, whose item is vetoed and can never be ticked; IDE and ORGAO carry no period in their names.
QStringList arquivosEsperados(const std::vector<Escritor>& escritores, const QString& periodo) {
    QStringList a;
    for (const Escritor& e : escritores)
        if (e.gera && e.codigo != "BLC")
            a << e.codigo + (e.codigo == "IDE" || e.codigo == "ORGAO" ? QString() : periodo) + ".TXT";
    return a;
}

QStringList ordenados(QStringList l) {
    l.sort();
    return l;
}

}  // namespace

TEST_F(ExportE2E, MonthlyAndAnnualSetsFromTheMainWindow) {
    const int registrosAntes = owner().scalar("SELECT COUNT(*) FROM LOG_PRESTACAO_CONTAS").toInt();
    TFrmGeraOrdax* aberta = abreExportacao();
    ASSERT_NE(aberta, nullptr);
    TFrmGeraOrdax& f = *aberta;
    EXPECT_EQ(f.ComboMes->count(), 11);  // the journal is closed through November
    foto(QStringLiteral("exportacao_antes.png"));
    rodaMensal(f);
    foto(QStringLiteral("exportacao_mensal.png"));
    const QStringList mensais = arquivosEsperados(EscritoresMensais(), "0325");
    EXPECT_EQ(linhas(f.lstArqs).join(' ').toStdString(), mensais.join(' ').toStdString())
        << textosMostrados().join(" | ").toStdString();
    QStringList nomes;
    for (const auto& e : zipper::readArchive(saida_ + "BALANCETE/BALANCETE_03.ZIP")) nomes << e.name;
    EXPECT_EQ(nomes.join(' ').toStdString(), ordenados(mensais).join(' ').toStdString());

    // The monthly run found the demo's bank-balance divergences and shows their grid.
    EXPECT_NE(f.DBGrid2->model(), nullptr);

    rodaAnual(f);
    // The annual run rebuilt the registers and has no balance file: the grid holds nothing of the
    // monthly run's registers, which are gone.
    EXPECT_EQ(f.DBGrid2->model(), nullptr);
    foto(QStringLiteral("exportacao_anual.png"));
    EXPECT_EQ(linhas(f.lstArqs).join(' ').toStdString(),
              arquivosEsperados(EscritoresAnuais(), "2025").join(' ').toStdString())
        << textosMostrados().join(" | ").toStdString();
    EXPECT_TRUE(QFile::exists(saida_ + "PPA_LDO_LOA/PPA_LDO_LOA.ZIP"));
    EXPECT_EQ(owner().scalar("SELECT COUNT(*) FROM LOG_PRESTACAO_CONTAS").toInt(), registrosAntes + 2);
}

namespace {

// Every file under `pasta` by its relative path; an archive by the names and bytes of its entries
// (its own bytes carry the time it was written).
std::map<QString, QByteArray> conteudo(const QString& pasta) {
    std::map<QString, QByteArray> r;
    QDirIterator it(pasta, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString caminho = it.next();
        const QString relativo = QDir(pasta).relativeFilePath(caminho);
        if (caminho.endsWith(".ZIP", Qt::CaseInsensitive)) {
            for (const auto& e : zipper::readArchive(caminho)) r[relativo + "!" + e.name] = e.data;
        } else {
            QFile f(caminho);
            if (f.open(QIODevice::ReadOnly)) r[relativo] = f.readAll();
        }
    }
    return r;
}

}  // namespace

// A municipality's set-up: VENK.INI in server mode, the database on the test server. The monthly
// sets of every entity and the annual set equal, byte for byte, those of the same runs on the
// embedded engine.
TEST_F(ExportE2E, ServidorWritesTheSameFilesAsTheEmbeddedEngine) {
    const auto servidor = testsupport::servidorCompartilhado();
    if (!servidor) GTEST_SKIP() << testsupport::kSemServidor;
    const QString original = base() + "ORIGINAL.FDB";
    ASSERT_TRUE(QFile::copy(banco(), original));

    // The monthly set of every entity, each into a folder of its own, then the annual set.
    auto rodaConjuntos = [&](const QString& pasta) {
        saida_ = pasta;
        TFrmGeraOrdax* f = abreExportacao();
        if (!f) return;
        for (int i = 0; i < f->ComboTipoENT->count(); ++i) {
            f->ComboTipoENT->setCurrentIndex(i);
            f->ComboTipoENTChange();
            saida_ = pasta + QString::number(i) + "/";
            QDir().mkpath(saida_);
            rodaMensal(*f);
        }
        rodaAnual(*f);
        janela_.reset();
        dm_->Conexao.disconnect();
    };
    rodaConjuntos(base() + "SAIDA_EMBUTIDO/");
    const auto embutido = conteudo(base() + "SAIDA_EMBUTIDO/");
    ASSERT_GT(embutido.size(), 150u);

    // The same database as before the first run, now the server's.
    ASSERT_TRUE(QFile::remove(banco()));
    ASSERT_TRUE(QFile::copy(original, banco()));
    writeIni("Ano=2025\r\nServidor=" + *servidor + "\r\nSO_Servidor=LINUX\r\nCaminho_Base_Dados=" + base() +
             "\r\nDiretorio_Servidor=" + base() + "\r\n");
    dialogs.clear();
    rodaConjuntos(base() + "SAIDA_SERVIDOR/");
    EXPECT_TRUE(dm_->Conexao.params().database.startsWith(*servidor + ":"));
    const auto remoto = conteudo(base() + "SAIDA_SERVIDOR/");

    QStringList soUm, diferentes;
    for (const auto& [nome, bytes] : embutido) {
        const auto it = remoto.find(nome);
        if (it == remoto.end())
            soUm << nome;
        else if (it->second != bytes)
            diferentes << nome;
    }
    for (const auto& [nome, bytes] : remoto)
        if (!embutido.count(nome)) soUm << nome;
    EXPECT_TRUE(soUm.isEmpty()) << soUm.join(' ').toStdString() << "\n"
                                << textosMostrados().join(" | ").toStdString();
    EXPECT_TRUE(diferentes.isEmpty()) << diferentes.join(' ').toStdString();
    EXPECT_EQ(remoto.size(), embutido.size());
}

namespace {

// Descriptors of this process open on files under `pasta`.
QStringList abertosEm(const QString& pasta) {
    QStringList r;
    const QString alvo = QFileInfo(pasta).canonicalFilePath();
    for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::Files | QDir::System)) {
        const QString destino = fd.symLinkTarget();
        if (destino.startsWith(alvo)) r << destino;
    }
    return r;
}

}  // namespace

// The server goes away while the monthly set is being written: the run ends as a failure, with
// the lost-connection message, its file closed and no archive; with the server back the same
// run completes.
TEST_F(ExportE2E, ServidorLostDuringTheExportStopsTheRunAsAFailure) {
    testsupport::FirebirdServer servidor;
    QString motivo;
    if (!servidor.prepare(&motivo)) GTEST_SKIP() << motivo.toStdString();
    ASSERT_TRUE(servidor.start());
    writeIni("Ano=2025\r\nServidor=" + servidor.address() + "\r\nSO_Servidor=LINUX\r\nCaminho_Base_Dados=" +
             base() + "\r\nDiretorio_Servidor=" + base() + "\r\n");
    TFrmGeraOrdax* aberta = abreExportacao();
    ASSERT_NE(aberta, nullptr);
    TFrmGeraOrdax& f = *aberta;

    // Stopped once the n-th file is under way (the window lets events run between records).
    for (int arquivos : {3, 25}) {
        SCOPED_TRACE(arquivos);
        QFile::remove(saida_ + "BALANCETE/BALANCETE_03.ZIP");
        dialogs.clear();
        QTimer vigia;
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            if (f.lstArqs->topLevelItemCount() >= arquivos && servidor.running()) servidor.stop();
        });
        vigia.start(0);
        rodaMensal(f);
        vigia.stop();
        ASSERT_FALSE(servidor.running());

        const QStringList textos = textosMostrados();
        EXPECT_TRUE(textos.filter("Sucesso").isEmpty()) << textos.join(" | ").toStdString();
        EXPECT_EQ(textos.filter("FALHA DE CONEXÃO. TENTE NOVAMENTE!!").size(), 1)
            << textos.join(" | ").toStdString();
        EXPECT_FALSE(QFile::exists(saida_ + "BALANCETE/BALANCETE_03.ZIP"));
        EXPECT_TRUE(abertosEm(saida_).isEmpty()) << abertosEm(saida_).join(' ').toStdString();
        EXPECT_TRUE(f.BtnConfirma->isEnabled());

        // Server back: the same run goes through.
        ASSERT_TRUE(servidor.start());
        dialogs.clear();
        rodaMensal(f);
        EXPECT_TRUE(QFile::exists(saida_ + "BALANCETE/BALANCETE_03.ZIP"))
            << textosMostrados().join(" | ").toStdString();
        EXPECT_TRUE(textosMostrados().filter("FALHA").isEmpty())
            << textosMostrados().join(" | ").toStdString();
    }
    janela_.reset();
    dm_->Conexao.disconnect();
}

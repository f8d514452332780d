// Two workstations on the test server at once: one exporting while the other saves a registration,
// or confirms the same set into the same output folder.
#include "export_e2e_fixture.h"
#include "export/posse_pasta.h"
#include "registration/responsaveis.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTimer>

#include <map>
#include <memory>
#include <vector>

// Two workstations on the test server: while one writes the monthly set, the other saves a
// responsible person; the export completes and the save is kept.
TEST_F(ExportE2E, ServidorExportsWhileAnotherWorkstationSaves) {
    const auto servidor = testsupport::servidorCompartilhado();
    if (!servidor) ORDAX_SEM_SERVIDOR(testsupport::kSemServidor);
    writeIni("Ano=2025\r\nServidor=" + *servidor + "\r\nSO_Servidor=LINUX\r\nCaminho_Base_Dados=" + base() +
             "\r\nDiretorio_Servidor=" + base() + "\r\n");
    TFrmGeraOrdax* aberta = abreExportacao();
    ASSERT_NE(aberta, nullptr);
    TFrmGeraOrdax& f = *aberta;

    TDM estacaoB;
    estacaoB.Conexao.connect();
    TFrmCadResponsavel cadastro(estacaoB);
    cadastro.show();
    cadastro.PageControl->setCurrentWidget(cadastro.TabVisualizar);
    ASSERT_FALSE(cadastro.CdsLista().isEmpty());
    cadastro.CdsLista().first();
    const int codigo = cadastro.CdsLista().fieldByName("CODIGO").asInteger();
    cadastro.BTNAlterar->click();
    cadastro.DbCargo->setText("SALVO DURANTE A EXPORTACAO");

    // Saved once the second file is under way.
    bool salvo = false;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (!salvo && f.lstArqs->topLevelItemCount() >= 2) {
            salvo = true;
            cadastro.BTNOk->click();
        }
    });
    vigia.start(0);
    rodaMensal(f);
    vigia.stop();
    ASSERT_TRUE(salvo);
    EXPECT_FALSE(cadastro.emEdicao()) << textosMostrados().join(" | ").toStdString();
    EXPECT_EQ(estacaoB.Conexao.scalar("SELECT CARGO FROM RESPONSAVEIS WHERE CODIGO = ?", {codigo}).toString(),
              "SALVO DURANTE A EXPORTACAO");
    EXPECT_TRUE(QFile::exists(saida_ + "BALANCETE/BALANCETE_03.ZIP"))
        << textosMostrados().join(" | ").toStdString();
    // The demo's March ends as on the embedded engine: its planted advertences, no divergence.
    EXPECT_EQ(textosMostrados(),
              QStringList{QString::fromUtf8("Concluido com Sucesso, porem, existem Arquivos Gerados com Advertências!")});
    cadastro.close();
    janela_.reset();
    dm_->Conexao.disconnect();
}

namespace {

std::map<QString, QByteArray> entradas(const QString& arquivo) {
    std::map<QString, QByteArray> r;
    for (const zipper::Entry& e : zipper::readArchive(arquivo)) r[e.name] = e.data;
    return r;
}

}  // namespace

// Two workstations on one output folder (a shared folder, as an accounting office keeps its court
// files), both on the test server: while this one writes March's set, the other, a program of its
// own in a program folder of its own, confirms the same set into the same folder, at the first
// file, in the middle and at the last files of this run (this run waits there until the other has
// been answered or has begun writing). The other is refused before it writes anything, naming this
// workstation; this run ends as it ends alone, its archive holding the same bytes.
TEST_F(ExportE2E, ServidorSecondWorkstationOnTheSameFolderIsRefused) {
    const auto servidor = testsupport::servidorCompartilhado();
    if (!servidor) ORDAX_SEM_SERVIDOR(testsupport::kSemServidor);
    writeIni("Ano=2025\r\nServidor=" + *servidor + "\r\nSO_Servidor=LINUX\r\nCaminho_Base_Dados=" + base() +
             "\r\nDiretorio_Servidor=" + base() + "\r\n");
    const QString progB = base() + "ESTACAO_B/";
    ASSERT_TRUE(QDir().mkpath(progB));
    for (const QString& nome : QDir(prog()).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(prog() + nome, progB + nome)) << nome.toStdString();
    const QString estacaoB = progB + "ordax_estacao";
    ASSERT_TRUE(QFile::copy(ORDAX_ESTACAO, estacaoB));
    QFile::setPermissions(estacaoB, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    TFrmGeraOrdax* aberta = abreExportacao();
    ASSERT_NE(aberta, nullptr);
    TFrmGeraOrdax& f = *aberta;
    const QString zip = saida_ + "BALANCETE/BALANCETE_03.ZIP";
    rodaMensal(f);
    const QStringList sozinha = textosMostrados();
    ASSERT_TRUE(QFile::exists(zip)) << sozinha.join(" | ").toStdString();
    const auto referencia = entradas(zip);
    const int total = f.lstArqs->topLevelItemCount();
    ASSERT_GT(total, 10);

    for (const int k : {1, total / 2, total - 1}) {
        SCOPED_TRACE(k);
        const QString pronta = base() + "estacao_b_pronta", gatilho = base() + "estacao_b_gatilho";
        QFile::remove(pronta);
        QFile::remove(gatilho);
        QProcess b;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ORDAX_ROTEIRO_SAIDA", saida_);
        env.insert("ORDAX_ESTACAO_PRONTA", pronta);
        env.insert("ORDAX_ESTACAO_GATILHO", gatilho);
        b.setProcessEnvironment(env);
        b.start(estacaoB, {});
        ASSERT_TRUE(b.waitForStarted(30000));
        QByteArray saidaB;
        while (!QFile::exists(pronta) && !b.waitForFinished(20)) saidaB += b.readAllStandardOutput();
        ASSERT_TRUE(QFile::exists(pronta)) << saidaB.toStdString() << b.readAllStandardError().toStdString();

        bool disparado = false, limpa = false;  // the list of the run before is cleared first
        QTimer vigia;
        // Told by the list itself: the run may clear it and add its first file between two turns
        // of the window's events.
        QObject::connect(f.lstArqs->model(), &QAbstractItemModel::modelReset, &vigia, [&] { limpa = true; });
        QObject::connect(f.lstArqs->model(), &QAbstractItemModel::rowsRemoved, &vigia, [&] { limpa = true; });
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            limpa = limpa || f.lstArqs->topLevelItemCount() == 0;
            if (disparado || !limpa || f.lstArqs->topLevelItemCount() < k) return;
            disparado = true;
            QFile(gatilho).open(QIODevice::WriteOnly);
            // This run stands still until the other has been answered or writes.
            while (!saidaB.contains("CAIXA") && !saidaB.contains("ESCREVENDO") &&
                   b.state() != QProcess::NotRunning) {
                b.waitForReadyRead(100);
                saidaB += b.readAllStandardOutput();
            }
        });
        vigia.start(0);
        dialogs.clear();
        rodaMensal(f);
        vigia.stop();
        ASSERT_TRUE(disparado);
        b.waitForFinished(600000);
        saidaB += b.readAllStandardOutput();
        const std::string outra = saidaB.toStdString();
        EXPECT_TRUE(saidaB.contains("FIM")) << outra;
        EXPECT_FALSE(saidaB.contains("ESCREVENDO")) << outra;
        EXPECT_TRUE(QString::fromUtf8(saidaB).contains(
            "CAIXA Atenção: A pasta \"" + saida_ + "BALANCETE/\" está sendo usada por outra geração de arquivos: "
            "|  | Estação: " + PossePasta::estacaoAtual() + " | Usuário: "))
            << outra;
        EXPECT_EQ(textosMostrados(), sozinha);
        EXPECT_TRUE(entradas(zip) == referencia);
        EXPECT_FALSE(QFile::exists(saida_ + "BALANCETE/.ordax-posse"));
    }
    janela_.reset();
    dm_->Conexao.disconnect();
}

// Two workstations, programs of their own on the test server, confirm March's set into one folder of
// a share without the exclusive rename that takes 1.5 s to remove a name ("Zipar" unticked), at the
// same moment and 0.4 s apart: while one's hold has two names the other looks. One writes the set
// and says how it ended; the other is refused before it writes anything, naming the folder. The
// folder ends with one set, no hold and no temporary file.
TEST_F(ExportE2E, ServidorTwoWorkstationsOnAShareWithoutExclusiveRenameOneWrites) {
    const auto servidor = testsupport::servidorCompartilhado();
    if (!servidor) ORDAX_SEM_SERVIDOR(testsupport::kSemServidor);
    writeIni("Ano=2025\r\nServidor=" + *servidor + "\r\nSO_Servidor=LINUX\r\nCaminho_Base_Dados=" + base() +
             "\r\nDiretorio_Servidor=" + base() + "\r\n");
    QStringList programas;
    for (const QString& estacao : {QStringLiteral("ESTACAO_A/"), QStringLiteral("ESTACAO_B/")}) {
        const QString pasta = base() + estacao;
        ASSERT_TRUE(QDir().mkpath(pasta));
        for (const QString& nome : QDir(prog()).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(prog() + nome, pasta + nome)) << nome.toStdString();
        programas << pasta + "ordax_estacao";
        ASSERT_TRUE(QFile::copy(ORDAX_ESTACAO, programas.last()));
        QFile::setPermissions(programas.last(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString balancete = saida_ + "BALANCETE/";
    for (const int intervaloMs : {0, 400}) {
        SCOPED_TRACE(intervaloMs);
        QDir(balancete).removeRecursively();
        const QString gatilho = base() + "gatilho";
        QFile::remove(gatilho);
        std::vector<std::unique_ptr<QProcess>> estacoes;
        QStringList prontas;
        for (int i = 0; i < programas.size(); ++i) {
            prontas << base() + QStringLiteral("pronta_%1").arg(i);
            QFile::remove(prontas.last());
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("QT_QPA_PLATFORM", "offscreen");
            env.insert("ORDAX_ROTEIRO_SAIDA", saida_);
            env.insert("ORDAX_ESTACAO_PRONTA", prontas.last());
            env.insert("ORDAX_ESTACAO_GATILHO", gatilho);
            env.insert("ORDAX_ESTACAO_NFS", "1");
            env.insert("ORDAX_ESTACAO_ZIPAR", "0");
            env.insert("ORDAX_ESTACAO_ESPERA_MS", QString::number(i * intervaloMs));
            p->setProcessEnvironment(env);
            p->start(programas[i], {});
            ASSERT_TRUE(p->waitForStarted(30000));
            estacoes.push_back(std::move(p));
        }
        std::vector<QByteArray> saidas(estacoes.size());
        for (size_t i = 0; i < estacoes.size(); ++i) {
            while (!QFile::exists(prontas[int(i)]) && !estacoes[i]->waitForFinished(20))
                saidas[i] += estacoes[i]->readAllStandardOutput();
            ASSERT_TRUE(QFile::exists(prontas[int(i)]))
                << saidas[i].toStdString() << estacoes[i]->readAllStandardError().toStdString();
        }
        QFile(gatilho).open(QIODevice::WriteOnly);
        int escreveram = 0, recusadas = 0;
        for (size_t i = 0; i < estacoes.size(); ++i) {
            estacoes[i]->waitForFinished(600000);
            saidas[i] += estacoes[i]->readAllStandardOutput();
            const QString saida = QString::fromUtf8(saidas[i]);
            SCOPED_TRACE(saida.toStdString());
            EXPECT_TRUE(saida.contains("FIM"));
            if (saida.contains("ESCREVENDO") && saida.contains("Sucesso")) ++escreveram;
            if (!saida.contains("ESCREVENDO") &&
                saida.contains("CAIXA Atenção: A pasta \"" + balancete + "\" está sendo usada por outra geração de "
                               "arquivos: |  | Estação: " + PossePasta::estacaoAtual()))
                ++recusadas;
        }
        EXPECT_EQ(escreveram, 1);
        EXPECT_EQ(recusadas, 1);
        const QStringList naPasta = QDir(balancete).entryList(QDir::Files | QDir::Hidden | QDir::System);
        EXPECT_TRUE(naPasta.contains("IDE.TXT")) << naPasta.join(", ").toStdString();
        for (const QString& nome : naPasta) EXPECT_FALSE(nome.startsWith(".")) << nome.toStdString();
    }
}

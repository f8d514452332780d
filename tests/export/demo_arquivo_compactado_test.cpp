// The archives of the demo municipality's sets: each holds the files its run wrote, the law
// documents its writers asked for and found in the folder, whatever the case of their names, and
// every other document the user placed there; another period's court file stays out.

#include "demo_fixture.h"
#include "platform/zip/zip_folder.h"

#include <QDir>
#include <QRegularExpression>

namespace {

class DemoArquivoCompactadoTest : public DemoRunFixture {
  protected:
    // The law documents that the last run missed, by the names its advertences give them
    // (Arquivo "LDO04725.DOC" da LDO).
    QStringList documentosAusentes() {
        QStringList nomes;
        static const QRegularExpression nome(QStringLiteral("^Arquivo \"([A-Z0-9]+)\\.DOC\""));
        for (const courttest::LogRow& r : courttest::logRows(*kit_))
            if (const auto m = nome.match(r.arquivo); m.hasMatch()) nomes << m.captured(1);
        nomes.removeDuplicates();
        return nomes;
    }

    static void grava(const QString& caminho, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(caminho).absolutePath());
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Runs the set twice: without its law documents, which names them, and with them placed (the
    // first one's name in capitals, as a user may save it) beside another period's file, a law
    // document no writer asks for and a file of the user's. The archive holds the run's files in
    // their order, then the documents and the user's files.
    void confere(const QString& pasta, const QString& arquivo,
                 const std::function<ExecucaoGeracao::Resultado(bool zipar)>& roda) {
        ASSERT_EQ(roda(false), ExecucaoGeracao::Resultado::Concluido);
        const QStringList documentos = documentosAusentes();
        QStringList escritos;
        for (const JanelaTeste::Row& r : janela_.rows) escritos << r.arquivo;
        ASSERT_GT(escritos.size(), 5);

        const QString p = saida_ + pasta;
        QStringList colocados;
        for (int i = 0; i < documentos.size(); ++i) {
            const QString nome = documentos[i] + (i == 0 ? QStringLiteral(".DOC") : QStringLiteral(".doc"));
            grava(p + nome, "texto da lei " + nome.toUtf8());
            colocados << nome;
        }
        const std::map<QString, QByteArray> alheios = {{"OPS1024.TXT", "10ORDEM DE OUTRO PERÍODO\r\n"},
                                                       {"SUP999999.doc", "lei que nenhum escritor pediu"},
                                                       {"oficio.txt", "anotação do usuário"}};
        for (const auto& [nome, bytes] : alheios) grava(p + nome, bytes);
        colocados << "SUP999999.doc" << "oficio.txt";

        dialogs_.clear();
        ASSERT_EQ(roda(true), ExecucaoGeracao::Resultado::Concluido);
        QStringList nomes;
        for (const auto& e : zipper::readArchive(p + arquivo)) nomes << e.name;
        EXPECT_EQ(nomes.mid(0, escritos.size()), escritos);
        QStringList docs = nomes.mid(escritos.size());
        docs.sort();
        colocados.sort();
        EXPECT_EQ(docs, colocados);
        for (const auto& [nome, bytes] : alheios) EXPECT_EQ(leArquivoExportado(p + nome), bytes);
        // The run's text files went into the archive; the documents and files of the user stay.
        for (const QString& e : escritos) EXPECT_FALSE(QFile::exists(p + e)) << e.toStdString();
        for (const QString& d : colocados) EXPECT_TRUE(QFile::exists(p + d)) << d.toStdString();
    }
};

// The annual set asks for the three laws of the year (guidelines, budget and plan).
TEST_F(DemoArquivoCompactadoTest, TheAnnualArchiveHoldsItsFilesAndTheYearsLaws) {
    confere(QStringLiteral("PPA_LDO_LOA/"), QStringLiteral("PPA_LDO_LOA.ZIP"), [this](bool zipar) {
        return executaAnual(construidos(EscritoresAnuais()), [zipar](OpcoesGeracao& o) {
            opcoesCompletas(o);
            o.zipar = zipar;
        });
    });
    EXPECT_EQ(documentosAusentes(), QStringList());
}

// The monthly set asks for the laws of the month's budget changes.
TEST_F(DemoArquivoCompactadoTest, TheMonthlyArchiveHoldsItsFilesAndTheMonthsLaws) {
    confere(QStringLiteral("BALANCETE/"), QStringLiteral("BALANCETE_03.ZIP"), [this](bool zipar) {
        return mensalCompleto(1, 3, [zipar](OpcoesGeracao& o) {
            o.zipar = zipar;
            o.fazReg93 = true;
        });
    });
}

}  // namespace

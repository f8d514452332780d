// A writer of the demo municipality's sets that fails halfway through (its query refused by the
// database, or its file by the disk) ends the run; the next run in the same program writes the
// set exactly as a first run does.

#include "demo_fixture.h"
#include "platform/db/db_error.h"

#include <QDir>

#include <map>

namespace {

class DemoFalhasTest : public DemoRunFixture {
  protected:
    // What a writer does between creating its file and closing it, as the window is told of it.
    struct Passos {
        int consultas = 0;  // record queries opened ("Gerando Registro ...")
        int linhas = 0;     // rows walked
    };

    enum class Falha { Consulta, Arquivo };

    void SetUp() override {
        DemoRunFixture::SetUp();
        // The fault strikes the writer in the middle of its work: a query error at its last query
        // (whatever it prepared before, an index or a filter, is in place), a file error at the
        // middle row it walks; a writer without queries or rows fails where it can.
        janela_.aoArquivo = [this](const QString& t) {
            // "Gerando o Arquivo "OPS0325.TXT" "
            if (!t.startsWith(QLatin1String("Gerando o Arquivo "))) return;
            arquivoAtual_ = t.section(u'"', 1, 1).left(3);
            if (arquivoAtual_ == QLatin1String("ORG")) arquivoAtual_ = QStringLiteral("ORGAO");
            passos_[arquivoAtual_] = {};
            if (alvo() && passosAlvo_.consultas == 0 && passosAlvo_.linhas == 0) falha(QString());
        };
        janela_.aoRegistro = [this](const QString& t) {
            if (!t.startsWith(QLatin1String("Gerando Registro "))) return;
            const int n = ++passos_[arquivoAtual_].consultas;
            if (alvo() && n == passosAlvo_.consultas &&
                (falha_ == Falha::Consulta || passosAlvo_.linhas == 0))
                falha(t);
        };
        janela_.aoAvancar = [this] {
            const int n = ++passos_[arquivoAtual_].linhas;
            if (alvo() && n == (passosAlvo_.linhas + 1) / 2 &&
                (falha_ == Falha::Arquivo || passosAlvo_.consultas == 0))
                falha(QString());
        };
    }

    bool alvo() const { return !alvo_.isEmpty() && alvo_ == arquivoAtual_; }

    void falha(const QString& registro) {
        disparou_ = true;
        alvo_.clear();
        if (falha_ == Falha::Consulta)
            throw db::DbError(
                QStringLiteral("Dynamic SQL Error\nSQL error code = -504\nCursor is not open (") + registro +
                    u')',
                335544569, -504);
        throw ErroGravacaoArquivo(kit_->caminhoArquivoAtual(),
                                  QStringLiteral("não há espaço livre no disco"));
    }

    // The set's files by name, and the log, after a run.
    struct Conjunto {
        std::map<QString, QByteArray> arquivos;
        std::vector<std::string> log;
    };
    Conjunto colhe(const QString& pasta) {
        Conjunto c;
        const QDir d(saida_ + pasta);
        for (const QString& a : d.entryList({QStringLiteral("*.TXT")}, QDir::Files))
            c.arquivos[a] = leArquivoExportado(d.filePath(a));
        c.log = log();
        return c;
    }

    // Runs the set once as a user would, then, for each of its files, a run that fails in the
    // middle of that file's writer, and a run that must give the first run's set again.
    void confereConjunto(const QString& pasta, const std::function<ExecucaoGeracao::Resultado()>& roda) {
        ASSERT_EQ(roda(), ExecucaoGeracao::Resultado::Concluido);
        const Conjunto primeiro = colhe(pasta);
        const std::map<QString, Passos> passos = passos_;
        ASSERT_GT(primeiro.arquivos.size(), 10u);
        for (const auto& [codigo, p] : passos) {
            for (Falha f : {Falha::Consulta, Falha::Arquivo}) {
                const std::string caso =
                    codigo.toStdString() + (f == Falha::Consulta ? ", consulta" : ", arquivo");
                SCOPED_TRACE(caso);
                QDir(saida_ + pasta).removeRecursively();
                alvo_ = codigo;
                passosAlvo_ = p;
                falha_ = f;
                disparou_ = false;
                bool levantou = false;
                ExecucaoGeracao::Resultado r = ExecucaoGeracao::Resultado::Concluido;
                try {
                    r = roda();
                } catch (const db::DbError&) {
                    levantou = true;
                }
                alvo_.clear();
                ASSERT_TRUE(disparou_);
                EXPECT_TRUE(levantou || r == ExecucaoGeracao::Resultado::Falhou);
                dialogs_.clear();

                try {
                    ASSERT_EQ(roda(), ExecucaoGeracao::Resultado::Concluido);
                } catch (const std::exception& e) {
                    FAIL() << "a execução seguinte falhou: " << e.what();
                }
                const Conjunto depois = colhe(pasta);
                EXPECT_EQ(depois.log, primeiro.log);
                ASSERT_EQ(depois.arquivos.size(), primeiro.arquivos.size());
                for (const auto& [nome, bytes] : primeiro.arquivos)
                    EXPECT_TRUE(depois.arquivos.at(nome) == bytes) << nome.toStdString();
                for (const ui::MessageRequest& m : dialogs_.shown())
                    EXPECT_FALSE(m.caption.contains(QStringLiteral("ESTRUTURA"))) << m.text.toStdString();
                dialogs_.clear();
            }
        }
    }

    std::map<QString, Passos> passos_;
    QString arquivoAtual_, alvo_;
    Passos passosAlvo_;
    Falha falha_ = Falha::Consulta;
    bool disparou_ = false;
};

TEST_F(DemoFalhasTest, AMonthlyRunAfterAWriterFailedHalfwayWritesTheWholeSetAgain) {
    confereConjunto(QStringLiteral("BALANCETE/"), [this] { return mensalCompleto(1, 11); });
}

TEST_F(DemoFalhasTest, AnAnnualRunAfterAWriterFailedHalfwayWritesTheWholeSetAgain) {
    confereConjunto(QStringLiteral("PPA_LDO_LOA/"),
                    [this] { return executaAnual(construidos(EscritoresAnuais()), opcoesCompletas); });
}

}  // namespace

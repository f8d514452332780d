#include "export/gera_ordax.h"
#include "platform/dataset/sql_provider.h"
#include "platform/db/script_runner.h"
#include "platform/db/statement.h"
#include "platform/db/win1252.h"
#include "firebird_server.h"
#include "qt_printers.h"
#include "recording_view.h"
#include "test_database.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class RecordKitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        db_ = testsupport::TempDatabase::empty();
        db::runScript(db_->connection(), QStringLiteral(R"(
            CREATE TABLE CREDOR (ID INTEGER, NOME VARCHAR(40), VALOR NUMERIC(14,2), DATA DATE, DOC CHAR(18));
            INSERT INTO CREDOR VALUES (1, 'JOSÉ DA CONCEIÇÃO', 1234.5, '2014-03-05', '123.456.789-09');
            INSERT INTO CREDOR VALUES (2, 'MERCADO SÃO JOÃO LTDA ME EPP COMÉRCIO', -0.5, NULL, '12.345.678/0001-95');
        )"),
                      "fixture");
        provider_ = std::make_unique<ds::SqlProvider>(db_->connection());
        cdsAux_.setProvider(provider_.get());
        view_.itens = {"IDE   - ARQUIVO DE IDENTIFICAÇÃO", "ORGAO - ARQUIVO DO ÓRGÃO",
                       "TST   - ARQUIVO DE TESTE"};
        view_.marcados = {true, true, true};
        kit_ = std::make_unique<GeraOrdax>(view_, cdsAux_);
        kit_->PastaArquivos = db_->folder() + "/";
        kit_->TipoArquivo = "BALANCETE_03";
        kit_->CriaLog();
    }

    // A writer of two fields per row, as every real writer is built.
    void writeTst(const QString& where, int width = 40 + 13 + 10 + 14) {
        kit_->NomeArquivo = "TST0314";
        if (!kit_->Criar_Arquivo()) return;
        kit_->RegistroAtual = "10 – Credores";
        kit_->Abre_Registro("SELECT NOME, VALOR, DATA, DOC FROM CREDOR " + where + " ORDER BY ID", cdsAux_);
        while (!cdsAux_.eof()) {
            kit_->Grava_Linha("10" + kit_->Ret("S", cdsAux_.fieldByName("NOME").asString(), 40) +
                              kit_->Ret("V", cdsAux_.fieldByName("VALOR").asDecimal(), 13) +
                              kit_->Ret("D", cdsAux_.fieldByName("DATA").asDate(), 10) +
                              kit_->Ret("CPFSemPontos", cdsAux_.fieldByName("DOC").asString(), 14) +
                              kit_->Ret("N", QString::number(kit_->SequenciaLinha), 6));
            kit_->Proximo_Registro();
        }
        kit_->Fechar_Arquivo(width);
    }

    std::unique_ptr<testsupport::TempDatabase> db_;
    std::unique_ptr<ds::SqlProvider> provider_;
    ds::ClientDataset cdsAux_{"CdsAux"};
    RecordingView view_;
    std::unique_ptr<GeraOrdax> kit_;
};

}  // namespace

TEST_F(RecordKitTest, WritesExactBytesWithTrailer) {
    writeTst("");
    // The second row has no date: its "D" field is empty and the line is ten characters short,
    // exactly as the record kit writes such a value.
    const QByteArray expected =
        QByteArray(
            "10JOS\xC9 DA CONCEI\xC7\xC3O                       0000001234,5005/03/2014000123456789090000"
            "01\r\n") +
        QByteArray(
            "10MERCADO S\xC3O JO\xC3O LTDA ME EPP COM\xC9RCIO   -000000000,5012345678000195000002\r\n") +
        QByteArray("99") + QByteArray(77, ' ') + QByteArray("000003\r\n");
    EXPECT_EQ(readAll(kit_->PastaArquivos + "TST0314.TXT"), expected);

    ASSERT_EQ(view_.rows.size(), 1u);
    const auto& row = view_.rows[0];
    EXPECT_EQ(row.arquivo, "TST0314.TXT");
    EXPECT_EQ(row.tipo, "BALANCETE_03");
    EXPECT_EQ(row.linhas, 3);
    EXPECT_EQ(row.imagem, ExportView::ComSucesso);
    EXPECT_EQ(row.status, "");
    EXPECT_EQ(row.tamanho, "0,245 Kb");  // 251 bytes / 1024
    EXPECT_EQ(view_.arquivo, "Gerando o Arquivo \"TST0314.TXT\" ");
    EXPECT_EQ(view_.registro, "Gerando Registro 10 – Credores");
    EXPECT_EQ(view_.sql.at(1), "-- ############ TST0314 - (10 – Credores) ############");
    EXPECT_EQ(view_.totalParcial, 2);  // the per-file bar counts the query's rows
    EXPECT_EQ(view_.parcial, 2);
    EXPECT_EQ(kit_->UltimaLinha, QString("99") + QString(77, ' ') + "000003");
    EXPECT_EQ(kit_->TotalErros, 0);
}

TEST_F(RecordKitTest, EmptyQueryGivesTheTrailerOnlyAndWidthZeroNoTrailer) {
    writeTst("WHERE ID < 0", 5);
    EXPECT_EQ(readAll(kit_->PastaArquivos + "TST0314.TXT"), QByteArray("99     000001\r\n"));
    EXPECT_EQ(view_.rows[0].linhas, 1);
    EXPECT_EQ(view_.rows[0].imagem, ExportView::NenhumaInformacao);

    kit_->NomeArquivo = "IDE";
    ASSERT_TRUE(kit_->Criar_Arquivo());
    kit_->Grava_Linha("10ABC" + kit_->Ret("N", "1", 6));
    kit_->Fechar_Arquivo(0);
    EXPECT_EQ(readAll(kit_->PastaArquivos + "IDE.TXT"), QByteArray("10ABC000001\r\n"));
    EXPECT_EQ(view_.rows[1].imagem, ExportView::ComSucesso);
    EXPECT_EQ(view_.rows[1].linhas, 1);
}

TEST_F(RecordKitTest, UntickedUnlistedAndCancelledFilesAreNotCreated) {
    view_.marcados = {true, true, false};
    writeTst("");
    EXPECT_FALSE(QFile::exists(kit_->PastaArquivos + "TST0314.TXT"));
    EXPECT_TRUE(view_.rows.empty());

    kit_->NomeArquivo = "XYZ0314";
    EXPECT_FALSE(kit_->Criar_Arquivo());
    EXPECT_EQ(view_.mensagens, QStringList{"Arquivo não Listado. Nome: XYZ0314 (XYZ)"});

    view_.marcados = {true, true, true};
    kit_->GeracaoCancelada = true;
    writeTst("");
    EXPECT_TRUE(view_.rows.empty());
}

TEST_F(RecordKitTest, ASecondRunReplacesOnlyItsFiles) {
    writeTst("");
    kit_->NomeArquivo = "ORGAO";
    ASSERT_TRUE(kit_->Criar_Arquivo());
    kit_->Fechar_Arquivo(5);
    const QByteArray orgao = readAll(kit_->PastaArquivos + "ORGAO.TXT");

    view_.marcados = {true, false, true};
    writeTst("WHERE ID = 1");
    kit_->NomeArquivo = "ORGAO";
    EXPECT_FALSE(kit_->Criar_Arquivo());
    EXPECT_EQ(readAll(kit_->PastaArquivos + "ORGAO.TXT"), orgao);
    EXPECT_EQ(readAll(kit_->PastaArquivos + "TST0314.TXT").count("\r\n"), 2);
}

TEST_F(RecordKitTest, ValuesThatDoNotFitAreWrittenAndLogged) {
    kit_->NomeArquivo = "TST0314";
    ASSERT_TRUE(kit_->Criar_Arquivo());
    kit_->RegistroAtual = "10 – Credores";
    EXPECT_EQ(kit_->Ret("V", db::Decimal(-12345, 2), 6), "-23,45");
    EXPECT_EQ(kit_->Ret("N", "1234567", 4), "1234567");
    kit_->Fechar_Arquivo(5);
    EXPECT_EQ(kit_->TotalErros, 2);
    EXPECT_EQ(view_.rows[0].status, "2 REGISTROS COM ERROS!");
    EXPECT_EQ(view_.rows[0].imagem, ExportView::NenhumaInformacao);  // trailer only
    kit_->CdsLog.first();
    EXPECT_EQ(kit_->CdsLog.fieldByName("STATUS").asString().trimmed(), "ERRO");
    EXPECT_EQ(kit_->CdsLog.fieldByName("TIPOARQUIVO").asString().trimmed(), "TST0314.TXT");
    EXPECT_TRUE(kit_->CdsLog.fieldByName("DESCRICAO").asString().contains("\"-123,45\""))
        << kit_->CdsLog.fieldByName("DESCRICAO").asString().toStdString();
}

// A numeric field that keeps a non-digit goes out as the kit always wrote it, and the line that
// carries it logs one ERRO naming the file, the record, the field's positions and the value; a
// field formatted but not written logs nothing.
TEST_F(RecordKitTest, NonNumericValuesInNumericFieldsAreWrittenAndLogged) {
    struct Caso {
        const char* tipo;
        QString valor;
        int tamanho;
        QString texto;      // the field as written
        const char* campo;  // positions in the line, as the log names them
    };
    const std::vector<Caso> casos = {
        {"N", "LEI 1", 6, "0LEI 1", "posições 3 a 8 (tipo N, 6 posições)"},
        {"N", "-211007", 8, "0-211007", "posições 3 a 10 (tipo N, 8 posições)"},
        {"N", "15/2025", 20, "000000000000015/2025", "posições 3 a 22 (tipo N, 20 posições)"},
        {"CPFSemPontos", "ISENTO", 11, "00000ISENTO", "posições 3 a 13 (tipo CPFSemPontos, 11 posições)"},
    };
    kit_->NomeArquivo = "TST0314";
    ASSERT_TRUE(kit_->Criar_Arquivo());
    kit_->RegistroAtual = "10 – Credores";
    QByteArray esperado;
    for (const Caso& c : casos) {
        const QString campo = kit_->Ret(QString::fromLatin1(c.tipo), c.valor, c.tamanho);
        EXPECT_EQ(campo, c.texto);
        const QString linha = "10" + campo + kit_->Ret("N", QString::number(kit_->SequenciaLinha), 6);
        kit_->Grava_Linha(linha);
        esperado += linha.toLatin1() + "\r\n";
    }
    kit_->Ret("N", "-1", 4);  // formatted, never written
    kit_->RegistroAtual = "99";
    kit_->Fechar_Arquivo(0);
    EXPECT_EQ(readAll(kit_->PastaArquivos + "TST0314.TXT"), esperado);

    ASSERT_EQ(kit_->CdsLog.recordCount(), int(casos.size()));
    EXPECT_EQ(kit_->TotalErros, int(casos.size()));
    EXPECT_EQ(view_.rows[0].status, "4 REGISTROS COM ERROS!");
    int linha = 1;
    kit_->CdsLog.first();
    for (const Caso& c : casos) {
        auto col = [&](const char* n) { return kit_->CdsLog.fieldByName(n).asString().trimmed(); };
        EXPECT_EQ(col("STATUS"), "ERRO");
        EXPECT_EQ(col("TIPOARQUIVO"), "TST0314.TXT");
        EXPECT_EQ(col("ARQUIVO"), "10 – Credores");
        EXPECT_EQ(kit_->CdsLog.fieldByName("REGISTRO").asInteger(), linha++);
        EXPECT_EQ(
            col("DESCRICAO"),
            QStringLiteral("O campo numérico das %1 recebeu o valor \"%2\", que tem caracteres que não são "
                           "dígitos, e foi gravado como \"%3\"; o Tribunal lê esse campo como número.")
                .arg(QString::fromUtf8(c.campo), c.valor, c.texto));
        EXPECT_EQ(col("RESOLVER"), "Verifique o valor no cadastro de origem do registro.");
        kit_->CdsLog.next();
    }
}

TEST_F(RecordKitTest, AFailingWriterLeavesNoOpenFile) {
    kit_->NomeArquivo = "TST0314";
    ASSERT_TRUE(kit_->Criar_Arquivo());
    kit_->Grava_Linha("10ABC");
    try {
        kit_->Ret("V", "não é número", 13);
        FAIL();
    } catch (const std::exception&) {
        kit_->AbandonaArquivo();
    }
    EXPECT_FALSE(kit_->arquivoAberto());
    EXPECT_EQ(view_.rows[0].status, "GERAÇÃO INTERROMPIDA!");
    EXPECT_EQ(readAll(kit_->PastaArquivos + "TST0314.TXT"), QByteArray("10ABC\r\n"));
    EXPECT_TRUE(QFile::remove(kit_->PastaArquivos + "TST0314.TXT"));
}

// The folder may be written by others: a link, a folder or a pipe standing where a file is to be
// created is refused by name, and nothing is written through it; an earlier run's file is replaced.
TEST_F(RecordKitTest, AFileIsCreatedAnewAndNeverThroughALink) {
    QTemporaryDir fora;
    const QString vitima = fora.filePath("IDE.TXT");
    QFile v(vitima);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write("do outro usuário");
    v.close();
    const QString ide = kit_->PastaArquivos + "IDE.TXT";
    const struct {
        std::function<bool()> planta;
        const char* motivo;
    } casos[] = {
        {[&] { return QFile::link(vitima, ide); },
         "no lugar do arquivo há um link simbólico (atalho), e nada é gravado, lido ou apagado através de "
         "um link: apague o link e gere os arquivos novamente"},
        {[&] { return QFile::link(fora.path(), ide); },
         "no lugar do arquivo há um link simbólico (atalho), e nada é gravado, lido ou apagado através de "
         "um link: apague o link e gere os arquivos novamente"},
        {[&] { return QDir().mkdir(ide); }, "existe uma pasta com o nome do arquivo"},
        {[&] { return ::mkfifo(QFile::encodeName(ide).constData(), 0600) == 0; },
         "no lugar do arquivo há algo que não é um arquivo comum (um dispositivo, um pipe ou um socket)"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.motivo);
        ASSERT_TRUE(c.planta());
        kit_->NomeArquivo = "IDE";
        try {
            kit_->Criar_Arquivo();
            ADD_FAILURE() << "criou o arquivo";
        } catch (const ErroGravacaoArquivo& e) {
            EXPECT_EQ(e.mensagem(), "Não foi possível gravar o arquivo \"" + ide + "\": " + c.motivo + ".");
        }
        EXPECT_FALSE(kit_->arquivoAberto());
        EXPECT_EQ(readAll(vitima), "do outro usuário");
        EXPECT_EQ(QDir(fora.path()).entryList(QDir::Files), QStringList{"IDE.TXT"});
        if (!QFile::remove(ide)) QDir().rmdir(ide);
    }
    // A file of an earlier run is made anew.
    QFile antigo(ide);
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    antigo.write("10IDE DE UMA GERAÇÃO ANTERIOR, MAIS LONGO\r\n");
    antigo.close();
    kit_->NomeArquivo = "IDE";
    ASSERT_TRUE(kit_->Criar_Arquivo());
    kit_->Grava_Linha("10IDE");
    kit_->Fechar_Arquivo(0);
    EXPECT_EQ(readAll(ide), "10IDE\r\n");
}

// Lines reach the system in blocks: a file of several blocks comes out whole and in order, every
// line is on disk before the next record type's query runs, and a kit destroyed while an error
// unwinds (no one closed the file) still leaves every line.
TEST_F(RecordKitTest, LinesSurviveBlocksAndAnUnwoundKit) {
    QByteArray expected;
    kit_->NomeArquivo = "TST0314";
    ASSERT_TRUE(kit_->Criar_Arquivo());
    for (int i = 1; i <= 3000; ++i) {
        const QString linha =
            "10" + kit_->Ret("S", "AÇÃO " + QString::number(i), 92) + kit_->Ret("N", QString::number(i), 6);
        kit_->Grava_Linha(linha);
        expected += db::toWin1252(linha) + "\r\n";
    }
    ASSERT_GT(expected.size(), 4 * 64 * 1024);
    // The next record type's query may be slow: every line made so far is on disk before it runs.
    kit_->RegistroAtual = "20 – Totais";
    kit_->Abre_Registro("SELECT COUNT(*) FROM CREDOR", cdsAux_);
    EXPECT_TRUE(readAll(db_->folder() + "/TST0314.TXT") == expected);
    for (int i = 1; i <= 3; ++i) {
        const QString linha = "20" + kit_->Ret("N", QString::number(i), 98);
        kit_->Grava_Linha(linha);
        expected += db::toWin1252(linha) + "\r\n";
    }
    try {
        struct Falha {};
        auto kit = std::move(kit_);
        throw Falha{};
    } catch (...) {
    }
    const QByteArray bytes = readAll(db_->folder() + "/TST0314.TXT");
    EXPECT_EQ(bytes.size(), expected.size());
    EXPECT_TRUE(bytes == expected);
}

TEST_F(RecordKitTest, ErrorLogCountsDuplicatesOnceAndSavesAndLoads) {
    kit_->NomeArquivo = "TST0314";
    ASSERT_TRUE(kit_->Criar_Arquivo());
    kit_->Log("TST0314.TXT", "Campo 'X'", "Valor inválido", "Menu > Cadastro", 1);
    kit_->Log("TST0314.TXT", "Campo 'X'", "Valor inválido", "outro lugar", 7);  // another line: duplicate
    EXPECT_EQ(view_.duplicados, "1 Erro Ignorados Duplicados.");
    kit_->LogAdvertencia = true;
    kit_->Log("TST0314.TXT", "Campo 'X'", "Valor inválido", "Menu > Cadastro", 2);  // advertence: a new row
    EXPECT_FALSE(kit_->LogAdvertencia);
    EXPECT_EQ(kit_->StatusArquivo, "ADVERTENCIA");
    kit_->Log("CTB", "Conta", "Saldo divergente", "Menu", 0);
    EXPECT_EQ(view_.erros, "2 Erros Encontrados.");
    kit_->Log("CTB", "Conta", "Saldo divergente", "Menu", 0);
    EXPECT_EQ(view_.duplicados, "2 Erros Ignorados Duplicados.");
    EXPECT_EQ(kit_->CdsLog.recordCount(), 3);
    EXPECT_EQ(kit_->TotalErros, 2);
    EXPECT_EQ(kit_->ErrosArquivo, 2);
    EXPECT_EQ(kit_->ErrosDuplicados, 2);

    const QString file = db_->folder() + "/LOG_ERROS.XML";
    kit_->CdsLog.saveToFile(file, ds::PacketFormat::Xml);
    EXPECT_TRUE(readAll(file).startsWith("<?xml"));
    ds::ClientDataset back;
    back.loadFromFile(file);
    ASSERT_EQ(back.recordCount(), 3);
    back.first();
    EXPECT_EQ(back.fieldByName("DESCRICAO").asString().trimmed(), "Valor inválido");
    EXPECT_EQ(back.fieldByName("REGISTRO").asInteger(), 1);
    back.next();
    EXPECT_EQ(back.fieldByName("STATUS").asString().trimmed(), "ADVERTENCIA");
    EXPECT_EQ(back.fieldByName("STATUS").asString().size(), 11);  // fixed width kept
}

// A work file of the run is the dataset's own save, also when it is large enough to be written on
// another thread; one that cannot be written names itself and says why in the user's words, also
// when only the system's error number tells (a file over the size this process may write).
TEST(ArquivoTrabalho, IsTheDatasetsSaveAndSaysWhyItCannotBeWritten) {
    QTemporaryDir pasta;
    auto motivo = [](ds::ClientDataset& d, const QString& arquivo) -> QString {
        try {
            GravaArquivoTrabalho(d, arquivo);
        } catch (const ErroGravacaoArquivo& e) {
            EXPECT_EQ(e.arquivo(), arquivo);
            return e.motivo();
        }
        return "<gravado>";
    };
    for (const int linhas : {3, 30000}) {
        ds::ClientDataset d("CdsLog");
        d.addField(ds::FieldDef::make("DESCRICAO", ds::FieldType::String, 80));
        d.createDataSet();
        for (int i = 0; i < linhas; ++i) d.appendRecord({QString("linha %1 ").arg(i).repeated(5)});
        const QByteArray esperado = d.saveToBytes(ds::PacketFormat::Xml);
        ASSERT_EQ(esperado.size() > (1 << 20), linhas > 3);
        const QString arquivo = pasta.filePath(QString("T%1.XML").arg(linhas));
        GravaArquivoTrabalho(d, arquivo);
        EXPECT_TRUE(readAll(arquivo) == esperado) << linhas;
        EXPECT_EQ(motivo(d, pasta.filePath("SUMIU/T.XML")), "a pasta não existe mais") << linhas;

        rlimit antes{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &antes), 0);
        rlimit limite = antes;
        limite.rlim_cur = esperado.size() / 2;
        const auto sinal = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
        const QString grande = motivo(d, pasta.filePath("GRANDE.XML"));
        setrlimit(RLIMIT_FSIZE, &antes);
        std::signal(SIGXFSZ, sinal);
        EXPECT_EQ(grande, "o arquivo passou do tamanho que o disco aceita") << linhas;
    }
}

// What makes an error a repeat of one already in the log: the status, file type, file and
// description as the log's row holds them (cut to the field's width), trailing blanks aside,
// capitals counting, a field the row holds as null never matching; the place to fix it and the
// line do not count.
TEST_F(RecordKitTest, ARepeatedErrorIsTheSameTextAsTheLogHoldsIt) {
    const QString longo = QString(60, u'A');  // over the 50 of the file columns
    struct Caso {
        const char* nome;
        QString tipoArquivo, arquivo, descricao;
        bool advertencia;
        bool repetido;
    } casos[] = {
        {"the same", "TST0314.TXT", "Campo", "Valor inválido", false, true},
        {"trailing blanks", "TST0314.TXT  ", "Campo ", "Valor inválido   ", false, true},
        {"other capitals", "TST0314.TXT", "campo", "Valor inválido", false, false},
        {"leading blank", "TST0314.TXT", " Campo", "Valor inválido", false, false},
        {"an advertence", "TST0314.TXT", "Campo", "Valor inválido", true, false},
        {"other description", "TST0314.TXT", "Campo", "Valor inválido.", false, false},
        {"a file name over its width, once", longo, "Campo", "Valor inválido", false, false},
        {"the same name over its width again", longo, "Campo", "Valor inválido", false, false},
        {"that name as the log holds it", QString(50, u'A'), "Campo", "Valor inválido", false, true},
        {"quotes", "TST0314.TXT", "Campo 'X'", "O valor \"1\" de 'Y'", false, false},
        {"quotes again", "TST0314.TXT", "Campo 'X'", "O valor \"1\" de 'Y'", false, true},
        {"an empty field", "TST0314.TXT", "", "Sem campo", false, false},
        {"an empty field again", "TST0314.TXT", "", "Sem campo", false, true},
        {"blanks only, as empty", "TST0314.TXT", "  ", "Sem campo", false, true},
        {"a text ending in * matches the rows that begin with the rest", "TST0314.TXT", "Campo", "Valor*",
         false, true},
        {"and nothing else", "TST0314.TXT", "Campo", "Outro*", false, false},
    };
    kit_->Log("TST0314.TXT", "Campo", "Valor inválido", "Cadastro", 3);
    int linhas = 1, repetidos = 0;
    for (const Caso& c : casos) {
        kit_->LogAdvertencia = c.advertencia;
        kit_->Log(c.tipoArquivo, c.arquivo, c.descricao, "Menu", 1);
        linhas += c.repetido ? 0 : 1;
        repetidos += c.repetido ? 1 : 0;
        EXPECT_EQ(kit_->CdsLog.recordCount(), linhas) << c.nome;
        EXPECT_EQ(kit_->ErrosDuplicados, repetidos) << c.nome;
    }
    // A row put in the log by other means counts too; a new log starts empty.
    kit_->CdsLog.append();
    kit_->CdsLog.fieldByName("STATUS").setAsString("ERRO");
    kit_->CdsLog.fieldByName("TIPOARQUIVO").setAsString("CTB");
    kit_->CdsLog.fieldByName("ARQUIVO").setAsString("Conta");
    kit_->CdsLog.fieldByName("DESCRICAO").setAsString("Saldo");
    kit_->CdsLog.post();
    kit_->Log("CTB", "Conta", "Saldo", "Menu", 0);
    EXPECT_EQ(kit_->ErrosDuplicados, repetidos + 1);
    // A row with a field left null matches no error, not even one with that field empty.
    kit_->CdsLog.append();
    kit_->CdsLog.fieldByName("STATUS").setAsString("ERRO");
    kit_->CdsLog.fieldByName("TIPOARQUIVO").setAsString("CTB");
    kit_->CdsLog.fieldByName("DESCRICAO").setAsString("Sem conta");
    kit_->CdsLog.post();
    kit_->Log("CTB", "", "Sem conta", "Menu", 0);
    EXPECT_EQ(kit_->CdsLog.recordCount(), linhas + 3);
    EXPECT_EQ(kit_->ErrosDuplicados, repetidos + 1);
    kit_->CriaLog();
    kit_->Log("CTB", "Conta", "Saldo", "Menu", 0);
    EXPECT_EQ(kit_->CdsLog.recordCount(), 1);
    EXPECT_EQ(kit_->ErrosDuplicados, repetidos + 1);
}

TEST_F(RecordKitTest, AdvertenceOnlyFileEndsWithAdvertenceStatus) {
    kit_->NomeArquivo = "TST0314";
    ASSERT_TRUE(kit_->Criar_Arquivo());
    kit_->Grava_Linha("10X");
    kit_->LogAdvertencia = true;
    kit_->Log("TST0314.TXT", "Lei", "Documento da lei não encontrado", "Pasta", 1);
    kit_->Fechar_Arquivo(0);
    EXPECT_EQ(view_.rows[0].status, "COM ADVERTÊNCIA!");
    EXPECT_EQ(view_.rows[0].imagem, ExportView::ComAdvertencia);
    EXPECT_EQ(kit_->TotalErros, 0);
}

TEST(RecordKit, QuantasLinCountsLinesMinusOne) {
    QTemporaryDir dir;
    const struct {
        QByteArray content;
        int expected;
    } cases[] = {{"", 0}, {"a\r\n", 0}, {"a\r\nb\r\n", 1}, {"a\r\nb\r\nc", 2}};
    for (const auto& c : cases) {
        QFile f(dir.filePath("x.txt"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(c.content);
        f.close();
        EXPECT_EQ(GeraOrdax::QuantasLin(f.fileName()), c.expected) << c.content.toStdString();
    }
    EXPECT_EQ(GeraOrdax::QuantasLin(dir.filePath("nao_existe.txt")), 0);
}

// The wait window covers a record type's query the first time it runs (nothing is known of its
// length yet) and again when it took long; a query repeated per record with parameters, quick
// once prepared, never shows it. The SQL tab shows the values in place.
TEST_F(RecordKitTest, TheWaitWindowCoversQueriesNotKnownToBeQuick) {
    kit_->NomeArquivo = "TST0314";
    ASSERT_TRUE(kit_->Criar_Arquivo());
    kit_->RegistroAtual = "10";
    kit_->Abre_Registro("SELECT NOME FROM CREDOR", cdsAux_);
    EXPECT_EQ(view_.aguardas, (QStringList{"mostra", "esconde"}));
    view_.aguardas.clear();
    view_.sql.clear();
    kit_->RegistroAtual = "11";
    for (int id : {1, 2}) {
        kit_->Abre_Registro("SELECT NOME FROM CREDOR WHERE ID = :ID AND NOME <> :NOME",
                            {{"ID", id}, {"NOME", "O'HARA"}}, cdsAux_);
        EXPECT_EQ(cdsAux_.recordCount(), 1) << id;
    }
    EXPECT_TRUE(view_.aguardas.isEmpty());
    EXPECT_TRUE(view_.sql.contains("SELECT NOME FROM CREDOR WHERE ID = 2 AND NOME <> 'O''HARA'"))
        << view_.sql.join('\n').toStdString();
    cdsAux_.close();
    kit_->Fechar_Arquivo(0);
}

namespace {

// A window whose event processing can run a query of its own, as a click could.
class EventCountingView : public RecordingView {
  public:
    std::atomic<int> eventos{0};
    std::function<void()> aoProcessar;
    QStringList servidores;  // as the wait window named them
    void processaEventos() override {
        ++eventos;
        if (aoProcessar) std::exchange(aoProcessar, nullptr)();
    }
    void aguardaServidor(const QString& servidor) override { servidores << servidor; }
};

}  // namespace

// While a run's read is on, the window keeps processing its events: the read finishes only once
// it has seen them. A read's failure reaches the caller; with the guard gone, reads run on the
// caller's thread.
TEST_F(RecordKitTest, ReadsLetTheWindowAnswerAndKeepTheirResultsAndErrors) {
    EventCountingView view;
    GeraOrdax kit(view, cdsAux_);
    db::Connection& conexao = db_->connection();
    {
        LeituraSemTravar guarda(kit, conexao);
        const auto principal = std::this_thread::get_id();
        std::thread::id leitor;
        bool viuEventos = false;
        kit.Le("SELECT 1 FROM RDB$DATABASE", [&] {
            leitor = std::this_thread::get_id();
            QDeadlineTimer limite(10000);
            while (view.eventos < 3 && !limite.hasExpired()) std::this_thread::yield();
            viuEventos = view.eventos >= 3;
        });
        EXPECT_NE(leitor, principal);
        EXPECT_TRUE(viuEventos);

        EXPECT_THROW(kit.Le("X", [] { throw std::runtime_error("falhou"); }), std::runtime_error);

        // A dataset's query through the connection: same rows (a read asked for meanwhile: the
        // next test).
        kit.NomeArquivo = "TST0314";
        kit.RegistroAtual = "10";
        kit.Abre_Registro("SELECT ID, NOME FROM CREDOR ORDER BY ID", cdsAux_);
        EXPECT_EQ(cdsAux_.recordCount(), 2);
        EXPECT_EQ(cdsAux_.fieldByName("NOME").asString(), "JOSÉ DA CONCEIÇÃO");
        EXPECT_THROW(kit.Abre_Registro("SELECT NADA FROM CREDOR", cdsAux_), std::exception);
        EXPECT_FALSE(cdsAux_.active());
    }
    EXPECT_FALSE(conexao.readRunner());
}

// A read asked for by an event while another read runs on the other thread: the event asks for it
// only once the first has begun, and the first is held until the second has been asked for, so the
// second surely arrives while the first runs; it waits for the first to end as the first is
// waited for (the window taking its events), then runs on the read thread after it (the
// connection serves one thread at a time), and both get their rows.
TEST_F(RecordKitTest, AReadAskedForWhileAnotherRunsWaitsForIt) {
    EventCountingView view;
    GeraOrdax kit(view, cdsAux_);
    db::Connection& conexao = db_->connection();
    LeituraSemTravar guarda(kit, conexao);
    const QString primeira = "SELECT ID, NOME FROM CREDOR ORDER BY ID";
    const QString segunda = "SELECT NOME FROM CREDOR WHERE ID = 2";
    std::mutex m;
    QStringList ordem;
    auto nota = [&](const QString& o) {
        std::lock_guard<std::mutex> l(m);
        ordem << o;
    };
    std::promise<void> comecou, pedida;
    std::shared_future<void> primeiraComecou = comecou.get_future().share();
    std::shared_future<void> segundaPedida = pedida.get_future().share();
    const auto principal = std::this_thread::get_id();
    std::thread::id leitorDaSegunda;
    const db::Connection::ReadRunner doKit = conexao.readRunner();
    ASSERT_TRUE(doKit);
    conexao.setReadRunner([&](const QString& sql, const std::function<void()>& leitura) {
        if (sql == primeira) {
            doKit(sql, [&] {
                nota("primeira começa");
                comecou.set_value();
                const bool chegou =
                    segundaPedida.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
                nota(chegou ? "primeira viu a segunda pedida" : "a segunda não foi pedida");
                leitura();
                nota("primeira termina");
            });
        } else if (sql == segunda) {
            nota("segunda pedida");
            pedida.set_value();
            doKit(sql, [&] {
                nota("segunda lê");
                leitorDaSegunda = std::this_thread::get_id();
                leitura();
            });
        } else {
            doKit(sql, leitura);
        }
    });
    std::vector<QVariantList> doEvento;
    view.aoProcessar = [&] {
        if (primeiraComecou.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return;
        doEvento = conexao.queryAll(segunda);
    };
    kit.NomeArquivo = "TST0314";
    kit.RegistroAtual = "10";
    kit.Abre_Registro(primeira, cdsAux_);

    EXPECT_EQ(ordem, QStringList({"primeira começa", "segunda pedida", "primeira viu a segunda pedida",
                                  "primeira termina", "segunda lê"}));
    EXPECT_NE(leitorDaSegunda, principal);
    EXPECT_EQ(cdsAux_.recordCount(), 2);
    ASSERT_EQ(doEvento.size(), 1u);
    EXPECT_EQ(doEvento.front().value(0).toString().trimmed(),
              QString("MERCADO SÃO JOÃO LTDA ME EPP COMÉRCIO"));
}

// An event that fails while a long query runs (the window's events are taken during it): the
// query is stopped in the engine, the event's failure reaches the caller once the query has ended,
// and the connection goes on serving.
TEST_F(RecordKitTest, AnEventThatFailsDuringAReadStopsItAndIsRaisedAfterIt) {
    EventCountingView view;
    GeraOrdax kit(view, cdsAux_);
    db::Connection& conexao = db_->connection();
    LeituraSemTravar guarda(kit, conexao);
    view.aoProcessar = [] { throw std::runtime_error("falha no evento"); };
    bool terminou = false;
    std::optional<std::thread::id> leitor;
    try {
        // Tens of millions of rows: far longer than the first turn of the event loop.
        kit.Le("", [&] {
            leitor = std::this_thread::get_id();
            auto st = conexao.prepare("SELECT COUNT(*) FROM RDB$FIELDS A, RDB$FIELDS B, RDB$FIELDS C");
            st->execute();
            st->next();
            terminou = true;
        });
        ADD_FAILURE() << "the query ended without the event's failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "falha no evento");
    }
    ASSERT_TRUE(leitor.has_value());
    EXPECT_NE(*leitor, std::this_thread::get_id());
    EXPECT_FALSE(terminou) << "the query was not stopped";
    EXPECT_EQ(conexao.queryAll("SELECT NOME FROM CREDOR").size(), 2u);
}

// Whether a frozen server still answers is asked on the read thread, the window taking its events
// and naming the server meanwhile; past the limit the connection is broken off and closed and the
// answer is no. Once the server answers again, so does the connection made again.
TEST(ServidorCongeladoKit, WhetherTheServerAnswersIsAskedWithinALimit) {
    testsupport::FirebirdServer servidor;
    QString motivo;
    if (!servidor.prepare(&motivo)) ORDAX_SEM_SERVIDOR(motivo.toStdString());
    ASSERT_TRUE(servidor.start());
    db::Connection conexao;
    conexao.params().database = servidor.address() + ":" + servidor.folder() + "/KIT.FDB";
    conexao.params().password = "masterkey";
    conexao.createDatabase();
    EventCountingView view;
    ds::ClientDataset aux;
    GeraOrdax kit(view, aux);
    LeituraSemTravar guarda(kit, conexao);
    EXPECT_TRUE(kit.ServidorResponde());

    servidor.freeze();
    // A fault fails the test instead of holding it: the server thaws a minute later.
    std::promise<void> respondeu;
    std::thread degelo([fim = respondeu.get_future(), pid = servidor.processId()] {
        if (fim.wait_for(std::chrono::seconds(60)) == std::future_status::timeout) ::kill(pid_t(pid), SIGCONT);
    });
    const int antes = view.eventos;
    const bool responde = kit.ServidorResponde();
    respondeu.set_value();
    degelo.join();
    servidor.thaw();
    EXPECT_FALSE(responde);
    EXPECT_GT(view.eventos - antes, 10);
    EXPECT_EQ(view.servidores, QStringList({servidor.address(), QString()}));
    EXPECT_FALSE(conexao.connected());

    conexao.connect();
    EXPECT_TRUE(kit.ServidorResponde());
    conexao.disconnect();
}

// "Fechar" pressed while a long query runs stops it in the engine: the read ends with
// LeituraInterrompida (not the engine's error) and the connection goes on serving.
TEST_F(RecordKitTest, FecharStopsARunningQueryInTheEngine) {
    EventCountingView view;
    GeraOrdax kit(view, cdsAux_);
    db::Connection& conexao = db_->connection();
    LeituraSemTravar guarda(kit, conexao);
    view.aoProcessar = [&] { kit.GeracaoCancelada = true; };
    kit.NomeArquivo = "TST0314";
    kit.RegistroAtual = "10";
    // Tens of millions of rows: far longer than the first turn of the event loop.
    EXPECT_THROW(kit.Abre_Registro("SELECT COUNT(*) FROM RDB$FIELDS A, RDB$FIELDS B, RDB$FIELDS C", cdsAux_),
                 LeituraInterrompida);
    EXPECT_FALSE(cdsAux_.active());
    kit.GeracaoCancelada = false;
    EXPECT_EQ(conexao.queryAll("SELECT NOME FROM CREDOR").size(), 2u);
}

/*
 * Runs ValidadoresTce against small table files and compares what it returns, throws, stores in g_
 * and logs with fixed expectations. The fixture builds the validator over its own datasets and two
 * folders, and several tests rewrite, rename or delete a table file in those folders to see how
 * the next check reacts. Most tests walk an array of cases; where log rows are counted per case,
 * CriaLog comes before the call so that rows of an earlier case are not counted again. Code checks
 * answer with a bool, while the account checks leave their result in g_ and the log. A second
 * fixture adds a temporary database for the checks that need SQL.
 */
#include "court_fixture.h"
#include "qt_printers.h"

#include "export/validadores_tce.h"
#include "platform/dataset/sql_provider.h"
#include "platform/db/script_runner.h"
#include "test_database.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using courttest::arquivos;
using courttest::logRows;

namespace {

class ValidadoresTest : public courttest::CourtTest {
  protected:
    // The base SetUp has to come first, because building the validator dereferences g_ and hands
    // over both folder paths.
    void SetUp() override {
        CourtTest::SetUp();
        v_ = std::make_unique<ValidadoresTce>(
            *g_, ValidadoresTce::Datasets{fontes_, receitas_, funcao_, subFuncao_, ent_, aux4_},
            pastaTabelas_, pastaDados_);
    }

    // Replaces the whole content of a table file. The ASSERT needs a void function and leaves just
    // this helper, not the calling test. The QFile closes when it goes out of scope, so the bytes
    // are on disk before the validator opens the file.
    void escreveTabela(const QString& nome, const QByteArray& bytes) {
        QFile f(QDir(pastaTabelas_).filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    ds::ClientDataset fontes_{"CdsPesqFontesRecursos"}, receitas_{"CdsPesqRec"}, funcao_{"CdsPesqFuncao"},
        subFuncao_{"CdsPesqSubFuncao"}, ent_{"CdsEnt"}, aux4_{"CdsAux4"};
    // Declared after the datasets, so it is destroyed before the ones it was built with.
    std::unique_ptr<ValidadoresTce> v_;
};

TEST_F(ValidadoresTest, CodesAgainstTheCourtTables) {
    struct Caso {
        const char* valor;
        const char* tipo;
        bool valido;
    };
    // Leading zeros are optional in these codes: "4" is accepted like "04", and "31" like "031".
    // The type is case sensitive, so "fc" counts as unknown even though "04" is a valid function.
    const Caso casos[] = {
        // sources of funds: the first table, then the table of indirect administration and funds
        {"00", "F", true},
        {"24", "F", true},
        {"1", "F", true},  // "1" is code 01
        {"03", "F", true},
        {"94", "F", true},
        {"06", "F", false},
        {"", "F", false},
        {"XX", "F", false},
        // "D" always; unknown types never
        {"qualquer", "D", true},
        {"", "D", true},
        {"04", "Z", false},
        {"04", "fc", false},
        // functions and sub-functions
        {"04", "FC", true},
        {"4", "FC", true},
        {"28", "FC", true},
        {"29", "FC", false},
        {"", "FC", false},
        {"122", "SF", true},
        {"031", "SF", true},
        {"31", "SF", true},
        {"998", "SF", false},
        // revenue natures: dots do not matter
        {"1.1.1.2.02.00", "R", true},
        {"1112.02.00", "R", true},
        {"11125001", "R", true},
        {"1112.99.99", "R", false},
        {"", "R", false},
        // a deduction is compared with the table codes without their second character:
        // table 91721.01.02 stands for 9721.01.02
        {"9721.01.02", "R", true},
        {"97210102", "R", true},
        {"91721.01.02", "R", false},
    };
    // The value and type are streamed because a failed comparison of two bools would not tell
    // which case broke.
    for (const Caso& c : casos)
        EXPECT_EQ(v_->Valida_Campos_Arquivos(c.valor, c.tipo), c.valido) << c.valor << " / " << c.tipo;
    // A rejected code is reported through the return value alone. Callers that want a log row have
    // to write it themselves.
    EXPECT_TRUE(logRows(*g_).empty());
}

// Loads the tables directly with CarregaTabela, without the validator, to pin field names, types
// and sample rows that other code depends on.
TEST_F(ValidadoresTest, GeneratedTablesCarryTheFieldsReadOfThem) {
    // Revenue-source compatibility: dotted natures with their nested source rows.
    ds::ClientDataset fr("CdsFRitem");
    tabelas_tce::CarregaTabela(fr, pastaTabelas_, "kavro_valida_fonte_rec.xml", {"CODRE", "FONTEDADOS"});
    // Eleven characters hold the longest form, a deduction such as 91721.01.02: five digits, a
    // dot, two digits, a dot, two digits.
    EXPECT_EQ(fr.fieldByName("CODRE").size(), 11);
    const QRegularExpression natureza("^(\\d{4}|9\\d{4})\\.\\d{2}\\.\\d{2}$");
    for (fr.first(); !fr.eof(); fr.next()) {
        const QString codre = fr.fieldByName("CODRE").asString();
        EXPECT_TRUE(natureza.match(codre).hasMatch()) << codre.toStdString();
        // The nested dataset is fetched again for each record, since it holds the source rows of
        // the record the outer dataset stands on. A nature without sources would make the
        // compatibility table useless for that code.
        EXPECT_GT(fr.fieldByName("FONTEDADOS").nestedDataset()->recordCount(), 0) << codre.toStdString();
    }
    ASSERT_TRUE(fr.locate("CODRE", "1321.00.11"));
    // Taken after locate, so that it shows the sources of 1321.00.11 and not those of the record
    // where the loop above ended.
    ds::ClientDataset* fontes = fr.fieldByName("FONTEDADOS").nestedDataset();
    ASSERT_EQ(fontes->recordCount(), 4);
    QStringList lidas;
    // Joins group, code and link group into one string per row: "1", "00" and "XXX" become
    // "1.00.XXX". The list comparison below then checks the order of the rows as well as their
    // content.
    for (fontes->first(); !fontes->eof(); fontes->next())
        lidas << fontes->fieldByName("FONGRUPO").asString() + "." +
                     fontes->fieldByName("FONCODIGO").asString() + "." +
                     fontes->fieldByName("VINGRUPO").asString();
    EXPECT_EQ(lidas, QStringList({"1.00.XXX", "1.02.000", "1.03.000", "1.14.000"}));
    ASSERT_TRUE(fr.locate("CODRE", "2421.01.11"));
    // Reads the field without calling first(), so it relies on the nested dataset standing on a
    // row once the outer record is found.
    EXPECT_EQ(fr.fieldByName("FONTEDADOS").nestedDataset()->fieldByName("VINGRUPO").asString(), "5XX");

    // Revenue natures with the fields the revenue writers and screens read.
    ds::ClientDataset rec("CdsPesqRec");
    tabelas_tce::CarregaTabela(rec, pastaTabelas_, tabelas_tce::kReceitas,
                               {"CODIGO", "ESPECIFICACAO", "TIPO", "SUPERIOR"});
    ASSERT_TRUE(rec.locate("CODIGO", "1112.50.01"));
    EXPECT_EQ(rec.fieldByName("TIPO").asString(), QString::fromUtf8("Analítica"));
    // The parent of 1112.50.01 is 1112.00.00, not 1112.50.00. The parent must therefore be read
    // from SUPERIOR and cannot be worked out by zeroing the last pair of digits.
    EXPECT_EQ(rec.fieldByName("SUPERIOR").asString(), "1112.00.00");
    ASSERT_TRUE(rec.locate("CODIGO", "1112.00.00"));
    EXPECT_EQ(rec.fieldByName("TIPO").asString(), QString::fromUtf8("Sintética"));

    // Organs of the demo municipality.
    ds::ClientDataset ent("CdsEnt");
    tabelas_tce::CarregaTabela(
        ent, pastaDados_, tabelas_tce::kTipoOrgao,
        {"CodMunicipio", "Municipio", "CodOrgao", "Orgao", "CodTipoOrgao", "TipoOrgao"});
    EXPECT_EQ(ent.fieldByName("CodOrgao").dataType(), ds::FieldType::Integer);
    // The key needs both fields, as organ numbers repeat between municipalities. The values follow
    // the order of the names: municipality 9047, then organ 2.
    EXPECT_EQ(ent.lookup("CodMunicipio;CodOrgao", QVariantList{9047, 2}, "CodTipoOrgao").toInt(), 1);
}

// In a fully dotted table the second character of a deduction is a dot, not a digit. Dropping it
// from 9.1.1.1.20.2.00 and then removing the other dots gives 911120200, which is also what the
// value gives without its dots.
TEST_F(ValidadoresTest, DeductionsOfAFullyDottedTableDropTheirDot) {
    ds::ClientDataset d("CdsTabela");
    d.addField(ds::FieldDef::make("CODIGO", ds::FieldType::String, 17));
    d.createDataSet();
    d.appendRecord({"9.1.1.1.20.2.00"});
    d.appendRecord({"1.1.1.2.02.00"});
    // Takes the place of the usual revenue table, so the two rows above are the only codes that
    // can match.
    d.saveToFile(QDir(pastaTabelas_).filePath(tabelas_tce::kReceitas), ds::PacketFormat::Xml);
    EXPECT_TRUE(v_->Valida_Campos_Arquivos("9.1.1.1.20.2.00", "R"));
    EXPECT_TRUE(v_->Valida_Campos_Arquivos("911120200", "R"));
    EXPECT_TRUE(v_->Valida_Campos_Arquivos("1.1.1.2.02.00", "R"));
    EXPECT_TRUE(v_->Valida_Campos_Arquivos("1112.02.00", "R"));
    // Guards the order of the two steps. If the dots were removed first and the second character
    // after that, table code 911120200 would become 91120200, which is exactly this value without
    // dots, and it would be accepted by mistake.
    EXPECT_FALSE(v_->Valida_Campos_Arquivos("9.1.1.2.02.00", "R"));
}

TEST_F(ValidadoresTest, TableFileNamesAreFoundWhateverTheirCase) {
    const QDir td(pastaTabelas_);
    // On a case-sensitive file system the expected name no longer exists after this rename, so the
    // check passes only if the folder is searched without regard to case.
    ASSERT_TRUE(QFile::rename(td.filePath(tabelas_tce::kFuncao), td.filePath("ms_funcao.XML")));
    EXPECT_TRUE(v_->Valida_Campos_Arquivos("10", "FC"));
}

// A table that cannot be used raises ErroTabelaTce instead of returning false. Otherwise a damaged
// installation would look like a wrong code in the user's data.
TEST_F(ValidadoresTest, AMissingOrBrokenTableIsReportedByName) {
    const QString arquivo = QDir(pastaTabelas_).filePath(tabelas_tce::kSubFuncao);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The intact bytes are kept because the truncated case is cut from them.
    const QByteArray inteiro = f.readAll();
    f.close();

    // A well-formed table whose single field is called Cod. It can be parsed, so the error has to
    // come from the check for the field and not from the reader.
    ds::ClientDataset semCampo("CdsTabela");
    semCampo.addField(ds::FieldDef::make("Cod", ds::FieldType::String, 3));
    semCampo.createDataSet();
    semCampo.appendRecord({"122"});
    const QByteArray semCodigo = semCampo.saveToBytes(ds::PacketFormat::Xml);

    struct Caso {
        const char* nome;
        bool apaga;
        QByteArray conteudo;
        const char* trecho;
    };
    // Missing, unreadable and incomplete tables each need their own wording. The binary case
    // passes its length of 6 explicitly, because a length taken from the C string would stop
    // before the final zero byte.
    const Caso casos[] = {
        {"missing", true, {}, "não encontrada"},
        {"empty", false, QByteArray(), "vazia ou corrompida"},
        {"truncated", false, inteiro.left(inteiro.size() / 2), "vazia ou corrompida"},
        {"binary truncated", false, QByteArray("\x96\x19\xe0\xbd\x01\x00", 6), "vazia ou corrompida"},
        {"without Codigo", false, semCodigo, "sem o campo \"Codigo\""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts without the file. The result is ignored because after the "missing"
        // case there is nothing left to remove.
        QFile::remove(arquivo);
        if (!c.apaga) escreveTabela(tabelas_tce::kSubFuncao, c.conteudo);
        // Caught by hand instead of with EXPECT_THROW because the content of the error is
        // examined. ADD_FAILURE covers the case where nothing is thrown.
        try {
            v_->Valida_Campos_Arquivos("122", "SF");
            ADD_FAILURE() << "no error";
        } catch (const tabelas_tce::ErroTabelaTce& e) {
            EXPECT_EQ(e.arquivo(), tabelas_tce::kSubFuncao);
            EXPECT_TRUE(e.message().contains("\"MS_SubFuncao.xml\"")) << e.message().toStdString();
            // The message shows the folder with the separators of the platform, so the expected
            // path is converted before the comparison.
            EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(pastaTabelas_)))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.trecho))) << e.message().toStdString();
        }
    }
    // The other tables still answer.
    EXPECT_TRUE(v_->Valida_Campos_Arquivos("10", "FC"));
}

TEST_F(ValidadoresTest, OrganTypeOfAnEntity) {
    struct Caso {
        const char* municipio;
        const char* orgao;
        const char* tipo;
        const char* arquivo;  // empty: nothing logged
        const char* descricao;
    };
    // The lookup compares codes as numbers but hands the type back as written: organ "02" with
    // type "01" matches organ 2 of type 1 and returns "01". An organ absent from the table, such
    // as 7, is logged with an empty correct type.
    const Caso casos[] = {
        {"9047", "2", "1", "", ""},
        {"9047", "02", "01", "", ""},  // codes written two ways are one code
        {"9047", "1", "2", "", ""},
        {"9047", "05", "10", "", ""},
        {"9012", "2", "5", "", ""},  // the neighbour's organ 2 is of another type
        {"9047", "2", "5", "Tipo da Unidade Orçamentária",
         "O Tipo da Unidade Orçamentária da Entidade \"PREFEITURA\" esta diferente dos relacionados pelo TCE "
         "(Informado: \"5\" - o Certo: \"1\")."},
        {"9047", "7", "2", "Tipo da Unidade Orçamentária",
         "O Tipo da Unidade Orçamentária da Entidade \"PREFEITURA\" esta diferente dos relacionados pelo TCE "
         "(Informado: \"2\" - o Certo: \"\")."},
        {"9047", "", "2", "Código do Órgão",
         "O código do órgão da Entidade \"PREFEITURA\" não pode ser vazio"},
        {"9047", "2", " ", "Tipo da Unidade Orçamentária",
         "O Tipo da Unidade Orçamentária da entidade \"PREFEITURA\" não pode ser vazio"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.municipio) + "/" + c.orgao + "/" + c.tipo);
        g_->CriaLog();
        // The municipality is not an argument; it is read from g_. It must be set before the call,
        // since organ 2 is type 1 in 9047 and type 5 in 9012.
        g_->CodigoMunicipio = c.municipio;
        // The type comes back unchanged even when it is rejected or blank, so the result says
        // nothing about validity. That is visible in the log alone.
        EXPECT_EQ(v_->Valida_Tipo_Orgao("PREFEITURA", c.orgao, c.tipo), QString::fromUtf8(c.tipo));
        const auto rows = logRows(*g_);
        if (*c.arquivo == 0) {
            EXPECT_TRUE(rows.empty()) << (rows.empty() ? "" : rows[0].descricao.toStdString());
            continue;
        }
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].status, "ERRO");
        EXPECT_EQ(rows[0].tipoArquivo, "OPS0314.TXT");
        EXPECT_EQ(rows[0].registro, 7);
        EXPECT_EQ(rows[0].arquivo, QString::fromUtf8(c.arquivo));
        EXPECT_EQ(rows[0].descricao, QString::fromUtf8(c.descricao));
    }
}

TEST_F(ValidadoresTest, OrganTypeLogsNothingOutsideARunAndNamesAMissingOrganFile) {
    // With the log closed the check must neither fail nor open it again, even for input that would
    // otherwise be logged.
    g_->CdsLog.close();
    EXPECT_EQ(v_->Valida_Tipo_Orgao("PREFEITURA", "", ""), "");
    EXPECT_FALSE(g_->CdsLog.active());

    g_->CriaLog();
    QFile::remove(QDir(pastaDados_).filePath(tabelas_tce::kTipoOrgao));
    // Unlike Valida_Campos_Arquivos, this check turns a missing file into a log row and still
    // returns the type, so the caller can carry on.
    EXPECT_EQ(v_->Valida_Tipo_Orgao("PREFEITURA", "2", "2"), "2");
    const auto rows = logRows(*g_);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].descricao.contains("\"TIPO_ORGAO.XML\"")) << rows[0].descricao.toStdString();
    EXPECT_TRUE(rows[0].descricao.contains("\"PREFEITURA\""));
}

TEST_F(ValidadoresTest, BankAccountNormalForm) {
    struct Caso {
        const char* tipo;
        const char* banco;
        const char* agencia;
        const char* conta;
        const char* tipoTce;
        const char* bancoTce;
        const char* agenciaTce;
        const char* numero;
        const char* digito;
        QStringList logs;  // ARQUIVO of each row
    };
    // For types 1 and 2 the last digit becomes the check digit and the rest is padded to twelve:
    // "12345-6" and "000000123456" both give 000000012345 and 6. An agency loses what follows its
    // dash, and an empty one becomes 0000. Types 3, 4 and 5 keep the account unsplit and carry the
    // digits 9, 8 and 7, even when the account is empty.
    const Caso casos[] = {
        {"1", "001", "1234", "12345-6", "1", "001", "1234", "000000012345", "6", {}},
        {"2", "104", "0012-3", "000000123456", "2", "104", "0012", "000000012345", "6", {}},
        {"1", "1", "1234", "12345-6 ", "1", "001", "1234", "000000012345", "6", {}},  // bank 1 is 001
        {"01", "237", "4321", "9876-5", "1", "237", "4321", "000000009876", "5", {}},
        {"3", "999", "9999", "999999999999", "3", "999", "9999", "999999999999", "9", {}},
        {"03", "999", "9999", "999999999999", "3", "999", "9999", "999999999999", "9", {}},
        {"4", "888", "8888", "111110100000", "4", "888", "8888", "111110100000", "8", {}},
        {"5", "777", "7777", "111120100000", "5", "777", "7777", "111120100000", "7", {}},
        {"1", "000", "1234", "12345-6", "1", "000", "1234", "000000012345", "6", {"Codigo do Banco"}},
        {"1", "002", "1234", "12345-6", "1", "002", "1234", "000000012345", "6", {"Codigo do Banco"}},
        {"2", "001", "", "12345-6", "2", "001", "0000", "000000012345", "6", {"Codigo da Agencia"}},
        {"1", "001", "1234", "", "1", "001", "1234", "000000000000", "", {"Codigo da Conta Corrente"}},
        {"1",
         "",
         "",
         "",
         "1",
         "000",
         "0000",
         "000000000000",
         "",
         {"Codigo do Banco", "Codigo da Agencia", "Codigo da Conta Corrente"}},
        {"4", "", "8888", "111110100000", "4", "000", "8888", "111110100000", "8", {"Codigo do Banco"}},
        {"5", "777", "7777", "", "5", "777", "7777", "", "7", {"Codigo da Conta Corrente"}},
        // blank or unknown type: logged, and no part of the previous account is kept
        {"", "001", "1234", "12345-6", "", "", "", "", "", {"Tipo de Conta Corrente"}},
        {" ", "001", "1234", "12345-6", "", "", "", "", "", {"Tipo de Conta Corrente"}},
        {"7", "001", "1234", "12345-6", "", "", "", "", "", {"Tipo de Conta Corrente"}},
        {"X", "001", "1234", "12345-6", "", "", "", "", "", {"Tipo de Conta Corrente"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + "/" + c.banco + "/" + c.agencia + "/" + c.conta);
        g_->CriaLog();
        // the previous account of the writer
        g_->TipoContaTce = "1";
        // These leftovers differ from the expected values, so a field that the call forgets to
        // overwrite or clear shows up as a mismatch.
        g_->BancoConta = "341";
        g_->AgenciaConta = "5555";
        g_->NumeroConta = "000000055555";
        g_->DigitoConta = "5";
        // The result is read from the five fields of g_ that were just filled. The second argument
        // is the company number quoted in the messages.
        v_->Valida_Conta_Corrente(c.tipo, "1", c.banco, c.agencia, c.conta);
        EXPECT_EQ(g_->TipoContaTce, c.tipoTce);
        EXPECT_EQ(g_->BancoConta, c.bancoTce);
        EXPECT_EQ(g_->AgenciaConta, c.agenciaTce);
        EXPECT_EQ(g_->NumeroConta, c.numero);
        EXPECT_EQ(g_->DigitoConta, c.digito);
        // Compares names and order: bank, then agency, then account. One bad part does not stop
        // the checks on the others.
        EXPECT_EQ(arquivos(*g_), c.logs);
    }
}

// The four calls share one log on purpose and give 1 + 3 + 1 + 3 = 8 rows. Row 0 belongs to the
// first call, rows 1 to 3 to the second, row 4 to the third and rows 5 to 7 to the last.
TEST_F(ValidadoresTest, BankAccountMessages) {
    v_->Valida_Conta_Corrente("", "3", "001", "1234", "12345-6");
    v_->Valida_Conta_Corrente("1", "3", "000", "0000", "0-0");
    v_->Valida_Conta_Corrente("1", "3", "002", "1234", "12345-6");
    v_->Valida_Conta_Corrente("4", "3", "", "", "");
    const auto rows = logRows(*g_);
    ASSERT_EQ(rows.size(), 8u);
    // A missing type ends the check at once: the other arguments are valid, and no further row
    // follows from this call.
    EXPECT_EQ(rows[0].descricao, "O Tipo da Conta Corrente \"12345-6\" da Empresa \"3\" não foi informado");
    EXPECT_EQ(rows[0].resolver,
              "Contas > Conta Corrente > Manutenção > Campo Classificação das Contas Correntes");
    EXPECT_EQ(rows[1].descricao,
              "O Codigo do Banco da Conta Corrente \"0-0\" da Empresa \"3\" deve ser válido "
              "quando a classificação da conta for diferente de 3,4,5");
    EXPECT_EQ(rows[1].resolver, "Contas > Conta Corrente > Manutenção > Campo Banco = 0-0");
    EXPECT_EQ(rows[2].descricao,
              "O Codigo da Agencia da Conta Corrente \"0-0\" da Empresa \"3\" deve ser válido "
              "quando a classificação da conta for diferente de 3,4,5");
    EXPECT_EQ(rows[2].resolver, "Contas > Conta Corrente > Manutenção > Campo Agencia = 0-0");
    EXPECT_EQ(rows[3].descricao,
              "Existe algum Codigo de Conta Corrente da Empresa \"3\" deve ser válido quando a "
              "classificação da conta for diferente de 3,4,5");
    EXPECT_EQ(rows[3].resolver, "Contas > Conta Corrente > Manutenção > Campo Conta = 0-0");
    // This message quotes the padded number 000000012345, while the messages for zero values quote
    // the account as it was passed.
    EXPECT_EQ(rows[4].descricao,
              "O Codigo do Banco (002) da Conta Corrente \"000000012345\" da Empresa \"3\" não "
              "consta na tabela de Códigos de Instituições Bancárias disponível no site do "
              "Tribunal");
    EXPECT_EQ(rows[4].resolver, "Contas > Conta Corrente > Manutenção > Campo Banco");
    // Type 4 gets the "não foi informado" wording for empty parts. The "deve ser válido" wording
    // belongs to the types outside 3, 4 and 5.
    EXPECT_EQ(rows[5].descricao,
              "O Codigo do Banco da Conta Corrente \"\" da Empresa \"3\" não foi informado");
    EXPECT_EQ(rows[6].descricao,
              "O Codigo da Agencia da Conta Corrente \"\" da Empresa \"3\" não foi informado");
    EXPECT_EQ(rows[7].descricao,
              "Existe algum Codigo de Conta Corrente da Empresa \"3\" que não foi informado");
    for (const auto& r : rows) {
        EXPECT_EQ(r.status, "ERRO");
        EXPECT_EQ(r.registro, 7);
    }
}

TEST_F(ValidadoresTest, BankCodesOfTheCourtList) {
    struct Caso {
        const char* banco;
        bool aceito;
    };
    // Blanks and leading zeros do not matter, so " 1 " is 001 and "0237" is 237, but "1234" is not
    // cut to fit. Code 999 is refused here although Valida_Conta_Corrente takes it for type 3, so
    // that type must not be sent through this list.
    const Caso casos[] = {{"001", true},  {"1", true},    {" 1 ", true}, {"237", true},  {"901", true},
                          {"0237", true}, {"002", false}, {"2", false},  {"10", false},  {"00", false},
                          {"", false},    {"ABC", false}, {"'", false},  {"999", false}, {"1234", false}};
    for (const Caso& c : casos) {
        g_->CriaLog();
        v_->Valida_Codigo_Banco(c.banco, "000000012345", "1");
        // The method reports through the log, so an empty log means the code was accepted.
        EXPECT_EQ(logRows(*g_).empty(), c.aceito) << c.banco;
    }
}

TEST_F(ValidadoresTest, SourceOfFundsOfAnAccount) {
    struct Caso {
        const char* fonte;
        const char* descricao;  // empty: nothing logged
    };
    // Spaces are removed before counting, and at least six characters must remain. "1 2 3 4 5 6"
    // passes with six, "12 345" fails with five although it is six characters long, and "1234567"
    // shows that six is a minimum and not an exact length.
    const Caso casos[] = {
        {"123456", ""},
        {"1 2 3 4 5 6", ""},
        {"1234567", ""},
        {"12345", "O código da Fonte de Recurso é inválido. Conta: \"1001\""},
        {"12 345", "O código da Fonte de Recurso é inválido. Conta: \"1001\""},
        {"", "O código da Fonte de Recurso não pode ser vazio. Conta: \"1001\""},
        {"   ", "O código da Fonte de Recurso não pode ser vazio. Conta: \"1001\""},
    };
    for (const Caso& c : casos) {
        g_->CriaLog();
        v_->Valida_Fonte_Conta(c.fonte, "1001");
        const auto rows = logRows(*g_);
        if (*c.descricao == 0) {
            EXPECT_TRUE(rows.empty()) << c.fonte;
            continue;
        }
        ASSERT_EQ(rows.size(), 1u) << c.fonte;
        EXPECT_EQ(rows[0].arquivo, "Códigos da Fonte de Recurso");
        EXPECT_EQ(rows[0].descricao, QString::fromUtf8(c.descricao));
        EXPECT_EQ(rows[0].resolver, "Contas > Conta Corrente > Manutenção > Fonte de Recurso");
    }
}

// Uses plain TEST because the method is static and needs neither tables nor a log.
TEST(ValidaDetalhamentoFonte, ThreeDigitCodesOfTheCourtList) {
    struct Caso {
        const char* codigo;
        bool aceito;
    };
    // The cases sit on the edges of the accepted codes: 074 passes and 075 fails, 501 passes and
    // 506 fails, and 001 is refused between the accepted 000 and 002. "1005" is accepted like
    // "005", dots are ignored, and an empty code passes.
    const Caso casos[] = {{"5", true},    {"005", true},  {"000", true},   {"", true},     {"074", true},
                          {"501", true},  {"1005", true}, {"0.0.2", true}, {"100", false}, {"001", false},
                          {"075", false}, {"506", false}, {"999", false},  {"5XX", true}};
    for (const Caso& c : casos)
        EXPECT_EQ(ValidadoresTce::Valida_Detalhamento_Fonte(c.codigo), c.aceito) << c.codigo;
}

// ---------------------------------------------------------------------------------------------
// the checks that read the database

class ValidadoresBancoTest : public ValidadoresTest {
  protected:
    void SetUp() override {
        ValidadoresTest::SetUp();
        db_ = testsupport::TempDatabase::withSchema();
        provider_ = std::make_unique<ds::SqlProvider>(db_->connection());
        // The provider is attached after the validator was built. The SQL checks need it in place
        // before their first call.
        aux4_.setProvider(provider_.get());
    }
    std::unique_ptr<testsupport::TempDatabase> db_;
    // Declared after db_, so it is destroyed while the connection it was given still exists.
    std::unique_ptr<ds::SqlProvider> provider_;
};

TEST_F(ValidadoresBancoTest, SqlOfTheAccountInTheCourtForm) {
    // Account 1 fills both the plain and the _XML columns with different values, which makes the
    // effect of ContaTceAtual visible. Account 2 has no bank or agency, to show the defaults, and
    // account 3 has a real bank that its type must override.
    db::runScript(db_->connection(), QStringLiteral(R"(
        INSERT INTO DESCON (CONTA, EMPRESA, CLASSPI, BANCO, AGENCIA, BALCO_TCE, AGENCIA_XML, CONTA_XML, DV_CONTA_XML)
          VALUES ('1', 1, '1', '001', '1234', NULL, '4321', '00000987654', '3');
        INSERT INTO DESCON (CONTA, EMPRESA, CLASSPI, BANCO, AGENCIA) VALUES ('2', 1, '2', NULL, NULL);
        INSERT INTO DESCON (CONTA, EMPRESA, CLASSPI, BANCO, AGENCIA) VALUES ('3', 1, '3', '104', '0001');
        INSERT INTO DESCON (CONTA, EMPRESA, CLASSPI, BALCO_TCE) VALUES ('4', 1, '4', '111110100');
        INSERT INTO DESCON (CONTA, EMPRESA, CLASSPI, BALCO_TCE) VALUES ('5', 1, '5', '111120100');
    )"),
                  "fixture");
    struct Esperado {
        const char* banco;
        const char* agencia;
        const char* conta;
    };
    for (const bool contaTce : {false, true}) {
        SCOPED_TRACE(contaTce ? "ContaTce S" : "ContaTce N");
        g_->ContaTceAtual = contaTce ? "S" : "N";
        // The fragment is pasted straight before another column, so it has to end with a comma. It
        // supplies columns 0 to 2 for the alias H, which leaves H.CONTA as column 3.
        const auto rows =
            db_->connection().queryAll(QStringLiteral("SELECT ") + v_->Sql_Conta_Corrente("H") +
                                       QStringLiteral(" H.CONTA FROM DESCON H ORDER BY H.CONTA"));
        ASSERT_EQ(rows.size(), 5u);
        // With "S" the account joins CONTA_XML and DV_CONTA_XML: 00000987654 and 3 give
        // 000009876543. Missing values become zeros of full width. Types 3, 4 and 5 give the same
        // result under both settings, the last two taking the account from BALCO_TCE.
        const Esperado esperado[] = {
            {"001", contaTce ? "4321" : "1234", contaTce ? "000009876543" : "1"},
            {"000", "0000", contaTce ? "000000000000" : "2"},
            {"999", "9999", "999999999999"},
            {"888", "8888", "111110100"},
            {"777", "7777", "111120100"},
        };
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(rows[i][0].toString().trimmed(), esperado[i].banco) << i;
            EXPECT_EQ(rows[i][1].toString().trimmed(), esperado[i].agencia) << i;
            EXPECT_EQ(rows[i][2].toString().trimmed(), esperado[i].conta) << i;
            // Ties each row to its account, so a wrong order or a lost row cannot pass as a match.
            EXPECT_EQ(rows[i][3].toString(), QString::number(i + 1));
        }
    }
    // The account type 3 in the court's form passes the account check without a row.
    v_->Valida_Conta_Corrente("3", "1", "999", "9999", "999999999999");
    EXPECT_EQ(g_->DigitoConta, "9");
    EXPECT_TRUE(logRows(*g_).empty());
}

TEST_F(ValidadoresBancoTest, OldCommitmentsWithoutTheirSecondPreviousCategory) {
    // A commitment reaches its entity through its FICHA: 55 and 56 use ficha 10 of entity 1, and
    // 57 uses ficha 20 of entity 2. So 57 has a category but must still be treated as not found.
    db::runScript(db_->connection(), QStringLiteral(R"(
        INSERT INTO TABEMPRESA (EMPRESA) VALUES (1);
        INSERT INTO TABEMPRESA (EMPRESA) VALUES (2);
        INSERT INTO DESDIS (FICHA, EMPRESA, BALCO) VALUES (10, 1, '321101');
        INSERT INTO DESDIS (FICHA, EMPRESA, BALCO) VALUES (20, 2, '321101');
        INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CATEC_ANT2) VALUES (1, 10, 55, '2013-05-02', 100, '3.3.90.39');
        INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CATEC_ANT2) VALUES (2, 10, 56, '2013-05-02', 100, NULL);
        INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CATEC_ANT2) VALUES (3, 20, 57, '2012-01-10', 100, '3.3.90.30');
    )"),
                  "fixture");
    struct Caso {
        const char* empenho;
        bool advertencia;
    };
    // 57 belongs to another entity: for the exported one it has no row.
    const Caso casos[] = {{"55", false}, {"56", true}, {"57", true}, {"99", true}, {"5'5", true}, {"", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.empenho);
        g_->CriaLog();
        g_->TotalErros = 0;
        v_->Valida_Dotacao_2013(c.empenho);
        const auto rows = logRows(*g_);
        ASSERT_EQ(rows.size(), c.advertencia ? 1u : 0u);
        // A warning must not raise the error count, which is why the counter is reset before each
        // call.
        EXPECT_EQ(g_->TotalErros, 0);
        // The shared dataset has to be closed again on both paths, with or without a warning.
        EXPECT_FALSE(aux4_.active());
        if (!c.advertencia) continue;
        EXPECT_EQ(rows[0].status, "ADVERTENCIA");
        EXPECT_EQ(rows[0].arquivo, "Dotação de 2013");
        EXPECT_TRUE(rows[0].descricao.endsWith(QStringLiteral("Empenho: \"") + c.empenho + "\""))
            << rows[0].descricao.toStdString();
        EXPECT_EQ(rows[0].resolver, "Este Sistema > Configurações > Categoria Economica");
    }
}

}  // namespace

// A run checks thousands of records against the same table: it is read once, and again when its
// file is replaced or removed while the program runs.
TEST_F(ValidadoresTest, ATableReplacedOrRemovedBetweenChecksIsReadAgain) {
    // This first check loads the table, so the replacement below meets data that has already been
    // read.
    EXPECT_TRUE(v_->Valida_Campos_Arquivos("122", "SF"));
    ds::ClientDataset outra("CdsTabela");
    outra.addField(ds::FieldDef::make("Codigo", ds::FieldType::String, 3));
    outra.createDataSet();
    outra.appendRecord({"999"});
    escreveTabela(tabelas_tce::kSubFuncao, outra.saveToBytes(ds::PacketFormat::Xml));
    // 122 was valid a moment ago and is missing from the new file. A true here would mean the old
    // rows were still in use.
    EXPECT_FALSE(v_->Valida_Campos_Arquivos("122", "SF"));
    EXPECT_TRUE(v_->Valida_Campos_Arquivos("999", "SF"));
    QFile::remove(QDir(pastaTabelas_).filePath(tabelas_tce::kSubFuncao));
    // Rows read earlier must not go on answering once the file is gone; the check throws as if the
    // table had never been there.
    EXPECT_THROW(v_->Valida_Campos_Arquivos("999", "SF"), tabelas_tce::ErroTabelaTce);
}

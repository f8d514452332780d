#include "registration/responsaveis.h"

#include "app/screen_registry.h"
#include "platform/dataset/dataset_table_model.h"
#include "registration_fixture.h"
#include "teclado.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

using namespace responsaveis;

const char* const kCpfValido = "52998224725";
const char* const kCpfValidoPontuado = "529.982.247-25";

TEST(ResponsaveisRotinas, SplitsTheOldContactColumns) {
    struct Caso {
        const char* entrada;
        const char* numero;
    };
    const Caso casos[] = {
        {"RUA DAS FLORES, 1234 APTO 5", "2345"},
        {"(67) 3321-1234", "1234"},
        {"SEM NUMERO", ""},
        {"", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.entrada);
        EXPECT_EQ(NumeroEndereco(QString::fromUtf8(c.entrada)), c.numero);
    }
    // The area code and the number, or nothing when the number does not fit FONE's 8 digits: never
    // a number cut, nor a number's first digits taken for the area code.
    struct Fone {
        const char* entrada;
        const char* ddd;  // nullptr: does not fit
        const char* numero;
    };
    const Fone fones[] = {
        {"(67) 3321-1234", "67", "33211234"},
        {"(067) 3321-1234", "67", "33211234"},
        {"67 33211234", "67", "33211234"},
        {"3321-1234", "", "33211234"},
        {"", "", ""},
        {"(67) 99321-1234", nullptr, nullptr},
        {"(067) 99988-7766", nullptr, nullptr},
        {"99321-1234", nullptr, nullptr},
        {"+55 (67) 3321-1234", nullptr, nullptr},
    };
    for (const Fone& f : fones) {
        SCOPED_TRACE(f.entrada);
        const std::optional<Telefone> t = TelefoneImportado(QString::fromUtf8(f.entrada));
        ASSERT_EQ(t.has_value(), f.ddd != nullptr);
        if (!t) continue;
        EXPECT_EQ(t->ddd, f.ddd);
        EXPECT_EQ(t->numero, f.numero);
    }
    // A CEP that fits stays as written; one that does not keeps all its digits instead of being cut.
    EXPECT_EQ(CepImportado("79002000"), "79002000");
    EXPECT_EQ(CepImportado("79002-00"), "79002-00");
    EXPECT_EQ(CepImportado("79.002-000"), "79002000");
    EXPECT_EQ(CepImportado("79002-000"), "79002000");
    EXPECT_EQ(CepImportado(""), "");
}

TEST(ResponsaveisRotinas, CpfCheck) {
    struct Caso {
        const char* cpf;
        bool valido;
    };
    const Caso casos[] = {
        {kCpfValido, true},     {kCpfValidoPontuado, true}, {"529 982 247 25", true},  {"52998224724", false},
        {"11111111111", false}, {"5299822472", false},      {"529.982.247-2X", false}, {"", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cpf);
        EXPECT_EQ(CpfValido(QString::fromLatin1(c.cpf)), c.valido);
    }
    EXPECT_EQ(TiposCargo().size(), 8);
    EXPECT_EQ(UfsCrc().size(), 27);
    EXPECT_EQ(UfsCrc().front(), "AC");
    EXPECT_EQ(UfsCrc().back(), "TO");
    for (const QString& p : Provimentos()) EXPECT_LE(p.size(), 20) << p.toStdString();
}

class ResponsaveisTest : public RegistrationTest {
  protected:
    void TearDown() override {
        form_.reset();
        RegistrationTest::TearDown();
    }

    TFrmCadResponsavel& abre() {
        form_ = std::make_unique<TFrmCadResponsavel>(*dm_);
        form_->show();
        QApplication::setActiveWindow(form_.get());
        return *form_;
    }

    void fecha() {
        form_->close();
        form_.reset();
    }

    void insere(int codigo, int empresa, const char* nome, const char* cargo, const char* tipo,
                const char* cpf = "") {
        owner().execute(
            "INSERT INTO RESPONSAVEIS (CODIGO, EMPRESA, NOME, CARGO, TIPO_RELAT, CPF) VALUES (?, ?, ?, ?, ?, "
            "?)",
            {codigo, empresa, QString::fromUtf8(nome), QString::fromUtf8(cargo), QString::fromUtf8(tipo),
             QString::fromLatin1(cpf)});
    }

    // Columns of a RESPONSAVEIS row ("" for NULL), by name.
    QVariantMap resp(int codigo) {
        const auto rows = owner().queryAll(
            "SELECT EMPRESA, NOME, CARGO, TIPO_RELAT, RG, ORGAO_EXP, CPF, ENDERECO, NUMERO, BAIRRO, "
            "MUNICIPIO, "
            "ESTADO, CEP, DDDFONE, FONE, FILIACAO, DATA_INICIO, DATA_FIM, EMAIL, CRC, UF_CRC, MATRICULA, "
            "COMPLEMENTO, PROVIMENTO FROM RESPONSAVEIS WHERE CODIGO = ?",
            {codigo});
        const QStringList nomes =
            QStringLiteral(
                "EMPRESA NOME CARGO TIPO_RELAT RG ORGAO_EXP CPF ENDERECO NUMERO BAIRRO "
                "MUNICIPIO ESTADO CEP DDDFONE FONE FILIACAO DATA_INICIO DATA_FIM EMAIL CRC "
                "UF_CRC MATRICULA COMPLEMENTO PROVIMENTO")
                .split(' ');
        QVariantMap r;
        if (rows.empty()) return r;
        for (int i = 0; i < nomes.size(); ++i) {
            const QVariant& v = rows.front()[i];
            r[nomes[i]] = v.isNull() ? QString() : v.toString();
        }
        return r;
    }

    int total() { return owner().scalar("SELECT COUNT(*) FROM RESPONSAVEIS").toInt(); }

    std::unique_ptr<TFrmCadResponsavel> form_;
};

TEST_F(ResponsaveisTest, OpeningAnEmptyTableImportsTheEntitiesRoles) {
    owner().execute(
        "UPDATE TABEMPRESA SET NOME_CONT = 'ANA CONTADORA', CARGO_CONTADOR = 'CONTADORA', CPF_CONT = "
        "'529.982.247-25', RG_CONT = '123456', RG_EMISSOR_CONT = 'SSP/MS', END_CONT = 'RUA DAS FLORES, 1234 "
        "APTO 5', BAIRRO_CONT = 'CENTRO', CEP_CONT = '79.002-000', CIDADE_CONT = 'CAMPO GRANDE', UF_CONT = "
        "'MS', FONE_CONT = '(67) 3321-1234', EMAIL_CONT = 'ana@x.gov.br', FILIACAO_CONT = 'MARIA', "
        "INIMANDATO_CONTADOR = '2025-01-01', FIMMANDATO_CONTADOR = '2028-12-31', CRC_CONT = 'MS-012345', "
        "UF_CRC_CONT = 'MS', NOME_TESOU = 'TIAGO', NOME_GESTOR = 'GIL PREFEITO', CARGO_GESTOR = 'PREFEITO', "
        "NOME_FINAN = '   ' WHERE EMPRESA = 1");
    owner().execute(
        "UPDATE TABEMPRESA SET NOME_ORDENA = 'OTO', NOME_AUTORID = 'AUREA', CRC_CONT = 'SEM CONTADOR' "
        "WHERE EMPRESA = 2");
    owner().execute("INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (3, 'SEM PAPEIS')");

    abre();
    // Entity 1: accountant, treasurer, manager (a blank name is no role); entity 2 goes on.
    const auto linhas =
        owner().queryAll("SELECT CODIGO, EMPRESA, NOME, TIPO_RELAT FROM RESPONSAVEIS ORDER BY CODIGO");
    ASSERT_EQ(linhas.size(), 5u);
    const char* esperado[][3] = {{"1", "ANA CONTADORA", "CONTADOR"},
                                 {"1", "TIAGO", "TESOUREIRO"},
                                 {"1", "GIL PREFEITO", "GESTOR"},
                                 {"2", "OTO", "ORDENADOR"},
                                 {"2", "AUREA", "AUTORIDADE"}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(linhas[i][0].toInt(), i + 1);
        EXPECT_EQ(linhas[i][1].toString(), esperado[i][0]);
        EXPECT_EQ(linhas[i][2].toString(), esperado[i][1]);
        EXPECT_EQ(linhas[i][3].toString(), esperado[i][2]);
    }
    const QVariantMap ana = resp(1);
    EXPECT_EQ(ana["CARGO"], "CONTADORA");
    EXPECT_EQ(ana["CPF"], kCpfValidoPontuado);
    EXPECT_EQ(ana["RG"], "123456");
    EXPECT_EQ(ana["ORGAO_EXP"], "SSP/MS");
    EXPECT_EQ(ana["ENDERECO"], "RUA DAS FLORES, 1234 APTO 5");
    EXPECT_EQ(ana["NUMERO"], "2345");
    EXPECT_EQ(ana["COMPLEMENTO"], "");
    EXPECT_EQ(ana["BAIRRO"], "CENTRO");
    EXPECT_EQ(ana["MUNICIPIO"], "CAMPO GRANDE");
    EXPECT_EQ(ana["ESTADO"], "MS");
    EXPECT_EQ(ana["CEP"], "79002000");
    EXPECT_EQ(ana["DDDFONE"], "67");
    EXPECT_EQ(ana["FONE"], "33211234");
    EXPECT_EQ(ana["FILIACAO"], "MARIA");
    EXPECT_EQ(ana["DATA_INICIO"], "2025-01-01");
    EXPECT_EQ(ana["DATA_FIM"], "2028-12-31");
    EXPECT_EQ(ana["EMAIL"], "ana@x.gov.br");
    EXPECT_EQ(ana["CRC"], "MS-012345");
    EXPECT_EQ(ana["UF_CRC"], "MS");
    // Only the accountant takes the CRC.
    EXPECT_EQ(resp(4)["CRC"], "");
    EXPECT_EQ(resp(3)["CARGO"], "PREFEITO");
    EXPECT_EQ(form_->PanelRegistros->text(), ".: 5 Registros encontrados.");
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    EXPECT_TRUE(dialogs.shown().empty());

    // Once the table holds rows the import does nothing: not even after the user emptied it
    // down to one row.
    fecha();
    owner().execute("DELETE FROM RESPONSAVEIS WHERE CODIGO > 1");
    abre();
    EXPECT_EQ(total(), 1);
}

// A 9-digit mobile does not fit FONE's 8 digits: the row is imported with the telephone left
// blank, not cut, and one box names the row and the field; no other row is lost.
TEST_F(ResponsaveisTest, APhoneThatDoesNotFitIsLeftBlankAndToldAndNoRowIsLost) {
    owner().execute(
        "UPDATE TABEMPRESA SET NOME_CONT = 'ANA', FONE_CONT = '(67) 3321-1234', NOME_TESOU = 'TIAGO', "
        "NOME_GESTOR = 'GIL PREFEITO', FONE_GESTOR = '(67) 99321-1234', CEP_GESTOR = '79002-0001' WHERE "
        "EMPRESA = 1");
    owner().execute(
        "UPDATE TABEMPRESA SET NOME_ORDENA = 'OTO', FONE_ORDENA = '3321-4321', NOME_AUTORID = 'AUREA' "
        "WHERE EMPRESA = 2");
    abre();
    EXPECT_EQ(total(), 5);
    ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
    EXPECT_EQ(
        dialogs.last().text,
        QStringLiteral(
            "Responsáveis importados do cadastro das entidades: 5.\r\r"
            "Estes dados não cabem nos campos e ficaram em branco; informe-os no cadastro de cada "
            "responsável:\r"
            "- entidade 1, GESTOR \"GIL PREFEITO\": campo \"Cep\" com \"790020001\": tem 9 caracteres e o "
            "campo guarda 8.\r"
            "- entidade 1, GESTOR \"GIL PREFEITO\": campo \"Telefone\" com \"(67) 99321-1234\": o número "
            "passa dos 8 dígitos que o campo guarda."));
    EXPECT_EQ(dialogs.last().caption, "Atenção");
    const QVariantMap gil = resp(3);
    EXPECT_EQ(gil["NOME"], "GIL PREFEITO");
    EXPECT_EQ(gil["DDDFONE"], "");
    EXPECT_EQ(gil["FONE"], "");
    EXPECT_EQ(gil["CEP"], "");
    EXPECT_EQ(resp(1)["DDDFONE"], "67");
    EXPECT_EQ(resp(1)["FONE"], "33211234");
    // Eight digits are a number without area code, not an area code and six digits.
    EXPECT_EQ(resp(4)["DDDFONE"], "");
    EXPECT_EQ(resp(4)["FONE"], "33214321");
    EXPECT_FALSE(dm_->Conexao.inTransaction());
}

// The registration number and the outsourced firm's CNPJ go to the UOC file: the accountant's CRC in
// 11 positions, the legal officer's OAB number in 8 numeric ones, the CNPJ as typed. The import leaves
// out a CRC that does not fit and tells it; a value typed that the file cannot hold as it is is
// refused naming the field and nothing is saved; one it holds is saved as typed.
TEST_F(ResponsaveisTest, CrcAndOutsourcedCnpjAreCheckedAsTheUnitFileTakesThem) {
    owner().execute(
        "UPDATE TABEMPRESA SET NOME_CONT = 'ANA', CRC_CONT = 'CRC-MS 012345/O-8 XY', UF_CRC_CONT = 'MS' "
        "WHERE EMPRESA = 1");
    auto& f = abre();
    ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
    EXPECT_EQ(dialogs.last().text,
              QStringLiteral("Responsáveis importados do cadastro das entidades: 1.\r\r"
                             "Estes dados não cabem nos campos e ficaram em branco; informe-os no cadastro de cada "
                             "responsável:\r"
                             "- entidade 1, CONTADOR \"ANA\": campo \"CRC/OAB\" com \"CRC-MS 012345/O-8 XY\": passa "
                             "das 11 posições que o arquivo do Tribunal guarda."));
    EXPECT_EQ(resp(1)["CRC"], "");
    EXPECT_EQ(resp(1)["UF_CRC"], "MS");

    const QString crc = QStringLiteral(
        "o arquivo UOC do Tribunal guarda 11 caracteres do CRC do contador; digite o registro em até 11 "
        "caracteres, como 012345/O-8.");
    const QString oab = QStringLiteral(
        "o arquivo UOC do Tribunal guarda o número da OAB do setor jurídico em 8 algarismos; digite só os "
        "algarismos, como 12345.");
    struct Caso {
        const char* tipo;
        const char* crc;
        const char* cnpj;
        QString caixa;  // empty: saved with both values as typed
    };
    const std::vector<Caso> casos = {
        {"CONTADOR", "CRC-MS 012345/O-8 XY", "", "O campo \"CRC/OAB\" não aceita \"CRC-MS 012345/O-8 XY\": " + crc},
        {"CONTADOR", "MS-012345/O-8", "", "O campo \"CRC/OAB\" não aceita \"MS-012345/O-8\": " + crc},
        {"CONTADOR", "012345/O-8", "", {}},
        {"SETOR JURIDICO", "OAB12345", "", "O campo \"CRC/OAB\" não aceita \"OAB12345\": " + oab},
        {"SETOR JURIDICO", "123456789", "", "O campo \"CRC/OAB\" não aceita \"123456789\": " + oab},
        {"SETOR JURIDICO", "12345", "", {}},
        // The file writes no registration for a manager.
        {"GESTOR", "CRC-MS 012345/O-8 XY", "", {}},
        {"CONTADOR", "", "12.345.678/0001-00",
         "O campo \"CNPJ da Empresa Terceirizada\" não aceita \"12.345.678/0001-00\": os dígitos verificadores "
         "não conferem com o número; confira o CNPJ no cartão da empresa e digite-o de novo."},
        {"SETOR JURIDICO", "", "11.222.333/0001", 
         "O campo \"CNPJ da Empresa Terceirizada\" não aceita \"11.222.333/0001\": o CNPJ tem 14 algarismos; "
         "digite-o completo, como 11.222.333/0001-81."},
        {"CONTADOR", "", "11.222.333/0001-81", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + c.crc + " " + c.cnpj);
        dialogs.clear();
        const int antes = total();
        f.BTNInserir->click();
        const QString codigo = f.CodResp->text();
        QTest::keyClicks(f.DBEdit17, "1");
        f.CbTipoRelat->setCurrentText(QString::fromUtf8(c.tipo));
        QTest::keyClicks(f.DbCrc, QString::fromUtf8(c.crc));
        QTest::keyClicks(f.DbCnpjTerc, QString::fromUtf8(c.cnpj));
        f.BTNOk->click();
        if (!c.caixa.isEmpty()) {
            ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
            EXPECT_EQ(dialogs.last().caption, "Atenção");
            EXPECT_EQ(dialogs.last().text, c.caixa);
            EXPECT_TRUE(f.emEdicao());
            EXPECT_EQ(total(), antes);
            f.BTNCANCEL->click();
        } else {
            EXPECT_TRUE(dialogs.shown().empty()) << textosMostrados().join('|').toStdString();
            EXPECT_EQ(total(), antes + 1);
            EXPECT_EQ(resp(codigo.toInt())["CRC"], c.crc);
            EXPECT_EQ(owner().scalar("SELECT COALESCE(CNPJ_EMPRESA_TERC, '') FROM RESPONSAVEIS WHERE CODIGO = ?",
                                     {codigo.toInt()})
                          .toString(),
                      c.cnpj);
        }
    }
}

// A row the database refuses undoes the import, in one box naming the row; the table stays empty
// and the next opening imports every row.
TEST_F(ResponsaveisTest, ARowTheDatabaseRefusesUndoesTheImportAndIsNamed) {
    owner().execute("CREATE EXCEPTION E_RESP 'recusado'");
    owner().execute(
        "CREATE TRIGGER T_RESP FOR RESPONSAVEIS BEFORE INSERT AS BEGIN "
        "IF (NEW.NOME = 'RECUSADO') THEN EXCEPTION E_RESP; END");
    owner().execute(
        "UPDATE TABEMPRESA SET NOME_CONT = 'ANA', NOME_TESOU = 'RECUSADO', NOME_GESTOR = 'GIL' WHERE EMPRESA "
        "= 1");
    abre();
    EXPECT_EQ(total(), 0);
    ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
    EXPECT_TRUE(dialogs.last().text.startsWith(
        "Os responsáveis não foram importados do cadastro das entidades: o banco de dados recusou a linha da "
        "entidade 1, TESOUREIRO \"RECUSADO\". Nenhum responsável foi importado; a importação será feita de "
        "novo "
        "quando esta tela for aberta.\r\rrecusado"))
        << dialogs.last().text.toStdString();
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Error);
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    EXPECT_FALSE(form_->emEdicao());
    EXPECT_EQ(form_->Dados().changeCount(), 0);

    fecha();
    owner().execute("DROP TRIGGER T_RESP");
    dialogs.clear();
    abre();
    EXPECT_TRUE(dialogs.shown().empty()) << textosMostrados().join('|').toStdString();
    const auto linhas = owner().queryAll("SELECT CODIGO, NOME FROM RESPONSAVEIS ORDER BY CODIGO");
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(linhas[0][1].toString(), "ANA");
    EXPECT_EQ(linhas[1][1].toString(), "RECUSADO");
    EXPECT_EQ(linhas[2][0].toInt(), 3);
    EXPECT_EQ(linhas[2][1].toString(), "GIL");
}

TEST_F(ResponsaveisTest, ASaveTheDatabaseRefusesKeepsTheEditMode) {
    auto& f = abre();
    f.BTNInserir->click();
    EXPECT_EQ(f.CodResp->text(), "1");
    QTest::keyClicks(f.DBEdit17, "1");
    QTest::keyClicks(f.DbNome, "ana");
    f.CbTipoRelat->setCurrentText("CONTADOR");
    // Another user takes the proposed code meanwhile.
    insere(1, 2, "OUTRO", "", "GESTOR");
    f.BTNOk->click();
    // One message: the refused row itself is settled silently.
    ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
    EXPECT_TRUE(dialogs.last().text.startsWith("ERRO ao Salvar o Registro: "))
        << dialogs.last().text.toStdString();
    EXPECT_EQ(dialogs.last().caption, "Atenção");
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Error);
    EXPECT_TRUE(f.emEdicao());
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    EXPECT_EQ(resp(1)["NOME"], "OUTRO");
    f.BTNCANCEL->click();
    EXPECT_FALSE(f.emEdicao());
    EXPECT_EQ(f.Dados().changeCount(), 0);
}

// A name with letters the database cannot hold is refused, not stored with "?": the message names
// them, the editor keeps the text as typed and the screen stays in edit mode until the user mends it.
TEST_F(ResponsaveisTest, ANameTheDatabaseCannotHoldIsRefusedAndKeptAsTyped) {
    auto& f = abre();
    f.BTNInserir->click();
    QTest::keyClicks(f.DBEdit17, "2");
    const QString nome = QStringLiteral("JOSÉ ŁUKASZ Ω ŠTĚPÁN");
    DigitaTecla(f.DbNome, nome);
    f.CbTipoRelat->setCurrentText("CONTADOR");
    f.BTNOk->click();
    ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
    EXPECT_EQ(dialogs.last().text,
              QStringLiteral(
                  "ERRO ao Salvar o Registro: O texto \"JOSÉ ŁUKASZ Ω ŠTĚPÁN\" tem caracteres que o banco "
                  "de dados não guarda: \"Ł\", \"Ω\", \"Ě\". Troque-os e grave de novo."));
    EXPECT_EQ(dialogs.last().caption, "Atenção");
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Error);
    EXPECT_TRUE(f.emEdicao());
    EXPECT_EQ(f.DbNome->text(), nome);
    EXPECT_EQ(total(), 0);
    EXPECT_FALSE(dm_->Conexao.inTransaction());

    // Mended, it is saved exactly.
    f.DbNome->selectAll();
    DigitaTecla(f.DbNome, QStringLiteral("JOSÉ LUKASZ ŠTEPÁN"));
    f.BTNOk->click();
    EXPECT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
    EXPECT_FALSE(f.emEdicao());
    EXPECT_EQ(total(), 1);
    EXPECT_EQ(resp(1)["NOME"], QStringLiteral("JOSÉ LUKASZ ŠTEPÁN"));

    // An accent pasted apart from its letter, as some sources give it, is stored as the letter shown.
    f.BTNAlterar->click();
    f.DbNome->selectAll();
    DigitaTecla(f.DbNome, QStringLiteral("jose\u0301 lukasz"));
    EXPECT_EQ(f.DbNome->text(), QStringLiteral("JOSE\u0301 LUKASZ"));
    f.BTNOk->click();
    EXPECT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
    EXPECT_FALSE(f.emEdicao());
    EXPECT_EQ(resp(1)["NOME"], QStringLiteral("JOSÉ LUKASZ"));
}

// What is typed or pasted into an upper-case edit is shown and saved one character for one: never
// "ß" as "SS" nor "µ" as a Greek letter the database refuses; the cursor stays after what was typed,
// so a ligature typed key by key scrambles nothing, and a paste in the middle lands where it was made.
TEST_F(ResponsaveisTest, UpperCaseEditsKeepEachCharacterAndTheCursor) {
    auto& f = abre();
    f.BTNInserir->click();
    QTest::keyClicks(f.DBEdit17, "2");
    f.CbTipoRelat->setCurrentText("CONTADOR");
    const struct {
        QLineEdit* edit;
        QString inicial;  // "|" where the cursor is
        QString digitado;
        bool colado;
        QString mostrado;
    } casos[] = {
        {f.DbCargo, "|", "straße ÿ", false, "STRAßE Ÿ|"},
        {f.DbNome, "|", "µ ƒ šœž àé", false, "µ ƒ ŠŒŽ ÀÉ|"},
        {f.DbComplemento, "|", "fusão ﬁnal", false, "FUSÃO ﬁNAL|"},
        {f.DbEndereco, "RUA | SN", "da\tpaz\r\n", true, "RUA DA PAZ | SN"},
        {f.DbBairro, "CENTRO|", " ﬁm", true, "CENTRO ﬁM|"},
        {f.DbEmail, "|@ms.gov.br", "JOSÉ.Ÿ", false, "josé.ÿ|@ms.gov.br"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.edit->objectName().toStdString() + " " + c.digitado.toStdString());
        c.edit->setText(QString(c.inicial).remove(u'|'));
        c.edit->setFocus();
        c.edit->setCursorPosition(int(c.inicial.indexOf(u'|')));
        if (c.colado) {
            QApplication::clipboard()->setText(c.digitado);
            c.edit->paste();
        } else {
            DigitaTecla(c.edit, c.digitado);
        }
        QString mostrado = c.edit->text();
        mostrado.insert(c.edit->cursorPosition(), u'|');
        EXPECT_EQ(mostrado, c.mostrado);
    }
    f.DbComplemento->clear();
    f.DbBairro->clear();
    f.BTNOk->click();
    EXPECT_TRUE(dialogs.shown().empty()) << textosMostrados().join('|').toStdString();
    EXPECT_FALSE(f.emEdicao());
    const QVariantMap r = resp(1);
    EXPECT_EQ(r["CARGO"], QStringLiteral("STRAßE Ÿ"));
    EXPECT_EQ(r["NOME"], QStringLiteral("µ ƒ ŠŒŽ ÀÉ"));
    EXPECT_EQ(r["ENDERECO"], QStringLiteral("RUA DA PAZ  SN"));
    EXPECT_EQ(r["EMAIL"], QStringLiteral("josé.ÿ@ms.gov.br"));
}

TEST_F(ResponsaveisTest, EntitiesWithoutRolesImportNothingAndTheCodeStartsAtOne) {
    abre();
    EXPECT_EQ(total(), 0);
    EXPECT_EQ(ProximoCodigoResponsavel(*dm_), "1");
    EXPECT_FALSE(dm_->CdsAux.active());
    insere(7, 2, "X", "", "GESTOR");
    // Codes run over the whole table, whatever the entity.
    EXPECT_EQ(ProximoCodigoResponsavel(*dm_), "8");
}

TEST_F(ResponsaveisTest, InserirValidatesAndSavesTheRow) {
    insere(4, 2, "JOAO", "", "GESTOR");
    auto& f = abre();
    EXPECT_EQ(f.windowTitle(), "Cadastro de Responsáveis");
    EXPECT_FALSE(f.PanelListas1->isEnabled());
    EXPECT_FALSE(f.DbNome->isEnabled());

    f.BTNInserir->click();
    EXPECT_TRUE(f.emEdicao());
    EXPECT_TRUE(f.PanelListas1->isEnabled());
    EXPECT_TRUE(f.PanelListas2->isEnabled());
    EXPECT_FALSE(f.CodResp->isEnabled());
    EXPECT_EQ(f.CodResp->text(), "5");
    EXPECT_EQ(f.PageControl->currentWidget(), f.TabCadastro);

    // Failures in their order, each a plain message; nothing is written.
    QTest::keyClicks(f.DbNome, "pedro da silva");
    QTest::keyClicks(f.DbEmail, "Pedro@MS.GOV.BR");
    QTest::keyClicks(f.DbCep, "79a");
    f.BTNOk->click();
    QTest::keyClicks(f.DBEdit17, "2x");  // the entity edit takes digits only
    QTest::keyClicks(f.DBEdit9, "52998224724");
    f.DBEdit9Exit();
    EXPECT_EQ(f.DBEdit9->text(), "529.982.247-24");
    f.BTNOk->click();
    f.DBEdit9->clear();
    QTest::keyClicks(f.DBEdit9, kCpfValido);
    f.CbTipoRelat->setCurrentIndex(-1);
    f.BTNOk->click();
    const QStringList esperado{"Código da Empresa do Responsável precisa ser Informado!",
                               "CPF do Responsável Inválido!", "Tipo de Cargo necessário informar!"};
    EXPECT_EQ(textosMostrados(), esperado);
    for (const auto& c : caixas()) {
        EXPECT_EQ(c.caption, "");
        EXPECT_EQ(c.type, ui::DlgType::Information);
    }
    EXPECT_EQ(total(), 1);
    EXPECT_TRUE(f.emEdicao());

    // Letters turn upper case except in the e-mail (lower) and the CEP (as typed).
    EXPECT_EQ(f.DbNome->text(), "PEDRO DA SILVA");
    EXPECT_EQ(f.DbEmail->text(), "pedro@ms.gov.br");
    EXPECT_EQ(f.DBEdit17->text(), "2");

    f.CbTipoRelat->setCurrentText("CONTROLE INTERNO");
    f.CbProvimento->setCurrentText("TERC. PESSOA JURIDIC");
    f.CbUfCrc->setCurrentText("MS");
    f.DbDataInicio->setText("01/02/2025");
    f.BTNOk->click();
    EXPECT_EQ(dialogs.count(), 3u) << textosMostrados().join('|').toStdString();
    EXPECT_FALSE(f.emEdicao());
    EXPECT_FALSE(f.PanelListas1->isEnabled());
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    const QVariantMap r = resp(5);
    EXPECT_EQ(r["EMPRESA"], "2");
    EXPECT_EQ(r["NOME"], "PEDRO DA SILVA");
    EXPECT_EQ(r["EMAIL"], "pedro@ms.gov.br");
    EXPECT_EQ(r["CEP"], "79a");
    EXPECT_EQ(r["CPF"], kCpfValidoPontuado);
    EXPECT_EQ(r["TIPO_RELAT"], "CONTROLE INTERNO");
    EXPECT_EQ(r["PROVIMENTO"], "TERC. PESSOA JURIDIC");
    EXPECT_EQ(r["UF_CRC"], "MS");
    EXPECT_EQ(r["DATA_INICIO"], "2025-02-01");
    EXPECT_EQ(f.PanelRegistros->text(), ".: 2 Registros encontrados.");

    // A blank CPF is accepted.
    f.BTNInserir->click();
    EXPECT_EQ(f.CodResp->text(), "6");
    QTest::keyClicks(f.DBEdit17, "1");
    f.CbTipoRelat->setCurrentText("GESTOR");
    f.BTNOk->click();
    EXPECT_EQ(dialogs.count(), 3u);
    EXPECT_EQ(resp(6)["EMPRESA"], "1");
    EXPECT_EQ(resp(6)["CPF"], "");
}

TEST_F(ResponsaveisTest, TheCpfIsPunctuatedWhenTheUserLeavesTheEdit) {
    auto& f = abre();
    f.BTNInserir->click();
    f.DBEdit9->setFocus();
    QTest::keyClicks(f.DBEdit9, kCpfValido);
    QTest::keyClick(f.DBEdit9, Qt::Key_Return);  // Enter moves on
    EXPECT_FALSE(f.DBEdit9->hasFocus());
    EXPECT_EQ(f.DBEdit9->text(), kCpfValidoPontuado);
    QTest::keyClicks(f.DBEdit17, "1");
    f.CbTipoRelat->setCurrentText("CONTADOR");
    f.BTNOk->click();
    EXPECT_TRUE(dialogs.shown().empty()) << textosMostrados().join('|').toStdString();
    EXPECT_EQ(resp(1)["CPF"], kCpfValidoPontuado);
}

TEST_F(ResponsaveisTest, AlterarExcluirAndCancelar) {
    insere(1, 1, "MARIA", "SECRETARIA", "FINANÇAS");
    insere(2, 2, "JOAO", "PRESIDENTE", "GESTOR");
    auto& f = abre();

    // Alterar from the list page loads the list's row and shows its entity.
    f.PageControl->setCurrentWidget(f.TabVisualizar);
    ASSERT_TRUE(f.CdsLista().locate("CODIGO", 2));
    f.BTNAlterar->click();
    EXPECT_EQ(f.PageControl->currentWidget(), f.TabCadastro);
    EXPECT_EQ(f.LabelEmpresa->text(), "CAMARA MUNICIPAL");
    EXPECT_EQ(f.CbTipoRelat->currentText(), "GESTOR");
    EXPECT_EQ(f.CodResp->text(), "2");
    EXPECT_FALSE(f.CodResp->isEnabled());
    f.DbNome->setText("JOAO M.");
    f.BTNOk->click();
    EXPECT_EQ(resp(2)["NOME"], "JOAO M.");
    EXPECT_EQ(resp(2)["TIPO_RELAT"], "GESTOR");

    // Cancelar drops the change and clears the entity label.
    f.BTNAlterar->click();
    f.DbNome->setText("DESCARTADO");
    f.BTNCANCEL->click();
    EXPECT_FALSE(f.emEdicao());
    EXPECT_EQ(f.LabelEmpresa->text(), "");
    EXPECT_EQ(resp(2)["NOME"], "JOAO M.");

    // Excluir asks nothing.
    f.PageControl->setCurrentWidget(f.TabVisualizar);
    ASSERT_TRUE(f.CdsLista().locate("CODIGO", 1));
    f.BTNExcluir->click();
    EXPECT_EQ(textosMostrados(), QStringList{"Responsável excluido com Sucesso!"});
    EXPECT_TRUE(resp(1).isEmpty());
    EXPECT_EQ(f.PanelRegistros->text(), ".: 1 Registros encontrados.");
    EXPECT_FALSE(dm_->Conexao.inTransaction());
}

TEST_F(ResponsaveisTest, TheSearchAndTheListColumns) {
    insere(1, 1, "MARIA", "SECRETARIA DE FINANCAS", "FINANÇAS", "111.111.111-11");
    insere(2, 2, "JOAO", "PRESIDENTE", "GESTOR");
    insere(12, 1, "ANA", "CONTADORA", "CONTADOR");
    auto& f = abre();
    QStringList itens;
    for (int i = 0; i < f.ComboCampo->count(); ++i) itens << f.ComboCampo->itemText(i);
    EXPECT_EQ(itens, QStringList({"EMPRESA", "CODIGO", "CPF", "NOME", "CARGO"}));
    const QStringList titulos{"EMP.", "COD.", "CPF", "NOME", "CARGO"};
    for (int i = 0; i < titulos.size(); ++i)
        EXPECT_EQ(f.DsLista->headerData(i, Qt::Horizontal).toString(), titulos[i]);
    // Ordered by entity then code; the column CARGO shows the kind of responsibility.
    f.CdsLista().first();
    EXPECT_EQ(f.CdsLista().fieldByName("CODIGO").asInteger(), 1);
    EXPECT_EQ(f.CdsLista().fieldByName("CARGO").asString(), "FINANÇAS");
    f.CdsLista().next();
    EXPECT_EQ(f.CdsLista().fieldByName("CODIGO").asInteger(), 12);

    struct Caso {
        const char* campo;
        const char* texto;
        int linhas;
    };
    const Caso casos[] = {
        {"NOME", "an", 1},      {"CARGO", "financ", 1},  // the free-text column, not the kind
        {"CARGO", "GESTOR", 0}, {"CODIGO", "1", 2},      // 1 and 12: an upper-case test on a numeric column
        {"EMPRESA", "2", 1},    {"CPF", "111.", 1},     {"NOME", "  ", 3},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.texto);
        f.ComboCampo->setCurrentText(c.campo);
        f.EdtPesquisa->clear();
        QTest::keyClicks(f.EdtPesquisa, c.texto);
        EXPECT_EQ(f.CdsLista().recordCount(), c.linhas);
        EXPECT_EQ(f.PanelRegistros->text(), ".: " + QString::number(c.linhas) + " Registros encontrados.");
    }
    EXPECT_TRUE(dialogs.shown().empty()) << textosMostrados().join('|').toStdString();

    // A letter no row can hold finds nothing, never a name where an earlier save left "?".
    insere(13, 1, "JOS? ?UKASZ", "", "GESTOR");
    f.ComboCampo->setCurrentText("NOME");
    for (const auto& [texto, linhas] :
         {std::pair{QStringLiteral("ŁUKASZ"), 0}, std::pair{QStringLiteral("?UKASZ"), 1}}) {
        f.EdtPesquisa->clear();
        DigitaTecla(f.EdtPesquisa, texto);
        EXPECT_EQ(f.CdsLista().recordCount(), linhas) << texto.toStdString();
    }
    EXPECT_TRUE(dialogs.shown().empty()) << textosMostrados().join('|').toStdString();

    // Clicking the page tabs puts the field back on NOME.
    f.ComboCampo->setCurrentText("CPF");
    emit f.PageControl->tabBar()->tabBarClicked(1);
    EXPECT_EQ(f.ComboCampo->currentText(), "NOME");
    EXPECT_TRUE(f.EdtPesquisa->isEnabled());
}

TEST_F(ResponsaveisTest, RecordButtonsMoveFromTheLoadedRow) {
    insere(1, 1, "MARIA", "", "FINANÇAS");
    insere(2, 2, "JOAO", "", "GESTOR");
    insere(3, 1, "ANA", "", "CONTADOR");
    owner().execute("INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (3, 'FUNDO')");
    insere(4, 3, "RUI", "", "ORDENADOR");
    auto& f = abre();
    // List order: (1,1), (1,3), (2,2), (3,4).
    f.BtnPrimeiro->click();
    EXPECT_EQ(f.DbNome->text(), "MARIA");
    EXPECT_EQ(f.LabelEmpresa->text(), "PREFEITURA MUNICIPAL");

    // The list's cursor went elsewhere (a reload after a save): the buttons start from the row
    // on the data page.
    f.PageControl->setCurrentWidget(f.TabVisualizar);
    ASSERT_TRUE(f.CdsLista().locate("CODIGO", 2));
    f.GradeListaDblClick();
    EXPECT_EQ(f.DbNome->text(), "JOAO");
    f.CdsLista().last();
    f.BtnAnterior->click();
    EXPECT_EQ(f.DbNome->text(), "ANA");
    EXPECT_EQ(f.LabelEmpresa->text(), "PREFEITURA MUNICIPAL");
    f.BtnProximo->click();
    EXPECT_EQ(f.DbNome->text(), "JOAO");
    EXPECT_EQ(f.LabelEmpresa->text(), "CAMARA MUNICIPAL");
    f.BtnUltimo->click();
    EXPECT_EQ(f.DbNome->text(), "RUI");
    EXPECT_EQ(f.LabelEmpresa->text(), "FUNDO");
    EXPECT_FALSE(f.emEdicao());
    EXPECT_TRUE(dialogs.shown().empty());

    // A row of an entity that no longer exists: the label is emptied, no picker opens.
    owner().execute("DELETE FROM TABEMPRESA WHERE EMPRESA = 3");
    int escolhas = 0;
    EscolheEntidade() = [&](QWidget*) -> std::optional<EntidadeEscolhida> {
        ++escolhas;
        return std::nullopt;
    };
    f.BtnPrimeiro->click();
    f.BtnUltimo->click();
    EXPECT_EQ(f.DbNome->text(), "RUI");
    EXPECT_EQ(f.LabelEmpresa->text(), "");
    EXPECT_EQ(escolhas, 0);
}

TEST_F(ResponsaveisTest, AnUnknownEntityOpensThePicker) {
    auto& f = abre();
    EscolheEntidade() = [](QWidget*) -> std::optional<EntidadeEscolhida> {
        return EntidadeEscolhida{2, "CAMARA MUNICIPAL"};
    };
    f.BTNInserir->click();
    QTest::keyClicks(f.DBEdit17, "9");
    f.DBEdit17Exit();
    EXPECT_EQ(f.DBEdit17->text(), "2");
    EXPECT_EQ(f.LabelEmpresa->text(), "CAMARA MUNICIPAL");
    f.DBEdit17->clear();
    QTest::keyClicks(f.DBEdit17, "1");
    f.DBEdit17Exit();
    EXPECT_EQ(f.LabelEmpresa->text(), "PREFEITURA MUNICIPAL");
    f.CbTipoRelat->setCurrentText("GESTOR");
    f.BTNOk->click();
    EXPECT_EQ(resp(1)["EMPRESA"], "1");
}

// An entity code typed in, its picker cancelled, that is no entity is refused at "Ok" with the box
// of the record forms naming the field: nothing saved, the form in edit mode with the focus on the
// entity. A person saved under such a code would reach no entity's court file. An entity's code
// saves.
TEST_F(ResponsaveisTest, OkRefusesAnEntityCodeThatIsNoEntity) {
    insere(7, 1, "ANA", "", "GESTOR");
    EscolheEntidade() = [](QWidget*) -> std::optional<EntidadeEscolhida> { return std::nullopt; };
    auto& f = abre();
    struct Caso {
        const char* digitado;
        bool altera;  // changes ANA's row instead of inserting one
        bool grava;
    };
    const Caso casos[] = {
        {"99", false, false}, {"0", false, false}, {"99", true, false}, {"2", false, true}, {"2", true, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.digitado) + (c.altera ? " altered" : " inserted"));
        const int antes = total();
        QString codigo = "7";
        if (c.altera) {
            f.PageControl->setCurrentWidget(f.TabVisualizar);
            ASSERT_TRUE(f.Lista().locate("CODIGO", 7));
            f.BTNAlterar->click();
            f.DBEdit17->clear();
        } else {
            f.BTNInserir->click();
            codigo = f.CodResp->text();
            QTest::keyClicks(f.DbNome, "rui");
            QTest::keyClicks(f.DBEdit9, kCpfValido);
            f.CbTipoRelat->setCurrentText("CONTADOR");
        }
        ASSERT_TRUE(f.emEdicao());
        QTest::keyClicks(f.DBEdit17, c.digitado);
        f.DBEdit17Exit();
        dialogs.clear();
        f.BTNOk->click();
        if (c.grava) {
            EXPECT_TRUE(dialogs.shown().empty()) << textosMostrados().join('|').toStdString();
            EXPECT_FALSE(f.emEdicao());
            EXPECT_EQ(total(), antes + (c.altera ? 0 : 1));
            EXPECT_EQ(resp(codigo.toInt())["EMPRESA"], c.digitado);
            continue;
        }
        ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
        EXPECT_EQ(
            dialogs.last().text,
            QString::fromUtf8("O campo \"Entidade\" não aceita \"%1\": não há entidade com esse código; "
                              "digite o código de uma entidade cadastrada ou escolha-a com o botão ao lado.")
                .arg(c.digitado));
        EXPECT_EQ(dialogs.last().caption, QString::fromUtf8("Atenção"));
        EXPECT_TRUE(f.emEdicao());
        EXPECT_EQ(f.focusWidget(), f.DBEdit17);
        EXPECT_EQ(f.LabelEmpresa->text(), "");
        EXPECT_EQ(total(), antes);
        EXPECT_EQ(resp(7)["EMPRESA"], "1");
        EXPECT_EQ(owner().scalar("SELECT COUNT(*) FROM RESPONSAVEIS WHERE EMPRESA NOT IN (1, 2)").toInt(), 0);
        EXPECT_FALSE(dm_->Conexao.inTransaction());
        f.BTNCANCEL->click();
    }
}

TEST_F(ResponsaveisTest, TheMainWindowOpensTheScreen) {
    ASSERT_TRUE(app::RegistroTelas::instancia().existe("TFrmCadResponsavel"));
    std::unique_ptr<QWidget> tela(app::RegistroTelas::instancia().cria("TFrmCadResponsavel", nullptr));
    EXPECT_NE(dynamic_cast<TFrmCadResponsavel*>(tela.get()), nullptr);
}

// The mandate's period is compared as it is saved: an end before the start is one box naming "Fim do
// Mandato", with the focus there, and nothing is written; in order, the row is saved.
TEST_F(ResponsaveisTest, AMandateEndingBeforeItStartsIsRefused) {
    insere(4, 2, "JOAO", "", "GESTOR");
    auto& f = abre();
    f.BTNInserir->click();
    QTest::keyClicks(f.DbNome, "pedro");
    QTest::keyClicks(f.DBEdit17, "2");
    QTest::keyClicks(f.DBEdit9, kCpfValido);
    f.CbTipoRelat->setCurrentText("CONTROLE INTERNO");
    auto invertido = [](const char* fim, const char* inicio) {
        return QString::fromUtf8(
                   "O campo \"Fim do Mandato\" não aceita \"%1\": digite uma data igual ou "
                   "posterior à do campo \"Inicio do Mandato\", %2.")
            .arg(fim, inicio);
    };
    const struct {
        const char* inicio;
        const char* fim;
        QString caixa;  // empty: saved
    } casos[] = {
        {"01/02/2025", "31/01/2025", invertido("31/01/2025", "01/02/2025")},
        {"01/01/2026", "31/12/2025", invertido("31/12/2025", "01/01/2026")},
        {"01/02/2025", "01/02/2025", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.inicio) + " - " + c.fim);
        f.DbDataInicio->setText(c.inicio);
        f.DbDataFim->setText(c.fim);
        dialogs.clear();
        f.BTNOk->click();
        if (!c.caixa.isEmpty()) {
            ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
            EXPECT_EQ(dialogs.last().text, c.caixa);
            EXPECT_EQ(QApplication::focusWidget(), f.DbDataFim);
            EXPECT_TRUE(f.emEdicao());
            EXPECT_EQ(total(), 1);
            continue;
        }
        EXPECT_EQ(dialogs.count(), 0u) << textosMostrados().join('|').toStdString();
        EXPECT_FALSE(f.emEdicao());
        EXPECT_EQ(total(), 2);
        EXPECT_EQ(resp(5)["DATA_FIM"], "2025-02-01");
    }
}

}  // namespace

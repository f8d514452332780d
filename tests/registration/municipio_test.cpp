#include "registration/municipio.h"

#include "export/tabelas_tce.h"
#include "intrusos.h"
#include "motivos_recusa.h"
#include "registration_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

namespace om = orgaos_municipio;
using ds::ClientDataset;
using ds::FieldDef;
using ds::FieldType;

// A court table row: codMunicipio, Municipio, CodOrgao, Orgao, Tipo (description), CodTipoOrgao.
struct LinhaTce {
    const char* municipio;
    const char16_t* nome;
    const char* orgao;
    const char16_t* tipo;
    const char* codTipo;
};

// Three municipalities in the table's order, names of several words; type codes with and
// without the leading zero.
const LinhaTce kTabela[] = {
    {"9012", u"VILA DAS PALMEIRAS", "1", u"CÂMARA MUNICIPAL DE VILA DAS PALMEIRAS", "2"},
    {"9012", u"VILA DAS PALMEIRAS", "2", u"PREFEITURA MUNICIPAL DE VILA DAS PALMEIRAS", "1"},
    {"9047", u"SÃO JOÃO DO PIQUIRI", "1", u"CÂMARA MUNICIPAL DE SÃO JOÃO DO PIQUIRI", "2"},
    {"9047", u"SÃO JOÃO DO PIQUIRI", "2", u"PREFEITURA MUNICIPAL DE SÃO JOÃO DO PIQUIRI", "1"},
    {"9047", u"SÃO JOÃO DO PIQUIRI", "5", u"FUNDEB DE SÃO JOÃO DO PIQUIRI", "3"},
    {"9047", u"SÃO JOÃO DO PIQUIRI", "9", u"INSTITUTO DE PREVIDÊNCIA", "09"},
    {"9063", u"PORTO ALEGRE DO NORTE", "1", u"PREFEITURA MUNICIPAL DE PORTO ALEGRE DO NORTE", "1"},
};

void gravaTabelaTce(const QString& pasta) {
    QDir().mkpath(pasta);
    ClientDataset d(QStringLiteral("CdsTabela"));
    for (const char* c : {"codMunicipio", "Municipio", "CodOrgao", "Orgao", "Tipo", "CodTipoOrgao"})
        d.addField(FieldDef::make(QString::fromLatin1(c), FieldType::String, 250));
    d.createDataSet();
    for (const LinhaTce& l : kTabela)
        d.appendRecord({QString::fromLatin1(l.municipio), QString::fromUtf16(l.nome),
                        QString::fromLatin1(l.orgao), QStringLiteral("NÃO LIDO"), QString::fromUtf16(l.tipo),
                        QString::fromLatin1(l.codTipo)});
    d.mergeChangeLog();
    d.saveToFile(QDir(pasta).filePath(om::kMunicipioOrgaos), ds::PacketFormat::Xml);
}

// Rows of TIPO_ORGAO.XML as "mun|name|organ|description|type|type text", read as the export
// reads the file.
QStringList linhasArquivo(const QString& pasta) {
    ClientDataset d(QStringLiteral("CdsEnt"));
    tabelas_tce::CarregaTabela(
        d, pasta, tabelas_tce::kTipoOrgao,
        {QStringLiteral("CodOrgao"), QStringLiteral("CodMunicipio"), QStringLiteral("CodTipoOrgao")});
    QStringList r;
    for (d.first(); !d.eof(); d.next()) {
        QStringList c;
        for (int i = 0; i < d.fieldCount(); ++i) c << d.field(i).asString();
        r << c.join(u'|');
    }
    return r;
}

// A TIPO_ORGAO.XML written by the export's own writer (two municipalities, 9012 and 9047).
void gravaArquivoDaExportacao(const QString& pasta) {
    tabelas_tce::GravaTipoOrgao(pasta);
}

TEST(OrgaosMunicipio, TypeCodesItemsAndCourtSpellings) {
    struct Caso {
        const char* codigo;
        int indice;
        const char16_t* item;
        const char16_t* descricao;
    };
    const Caso casos[] = {
        {"1", 0, u"01 - PODER EXECUTIVO", u"PODER EXECUTIVO"},
        {"03", 2, u"03 - FUNDEF/FUNDEB", u"FUNDEF / FUNDEB"},
        {"04", 3, u"04 - ADM. DIRETA - FUNDO ESPECIAL", u"ADM.DIRETA - FUNDO ESPECIAL"},
        {"09", 8, u"09 - RPPS (REGIME PRÓPRIO DE PREVIDÊNCIA SOCIAL)",
         u"RPPS(REGIME PRÓPRIO DE PREVIDÊNCIA SOCIAL)"},
        {"14", 13, u"14 - FME - FUNDO MUNICIPAL DE EDUCAÇÃO", u"FME - FUNDO MUNICIPAL DE EDUCAÇÃO"},
        {"99", 14, u"99 - SECRETARIA MUNICIPAL", u"SECRETARIA MUNICIPAL"},
        {"15", -1, nullptr, u""},
        {"00", -1, nullptr, u""},
        {"", -1, nullptr, u""},
    };
    ASSERT_EQ(om::ItensTipoOrgao().size(), 15);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        const QString codigo = QString::fromLatin1(c.codigo);
        EXPECT_EQ(om::IndiceTipoOrgao(codigo), c.indice);
        EXPECT_EQ(om::DescricaoTipoOrgao(codigo.size() == 1 ? "0" + codigo : codigo),
                  QString::fromUtf16(c.descricao));
        if (c.item) {
            EXPECT_EQ(om::ItensTipoOrgao().at(c.indice), QString::fromUtf16(c.item));
        }
    }
    // The saved code and text of a chosen item; the court's spelling needs two digits.
    EXPECT_EQ(om::CodigoDoItem(om::ItensTipoOrgao().at(14)), 99);
    EXPECT_EQ(om::TextoDoItem(om::ItensTipoOrgao().at(3)), "ADM. DIRETA - FUNDO ESPECIAL");
    EXPECT_EQ(om::DescricaoTipoOrgao("1"), "");

    const om::Municipio m = om::DivideMunicipio(QStringLiteral("9063 - PORTO ALEGRE DO NORTE - MT"));
    EXPECT_EQ(m.codigo, "9063");
    EXPECT_EQ(m.nome, "PORTO ALEGRE DO NORTE - MT");
}

class CarregaOrgaosTest : public ::testing::Test {
  protected:
    QString dados() const { return dir_.path() + "/dados"; }
    QString tabelas() const { return dir_.path() + "/tabelas"; }
    QStringList vistos(ClientDataset& d) {
        QStringList r;
        for (d.first(); !d.eof(); d.next())
            r << d.fieldByName("CodMunicipio").asString() + "/" + d.fieldByName("CodOrgao").asString();
        return r;
    }
    QTemporaryDir dir_;
    ClientDataset lista_{QStringLiteral("CdsTipoOrgao")};
};

// The demo workspace as the table tool prepares it: the screen reads the court table and keeps
// the organ codes and types the export checks against the entities.
TEST_F(CarregaOrgaosTest, TheDemoWorkspaceTablesGiveTheDemoOrgans) {
    tabelas_tce::GravaTabelasTce(tabelas());
    tabelas_tce::GravaTipoOrgao(dados());
    auto tipos = [&] {
        QStringList r;
        for (const QString& l : linhasArquivo(dados()))
            if (l.startsWith("9047|")) r << l.section(u'|', 2, 2) + "/" + l.section(u'|', 4, 4);
        return r;
    };
    const QStringList antes = tipos();
    EXPECT_NO_THROW(om::CarregaOrgaos(lista_, dados(), tabelas(), "9047"));
    EXPECT_EQ(vistos(lista_), QStringList({"9047/1", "9047/2", "9047/5", "9047/9"}));
    EXPECT_EQ(tipos(), antes);
}

TEST_F(CarregaOrgaosTest, SeedsAMissingFileFromTheCourtTableInTheExportsFormat) {
    gravaTabelaTce(tabelas());
    om::CarregaOrgaos(lista_, dados(), tabelas(), "9047");
    EXPECT_EQ(vistos(lista_), QStringList({"9047/1", "9047/2", "9047/5", "9047/9"}));
    EXPECT_EQ(
        linhasArquivo(dados()),
        QStringList(
            {"9047|SÃO JOÃO DO PIQUIRI|1|CÂMARA MUNICIPAL DE SÃO JOÃO DO PIQUIRI|2|PODER LEGISLATIVO",
             QString::fromUtf8(
                 "9047|SÃO JOÃO DO PIQUIRI|2|PREFEITURA MUNICIPAL DE SÃO JOÃO DO PIQUIRI|1|PODER EXECUTIVO"),
             "9047|SÃO JOÃO DO PIQUIRI|5|FUNDEB DE SÃO JOÃO DO PIQUIRI|3|FUNDEF / FUNDEB",
             "9047|SÃO JOÃO DO PIQUIRI|9|INSTITUTO DE PREVIDÊNCIA|9|"
             "RPPS(REGIME PRÓPRIO DE PREVIDÊNCIA SOCIAL)"}));

    // The fields are those of the file the export writes and reads: names, types and sizes.
    QTemporaryDir outra;
    gravaArquivoDaExportacao(outra.path());
    ClientDataset exportacao;
    exportacao.loadFromFile(QDir(outra.path()).filePath(tabelas_tce::kTipoOrgao));
    ClientDataset nosso;
    nosso.loadFromFile(QDir(dados()).filePath(tabelas_tce::kTipoOrgao));
    ASSERT_EQ(nosso.fieldCount(), exportacao.fieldCount());
    for (int i = 0; i < nosso.fieldCount(); ++i) {
        EXPECT_EQ(nosso.fieldDefs()[i].name, exportacao.fieldDefs()[i].name);
        EXPECT_EQ(nosso.fieldDefs()[i].type, exportacao.fieldDefs()[i].type);
        EXPECT_EQ(nosso.fieldDefs()[i].size, exportacao.fieldDefs()[i].size);
    }
}

TEST_F(CarregaOrgaosTest, KeepsTheMunicipalitysOwnFileAndReplacesAnotherOne) {
    gravaTabelaTce(tabelas());
    // The export's file holds organs of 9012 and 9047: opened on 9047 it is replaced by the
    // court's organs of 9047 alone.
    gravaArquivoDaExportacao(dados());
    om::CarregaOrgaos(lista_, dados(), tabelas(), "9047");
    EXPECT_EQ(linhasArquivo(dados()).size(), 4);
    EXPECT_TRUE(linhasArquivo(dados()).at(2).endsWith("|3|FUNDEF / FUNDEB"));

    // A file of the configured municipality alone is read as it is, the court table unread.
    QFile::remove(QDir(tabelas()).filePath(om::kMunicipioOrgaos));
    om::CarregaOrgaos(lista_, dados(), tabelas(), "9047");
    EXPECT_EQ(vistos(lista_).size(), 4);

    // A municipality the court table does not list: an empty list, saved as such.
    gravaTabelaTce(tabelas());
    om::CarregaOrgaos(lista_, dados(), tabelas(), "1234");
    EXPECT_TRUE(lista_.isEmpty());
    EXPECT_TRUE(linhasArquivo(dados()).isEmpty());
}

TEST_F(CarregaOrgaosTest, AnUnreadableCourtTableLeavesTheFileAsItWas) {
    gravaArquivoDaExportacao(dados());
    const QStringList antes = linhasArquivo(dados());
    EXPECT_THROW(om::CarregaOrgaos(lista_, dados(), tabelas(), "9047"), tabelas_tce::ErroTabelaTce);
    EXPECT_EQ(linhasArquivo(dados()), antes);
    EXPECT_EQ(vistos(lista_), QStringList({"9047/1", "9047/2", "9047/5", "9047/9"}));
}

// A court organ whose text the file cannot hold is not copied cut or with the character: the file
// stays as it was and the error names the table.
TEST_F(CarregaOrgaosTest, ACourtTextTheFileCannotHoldLeavesTheFileAsItWas) {
    const std::pair<const char*, QString> casos[] = {
        {"omega", QStringLiteral("FUNDO Ω ESPECIAL")},
        {"251", QString(251, u'F')},
    };
    for (const auto& [nome, orgao] : casos) {
        SCOPED_TRACE(nome);
        QTemporaryDir dir;
        const QString dados = dir.path() + "/dados";
        const QString tabelas = dir.path() + "/tabelas";
        gravaArquivoDaExportacao(dados);
        const QStringList antes = linhasArquivo(dados);
        QDir().mkpath(tabelas);
        ClientDataset t(QStringLiteral("CdsTabela"));
        for (const char* c : {"codMunicipio", "Municipio", "CodOrgao", "Orgao", "Tipo", "CodTipoOrgao"})
            t.addField(FieldDef::make(QString::fromLatin1(c), FieldType::String, 300));
        t.createDataSet();
        t.appendRecord({"9063", "PORTO ALEGRE DO NORTE", "1", "", "PREFEITURA", "1"});
        t.appendRecord({"9063", "PORTO ALEGRE DO NORTE", "2", "", orgao, "4"});
        t.saveToFile(QDir(tabelas).filePath(om::kMunicipioOrgaos), ds::PacketFormat::Xml);
        ClientDataset lista(QStringLiteral("CdsTipoOrgao"));
        try {
            om::CarregaOrgaos(lista, dados, tabelas, "9063");
            ADD_FAILURE() << "copied";
        } catch (const tabelas_tce::ErroTabelaTce& e) {
            EXPECT_TRUE(e.message().startsWith("Tabela do TCE \"" + om::kMunicipioOrgaos + "\" da pasta \"" +
                                               QDir::toNativeSeparators(tabelas) +
                                               "\" não foi copiada para \"TIPO_ORGAO.XML\". "))
                << e.what();
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(nome) == QLatin1String("omega")
                                                 ? QStringLiteral("\"Ω\"")
                                                 : QStringLiteral("aceita no máximo 250 caracteres")))
                << e.what();
        }
        EXPECT_EQ(linhasArquivo(dados), antes);
        EXPECT_EQ(lista.state(), ds::DatasetState::Browse);
        EXPECT_TRUE(lista.isEmpty());  // the file holds no organ of 9063
    }
}

// A court table with something else in its place (the tables' folder is shared): the reader
// raises naming the table, its folder and why, without waiting on a pipe or taking the memory of a
// huge file, and leaves it as it was. So does a link in the folder's own place.
TEST(TabelasTce, WhatIsNotATableIsToldNamingTheFileTheFolderAndWhy) {
    QTemporaryDir dir;
    const QString pasta = dir.filePath("QUORIN");
    const QString arquivo = QDir(pasta).filePath(om::kMunicipioOrgaos);
    // The table read as the municipality screen reads it, refused in time for `motivo`.
    const auto recusada = [&](const QString& motivo) {
        return intrusos::terminaNoPrazo(
            [&] {
                try {
                    om::LeMunicipios(pasta, "9047");
                    ADD_FAILURE() << "lida";
                } catch (const tabelas_tce::ErroTabelaTce& e) {
                    EXPECT_EQ(e.arquivo(), om::kMunicipioOrgaos);
                    EXPECT_TRUE(e.message().startsWith("Tabela do TCE \"" + om::kMunicipioOrgaos + "\" "))
                        << e.what();
                    EXPECT_TRUE(intrusos::diz(e.message(),
                                              {"pasta \"" + QDir::toNativeSeparators(pasta) + "\"", motivo}));
                }
            },
            arquivo);
    };
    ASSERT_TRUE(QDir().mkpath(pasta));
    for (const intrusos::Caso& c : intrusos::kCasos) {
        SCOPED_TRACE(c.nome);
        const intrusos::Plantio plantio(c, arquivo);
        ASSERT_TRUE(plantio.ok());
        EXPECT_TRUE(recusada(plantio.motivo()));
        EXPECT_TRUE(plantio.intacto());
    }
    // The folder itself replaced by a link to a folder of tables.
    QTemporaryDir outra;
    gravaTabelaTce(outra.path());
    ASSERT_TRUE(QDir(pasta).removeRecursively() && QFile::link(outra.path(), pasta));
    EXPECT_TRUE(recusada("link simbólico"));
}

// ---- the screen

class MunicipioTest : public RegistrationTest {
  protected:
    void SetUp() override {
        RegistrationTest::SetUp();
        gravaTabelaTce(tabelas());
        TFrmMunicipio::IndiceMunicipio = 0;
    }
    void TearDown() override {
        form_.reset();
        dm_->CdsCliConfMunic.close();
        RegistrationTest::TearDown();
    }

    QString dados() const { return dir_.path() + "/dados"; }
    QString tabelas() const { return dir_.path() + "/tabelas"; }
    void abre() {
        form_ = std::make_unique<TFrmMunicipio>(*dm_, nullptr, dados(), tabelas());
        form_->show();
        QApplication::setActiveWindow(form_.get());
    }
    QString codMunic() {
        const auto rows = owner().queryAll("SELECT COD_MUNIC FROM CADCLI");
        return rows.front().front().isNull() ? QString() : rows.front().front().toString();
    }
    // Enabled state of Incluir, Alterar, Excluir, Confirmar, Fechar, grid, ComboMUN, the
    // municipality edits, the organ code and the type combo.
    QString estados() const {
        QString r;
        for (QWidget* w : std::initializer_list<QWidget*>{
                 form_->BtnIncluir, form_->BtnAlterar, form_->BtnExcluir, form_->BtnConfirma,
                 form_->BtnFechar, form_->DBGrid1, form_->ComboMUN, form_->DbCodMunicipio, form_->DbCodOrgao,
                 form_->ComboTipoOrgao})
            r += w->isEnabled() ? u'1' : u'0';
        return r;
    }
    ClientDataset& lista() { return form_->CdsTipoOrgao; }
    void vaiPara(int orgao) { ASSERT_TRUE(lista().locate("CodOrgao", orgao)); }

    std::unique_ptr<TFrmMunicipio> form_;
    QTemporaryDir dir_;
};

TEST_F(MunicipioTest, FirstOpeningChoosesTheMunicipalityAndSeedsTheFile) {
    owner().execute("UPDATE CADCLI SET COD_MUNIC = NULL");
    abre();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text,
              QString::fromUtf8("Escolha um Municipio para listar as Opções ja cadastradas!"));
    EXPECT_EQ(dialogs.last().caption, QString::fromUtf8("Atenção"));
    EXPECT_EQ(form_->ComboMUN->count(), 3);
    EXPECT_EQ(form_->ComboMUN->itemText(1), QString::fromUtf8("9047 - SÃO JOÃO DO PIQUIRI"));
    // Only the municipality combo and Fechar are usable.
    EXPECT_EQ(estados(), "0000101000");
    EXPECT_EQ(QApplication::focusWidget(), form_->ComboMUN);
    EXPECT_FALSE(QFile::exists(QDir(dados()).filePath("TIPO_ORGAO.XML")));

    form_->ComboMUN->setCurrentIndex(1);
    form_->ComboMUNChange(1);
    EXPECT_EQ(codMunic(), "9047");
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    EXPECT_EQ(estados(), "1110110000");
    EXPECT_EQ(form_->ComboMUN->currentText(), QString::fromUtf8("9047 - SÃO JOÃO DO PIQUIRI"));
    EXPECT_EQ(form_->BtnFechar->text(), "Fecha&r");
    EXPECT_EQ(lista().recordCount(), 4);
    EXPECT_EQ(linhasArquivo(dados()).size(), 4);

    // Next opening: browse mode on the configured municipality, no message.
    form_.reset();
    dialogs.clear();
    abre();
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(form_->ComboMUN->currentIndex(), 1);
    EXPECT_EQ(TFrmMunicipio::IndiceMunicipio, 1);
    EXPECT_EQ(lista().recordCount(), 4);
}

TEST_F(MunicipioTest, AFailedMunicipalitySaveRollsBackAndLoadsNothing) {
    owner().execute("UPDATE CADCLI SET COD_MUNIC = NULL");
    owner().execute("ALTER TABLE CADCLI ADD CONSTRAINT CK_TESTE_MUNIC CHECK (COD_MUNIC < 9040)");
    abre();
    dialogs.clear();
    form_->ComboMUN->setCurrentIndex(1);
    form_->ComboMUNChange(1);
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_TRUE(dialogs.last().text.startsWith(motivos::Com(
        "Erro ao Gravar o Registro do Municipio!",
        "Os dados não atendem à regra CK_TESTE_MUNIC da tabela CADCLI. Corrija-os e grave de novo.")))
        << dialogs.last().text.toStdString();
    EXPECT_EQ(dialogs.last().caption, "Erro");
    EXPECT_EQ(codMunic(), "");
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    EXPECT_EQ(form_->ComboMUN->currentIndex(), 1);
    EXPECT_TRUE(form_->ComboMUN->isEnabled());
    EXPECT_FALSE(lista().active());
    EXPECT_FALSE(QFile::exists(QDir(dados()).filePath("TIPO_ORGAO.XML")));
}

TEST_F(MunicipioTest, ChangingTheMunicipalityOutsideReseedsOnTheNextOpening) {
    owner().execute("UPDATE CADCLI SET COD_MUNIC = 9047");
    abre();
    EXPECT_EQ(lista().recordCount(), 4);
    form_.reset();
    owner().execute("UPDATE CADCLI SET COD_MUNIC = 9063");
    abre();
    EXPECT_EQ(form_->ComboMUN->currentText(), "9063 - PORTO ALEGRE DO NORTE");
    EXPECT_EQ(lista().recordCount(), 1);
    EXPECT_EQ(linhasArquivo(dados()),
              QStringList({"9063|PORTO ALEGRE DO NORTE|1|PREFEITURA MUNICIPAL DE PORTO ALEGRE DO NORTE|1|"
                           "PODER EXECUTIVO"}));

    // A municipality the court table does not list selects no item; Incluir then has no
    // municipality and cannot be confirmed.
    form_.reset();
    owner().execute("UPDATE CADCLI SET COD_MUNIC = 1234");
    abre();
    EXPECT_EQ(form_->ComboMUN->currentIndex(), -1);
    EXPECT_TRUE(lista().isEmpty());
    form_->BtnIncluir->click();
    form_->DbCodOrgao->setText("3");
    form_->DbOrgao->setText("X");
    form_->ComboTipoOrgao->setCurrentIndex(0);
    dialogs.clear();
    form_->BtnConfirma->click();
    EXPECT_EQ(dialogs.last().text, QString::fromUtf8("Campo \"Código do Municipio\" Obrigatório!!!"));
    EXPECT_TRUE(linhasArquivo(dados()).isEmpty());
}

// An organ file that cannot be read, or lacks the columns the screen reads, is named in a message
// and kept as it is; the screen stays open.
TEST_F(MunicipioTest, ABadOrganFileIsReportedAndKept) {
    owner().execute("UPDATE CADCLI SET COD_MUNIC = 9047");
    ds::ClientDataset semCodigo;
    semCodigo.addField(ds::FieldDef::make("Municipio", ds::FieldType::String, 100));
    semCodigo.createDataSet();
    semCodigo.appendRecord({"X"});
    const struct {
        const char* nome;
        QByteArray bytes;
        const char* texto;
    } casos[] = {
        {"garbage", QByteArray("<?xml version=\"1.0\"?><DATAPACKET><METADATA><FIEL"), "vazia ou corrompida"},
        {"empty", QByteArray(), "vazia ou corrompida"},
        {"no organ code", semCodigo.saveToBytes(ds::PacketFormat::Xml), "sem o campo \"CodMunicipio\""},
    };
    QDir().mkpath(dados());
    const QString arquivo = QDir(dados()).filePath("TIPO_ORGAO.XML");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        {
            QFile f(arquivo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        dialogs.clear();
        abre();
        ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
        EXPECT_TRUE(dialogs.last().text.contains("TIPO_ORGAO.XML")) << dialogs.last().text.toStdString();
        EXPECT_TRUE(dialogs.last().text.contains(QString::fromUtf8(c.texto)))
            << dialogs.last().text.toStdString();
        EXPECT_TRUE(form_->isVisible());
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.bytes);
        form_.reset();
    }
}

TEST_F(MunicipioTest, IncluirChecksTheFieldsAndTheCodeThenRewritesTheFile) {
    owner().execute("UPDATE CADCLI SET COD_MUNIC = 9063");
    abre();
    form_->BtnIncluir->click();
    EXPECT_EQ(estados(), "0001100011");
    EXPECT_EQ(form_->BtnFechar->text(), "Cancela&r");
    EXPECT_EQ(form_->DbCodMunicipio->text(), "9063");
    EXPECT_EQ(form_->DbMunicipio->text(), "PORTO ALEGRE DO NORTE");
    EXPECT_EQ(form_->ComboTipoOrgao->currentIndex(), -1);
    EXPECT_EQ(QApplication::focusWidget(), form_->DbCodOrgao);

    struct Passo {
        const char* codigo;
        const char* orgao;
        int tipo;
        const char16_t* mensagem;
        QWidget* foco;
    };
    const Passo passos[] = {
        {"", "FUNDO", 9, u"Campo \"Código do Orgão\" Obrigatório!!!", form_->DbCodOrgao},
        {"7", " ", 9, u"Campo \"Descrição do Orgão\" Obrigatório!!!", form_->DbOrgao},
        {"7", "FUNDO", -1, u"Campo \"Tipo de Orgão\" Obrigatório!!!", form_->ComboTipoOrgao},
        // Organ 1 is already in the file.
        {"1", "FUNDO", 9, u"O Código do Orgão informado ja existe no Cadastro!!!", form_->DbCodOrgao},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(QString::fromUtf16(p.mensagem).toStdString());
        form_->DbCodOrgao->setText(p.codigo);
        form_->DbOrgao->setText(p.orgao);
        form_->ComboTipoOrgao->setCurrentIndex(p.tipo);
        dialogs.clear();
        form_->BtnConfirma->click();
        ASSERT_EQ(dialogs.count(), 1u);
        EXPECT_EQ(dialogs.last().text, QString::fromUtf16(p.mensagem));
        EXPECT_EQ(dialogs.last().type, ui::DlgType::Warning);
        EXPECT_EQ(QApplication::focusWidget(), p.foco);
        EXPECT_TRUE(form_->emEdicao());
        EXPECT_EQ(linhasArquivo(dados()).size(), 1);
    }

    // Typed letters become upper case; the type text is the item's own spelling.
    form_->DbCodOrgao->setText("7");
    form_->DbOrgao->clear();
    QTest::keyClicks(form_->DbOrgao, "fundo de saude");
    EXPECT_EQ(form_->DbOrgao->text(), "FUNDO DE SAUDE");
    form_->ComboTipoOrgao->setCurrentIndex(8);
    dialogs.clear();
    form_->BtnConfirma->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Registro Gravado com Sucesso!!!");
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Information);
    EXPECT_EQ(estados(), "1110110000");
    EXPECT_EQ(form_->BtnFechar->text(), "Fecha&r");
    EXPECT_EQ(form_->ComboMUN->currentText(), "9063 - PORTO ALEGRE DO NORTE");
    EXPECT_EQ(form_->ComboTipoOrgao->currentIndex(), -1);
    EXPECT_EQ(
        linhasArquivo(dados()).at(1),
        QString::fromUtf8(
            "9063|PORTO ALEGRE DO NORTE|7|FUNDO DE SAUDE|9|RPPS (REGIME PRÓPRIO DE PREVIDÊNCIA SOCIAL)"));
    EXPECT_EQ(lista().changeCount(), 0);
}

// TIPO_ORGAO.XML keeps the database's rules for what a clerk types: a character that Windows-1252
// lacks is refused in the database layer's words, a text longer than the field with the field, its
// limit and the length typed (never cut by the edit or at the save); the edit keeps the text, the
// screen stays in edit mode, the file stays as it was and no "Sucesso" is said. An accent pasted
// apart from its letter is stored as the letter it shows.
TEST_F(MunicipioTest, AnOrganNameTheFileCannotHoldIsRefusedNotCutAndTheFileKept) {
    owner().execute("UPDATE CADCLI SET COD_MUNIC = 9063");
    abre();
    const QString arquivo = QDir(dados()).filePath("TIPO_ORGAO.XML");
    const auto bytes = [&] {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const auto longo = [](int n) {
        return QStringLiteral("O campo \"Descrição do Orgão\" aceita no máximo 250 caracteres; \"") +
               QString(57, u'F') + QStringLiteral("...\" tem ") + QString::number(n) +
               QStringLiteral(". Encurte o texto e grave de novo.");
    };
    struct Caso {
        const char* nome;
        QString colado;
        QString caixa;    // the refusal; empty: saved
        QString gravado;  // the organ's description in the file
    };
    const Caso casos[] = {
        {"omega",
         QStringLiteral("FUNDO Ω ESPECIAL"),
         QStringLiteral("O texto \"FUNDO Ω ESPECIAL\" tem um caractere que o banco de dados não guarda: "
                        "\"Ω\". Troque-o e grave de novo."),
         {}},
        {"emoji",
         QStringLiteral("FUNDO 😀"),
         QStringLiteral("O texto \"FUNDO 😀\" tem um caractere que o banco de dados não guarda: \"😀\". "
                        "Troque-o e grave de novo."),
         {}},
        {"251", QString(251, u'F'), longo(251), {}},
        {"300", QString(300, u'F'), longo(300), {}},
        {"accent apart", QStringLiteral("fundo jose\u0301"), {}, QStringLiteral("FUNDO JOSÉ")},
        {"250", QString(250, u'F'), {}, QString(250, u'F')},
        {"plain", QStringLiteral("FUNDO ESPECIAL"), {}, QStringLiteral("FUNDO ESPECIAL")},
    };
    int codigo = 10;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QByteArray antes = bytes();
        form_->BtnIncluir->click();
        form_->DbCodOrgao->setText(QString::number(codigo));
        form_->DbOrgao->setFocus();
        QApplication::clipboard()->setText(c.colado);
        QTest::keySequence(form_->DbOrgao, QKeySequence::Paste);
        form_->ComboTipoOrgao->setCurrentIndex(3);
        dialogs.clear();
        form_->BtnConfirma->click();
        ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
        if (!c.caixa.isEmpty()) {
            EXPECT_EQ(dialogs.last().text, c.caixa);
            EXPECT_EQ(dialogs.last().caption, QString::fromUtf8("Atenção"));
            EXPECT_EQ(dialogs.last().type, ui::DlgType::Warning);
            EXPECT_TRUE(form_->emEdicao());
            EXPECT_EQ(form_->DbOrgao->text(), c.colado);
            EXPECT_EQ(QApplication::focusWidget(), form_->DbOrgao);
            EXPECT_EQ(bytes(), antes);
            form_->BtnFechar->click();  // Cancelar
            EXPECT_EQ(lista().recordCount(), 1 + codigo - 10);
            continue;
        }
        EXPECT_EQ(dialogs.last().text, "Registro Gravado com Sucesso!!!");
        EXPECT_FALSE(form_->emEdicao());
        EXPECT_EQ(linhasArquivo(dados()).last(), "9063|PORTO ALEGRE DO NORTE|" + QString::number(codigo) +
                                                     "|" + c.gravado + "|4|ADM. DIRETA - FUNDO ESPECIAL");
        ++codigo;
    }
    EXPECT_EQ(linhasArquivo(dados()).size(), 4);
}

// A file that an earlier version left with such a text: no save writes it again, the box names the
// text, and the screen shows the list as the file keeps it; once the clerk mends that row the list
// is saved.
TEST_F(MunicipioTest, ASavedTextTheFileCannotHoldStopsTheSaveUntilMended) {
    owner().execute("UPDATE CADCLI SET COD_MUNIC = 9063");
    ClientDataset antigo(QStringLiteral("CdsTipoOrgao"));
    om::DefineCampos(antigo);
    antigo.setStrictTexts(false);
    antigo.createDataSet();
    antigo.appendRecord({9063, QStringLiteral("PORTO ALEGRE DO NORTE"), 1, QStringLiteral("PREFEITURA"), 1,
                         QStringLiteral("PODER EXECUTIVO")});
    antigo.appendRecord({9063, QStringLiteral("PORTO ALEGRE DO NORTE"), 2, QStringLiteral("FUNDO Ω ESPECIAL"),
                         4, QStringLiteral("ADM. DIRETA - FUNDO ESPECIAL")});
    QDir().mkpath(dados());
    const QString arquivo = QDir(dados()).filePath("TIPO_ORGAO.XML");
    antigo.saveToFile(arquivo, ds::PacketFormat::Xml);
    const auto bytes = [&] {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray antes = bytes();
    abre();
    ASSERT_EQ(lista().recordCount(), 2);
    const QString recusa = QStringLiteral(
        "O texto \"FUNDO Ω ESPECIAL\" tem um caractere que o banco de dados não guarda: \"Ω\". Troque-o e "
        "grave de novo.");

    form_->BtnIncluir->click();
    form_->DbCodOrgao->setText("7");
    form_->DbOrgao->insert("FUNDO DE SAUDE");
    form_->ComboTipoOrgao->setCurrentIndex(9);
    dialogs.clear();
    form_->BtnConfirma->click();
    ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
    EXPECT_EQ(dialogs.last().text, recusa);
    EXPECT_EQ(bytes(), antes);
    EXPECT_EQ(lista().recordCount(), 2);
    EXPECT_FALSE(form_->emEdicao());

    // Excluir another row is refused alike, and the row comes back.
    vaiPara(1);
    dialogs.clear();
    dialogs.answer(ui::mrYes);
    form_->BtnExcluir->click();
    ASSERT_EQ(dialogs.count(), 2u) << textosMostrados().join('|').toStdString();
    EXPECT_EQ(dialogs.last().text, recusa);
    EXPECT_EQ(bytes(), antes);
    EXPECT_EQ(lista().recordCount(), 2);

    // The clerk mends the row the box names.
    vaiPara(2);
    form_->BtnAlterar->click();
    form_->DbOrgao->selectAll();
    form_->DbOrgao->insert("FUNDO ESPECIAL");
    dialogs.clear();
    form_->BtnConfirma->click();
    ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
    EXPECT_EQ(dialogs.last().text, "Registro Gravado com Sucesso!!!");
    EXPECT_EQ(linhasArquivo(dados()),
              QStringList({"9063|PORTO ALEGRE DO NORTE|1|PREFEITURA|1|PODER EXECUTIVO",
                           "9063|PORTO ALEGRE DO NORTE|2|FUNDO ESPECIAL|4|ADM. DIRETA - FUNDO ESPECIAL"}));
}

TEST_F(MunicipioTest, AlterarShowsTheRowsTypeAndSavesWithoutTheCodeCheck) {
    owner().execute("UPDATE CADCLI SET COD_MUNIC = 9047");
    abre();
    // A click on a row shows its type; a type outside the table shows none.
    vaiPara(9);
    form_->DBGrid1CellClick();
    EXPECT_EQ(form_->ComboTipoOrgao->currentIndex(), 8);

    form_->BtnAlterar->click();
    EXPECT_EQ(estados(), "0001100011");
    EXPECT_EQ(form_->BtnFechar->text(), "Cancela&r");
    EXPECT_EQ(form_->ComboTipoOrgao->currentText(),
              QString::fromUtf8("09 - RPPS (REGIME PRÓPRIO DE PREVIDÊNCIA SOCIAL)"));
    // An edited row may take a code already in the file.
    form_->DbCodOrgao->setText("1");
    form_->ComboTipoOrgao->setCurrentIndex(14);
    form_->BtnConfirma->click();
    EXPECT_EQ(dialogs.last().text, "Registro Gravado com Sucesso!!!");
    EXPECT_TRUE(linhasArquivo(dados()).contains(
        QString::fromUtf8("9047|SÃO JOÃO DO PIQUIRI|1|INSTITUTO DE PREVIDÊNCIA|99|"
                          "SECRETARIA MUNICIPAL")));

    // Row of type 99 shows the fifteenth item; an unknown type must be chosen again.
    form_->DBGrid1CellClick();
    EXPECT_EQ(form_->ComboTipoOrgao->currentText(), "99 - SECRETARIA MUNICIPAL");
    lista().edit();
    lista().fieldByName("CodTipoOrgao").setValue(42);
    lista().post();
    form_->BtnAlterar->click();
    EXPECT_EQ(form_->ComboTipoOrgao->currentIndex(), -1);
    dialogs.clear();
    form_->BtnConfirma->click();
    EXPECT_EQ(dialogs.last().text, QString::fromUtf8("Campo \"Tipo de Orgão\" Obrigatório!!!"));

    // Fechar in edit mode cancels and keeps the screen; the second press closes it.
    form_->BtnFechar->click();
    EXPECT_TRUE(form_->isVisible());
    EXPECT_FALSE(form_->emEdicao());
    EXPECT_EQ(form_->BtnFechar->text(), "Fecha&r");
    EXPECT_EQ(form_->ComboMUN->currentText(), QString::fromUtf8("9047 - SÃO JOÃO DO PIQUIRI"));
    EXPECT_EQ(lista().state(), ds::DatasetState::Browse);
    form_->BtnFechar->click();
    EXPECT_FALSE(form_->isVisible());
}

TEST_F(MunicipioTest, ExcluirAsksAndRewritesTheFile) {
    owner().execute("UPDATE CADCLI SET COD_MUNIC = 9047");
    abre();
    vaiPara(5);
    dialogs.answer(ui::mrNo);
    form_->BtnExcluir->click();
    EXPECT_EQ(dialogs.last().text, "Deseja realmente Excluir o Registro?");
    EXPECT_EQ(linhasArquivo(dados()).size(), 4);

    dialogs.answer(ui::mrYes);
    form_->BtnExcluir->click();
    EXPECT_EQ(dialogs.last().text, QString::fromUtf8("Registro Excluído com Sucesso!!!"));
    const QStringList linhas = linhasArquivo(dados());
    EXPECT_EQ(linhas.size(), 3);
    for (const QString& l : linhas)
        EXPECT_FALSE(l.startsWith(QString::fromUtf8("9047|SÃO JOÃO DO PIQUIRI|5|")));

    // Empty lists.
    while (!lista().isEmpty()) lista().deleteRecord();
    dialogs.clear();
    form_->BtnExcluir->click();
    form_->BtnAlterar->click();
    ASSERT_EQ(dialogs.count(), 2u);
    EXPECT_EQ(dialogs.shown()[0].text, QString::fromUtf8("Não há Registros para Excluir!"));
    EXPECT_EQ(dialogs.shown()[0].caption, QString::fromUtf8("Atenção"));
    EXPECT_EQ(dialogs.shown()[1].text, QString::fromUtf8("Não existem registros para alterar!!!"));
    EXPECT_EQ(dialogs.shown()[1].caption, QString::fromUtf8("Informação"));
    EXPECT_EQ(dialogs.shown()[1].type, ui::DlgType::Information);
}

// TIPO_ORGAO.XML with something a colleague put in its place: the screen opens and tells once
// which file and why, and what stands there (and what a link points to) stays as it was; nothing
// waits on a pipe. Saving a list there never goes through a link or into a pipe or a folder; a
// regular file, however large, is the program's own and is replaced.
TEST_F(MunicipioTest, WhatIsNotAnOrganFileIsToldAndLeftAsItWas) {
    owner().execute("UPDATE CADCLI SET COD_MUNIC = 9047");
    ClientDataset nova(QStringLiteral("CdsTipoOrgao"));
    om::DefineCampos(nova);
    nova.createDataSet();
    nova.appendRecord(
        {9047, QStringLiteral("SÃO JOÃO DO PIQUIRI"), 3, QStringLiteral("FUNDO"), 4, QString()});
    QDir().mkpath(dados());
    const QString arquivo = QDir(dados()).filePath("TIPO_ORGAO.XML");
    for (const intrusos::Caso& c : intrusos::kCasos) {
        SCOPED_TRACE(c.nome);
        const intrusos::Plantio plantio(c, arquivo);
        ASSERT_TRUE(plantio.ok());
        dialogs.clear();
        EXPECT_TRUE(intrusos::terminaNoPrazo([&] { abre(); }, arquivo));
        ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
        EXPECT_EQ(dialogs.last().caption, QString::fromUtf8("Atenção"));
        EXPECT_TRUE(
            intrusos::diz(dialogs.last().text,
                          {"\"TIPO_ORGAO.XML\"", QDir::toNativeSeparators(dados()), plantio.motivo()}));
        EXPECT_TRUE(form_->isVisible());
        form_.reset();
        EXPECT_TRUE(plantio.intacto());

        const auto grava = [&] { om::GravaTipoOrgao(nova, dados()); };
        if (c.tipo == intrusos::Tipo::Esparso) {
            grava();
            EXPECT_EQ(linhasArquivo(dados()).size(), 1);
        } else {
            EXPECT_TRUE(intrusos::terminaNoPrazo(
                [&] { EXPECT_TRUE(intrusos::recusa(grava, arquivo, plantio.motivo())); }, arquivo));
            EXPECT_TRUE(plantio.intacto());
        }
        EXPECT_EQ(plantio.vizinhos(), QStringList());
    }
}

}  // namespace

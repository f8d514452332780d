/*
 * Writes small VENK.INI files into a temporary program folder and checks the folders, database
 * paths and errors that the settings functions derive from them. SetUp points the global
 * LocalProgramaAtual at that folder and TearDown puts the old value back, so a test cannot leave
 * its program behind for the next. Some tests rewrite the file halfway and expect the next call to
 * follow it, so settings cached between calls would break them. Path lookups can also create
 * folders on disk, hence the existence checks after them.
 */
#include "data/suite_settings.h"
#include "common/conversion_error.h"
#include "test_database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A program folder holding a VENK.INI with the given [VENK] keys.
class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = LocalProgramaAtual();
        LocalProgramaAtual() = {dir_.path() + "/prog/", "KAVRO_ORDAX"};
        QDir().mkpath(dir_.path() + "/prog");
        // Cleared before each test, so neither the machine's environment nor an earlier test moves
        // the configuration folder.
        qunsetenv("APPDATA");
        qunsetenv("USERDOMAIN");
    }
    void TearDown() override { LocalProgramaAtual() = saved_; }

    // Opening for writing truncates the file, so a second call replaces all earlier keys instead
    // of adding to them. The section header is added here; the body is just key lines.
    void writeIni(const QString& body, const QString& name = "VENK.INI") {
        QFile f(dir_.path() + "/prog/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("[VENK]\r\n" + body).toUtf8());
    }
    QString root() const { return dir_.path(); }

    QTemporaryDir dir_;
    LocalPrograma saved_;
};

}  // namespace

// Codes work in either case. An A goes back one year and a digit sets the distance: from 2014, BA
// is 2013 and both da3 and B3A are 2011. In local mode the unknown code XYZ falls back to the
// QUORIN folder.
TEST_F(SettingsTest, LocalModeResolvesEveryCode) {
    const QString base = root() + "/VENK_8/";
    writeIni("Ano=2014\r\nCaminho_Base_Dados=" + base + "\r\n");
    const struct {
        const char* code;
        QString expected;
    } cases[] = {
        {"D", base + "ARQ2014/"},
        {"B", base + "ARQ2014/"},
        {"BA", base + "ARQ2013/"},
        {"da3", base + "ARQ2011/"},
        {"BA2", base + "ARQ2012/"},
        {"B3A", base + "ARQ2011/"},
        {"BK", base + "ARQ2014/"},
        {"td", base + "QUORIN/"},
        {"DS", base + "QUORIN/"},
        {"BS", base + "QUORIN/"},
        {"XYZ", base + "QUORIN/"},
        {"AP", base},
        {"DE", base + "ARQ2014/EXPORTA/"},
        {"BKAD", base + "ARQ2014/BCK/"},
        {"RTM", base + "RTM/"},
        {"EXE", base},
    };
    for (const auto& c : cases) EXPECT_EQ(Retorna_Caminho(c.code), c.expected) << c.code;
    EXPECT_TRUE(ExisteDiretorio(base + "ARQ2014/EXPORTA"));
    EXPECT_TRUE(ExisteDiretorio(base + "RTM"));
    // Nothing asked for IMPORTA, so it must not appear: a lookup does not build the whole folder
    // tree.
    EXPECT_FALSE(ExisteDiretorio(base + "ARQ2014/IMPORTA"));
}

TEST_F(SettingsTest, ServerModeUsesTheServersSeparator) {
    const QString share = root() + "/share/VENK_8/";
    writeIni(
        "Ano=2014\r\nServidor=srv\r\nSO_Servidor=LINUX\r\nCaminho_Base_Dados=/dados/VENK_8/\r\n"
        "Diretorio_Servidor=" +
        share + "\r\n");
    // B codes give host, colon and the server's own path, as a connection needs; D codes give the
    // share, as file access needs.
    EXPECT_EQ(Retorna_Caminho("B"), "srv:/dados/VENK_8/ARQ2014/");
    EXPECT_EQ(Retorna_Caminho("BA"), "srv:/dados/VENK_8/ARQ2013/");
    EXPECT_EQ(Retorna_Caminho("D"), share + "ARQ2014/");
    // DS looks one year ahead here, 2014 + 1, though in local mode it gives the QUORIN folder.
    EXPECT_EQ(Retorna_Caminho("DS"), share + "ARQ2015/");
    EXPECT_EQ(Retorna_Caminho("BKT"), "/dados/VENK_8/ARQ2014/TEMP/");
    EXPECT_EQ(Retorna_Caminho("TB"), "srv:/dados/VENK_8/QUORIN/");
    EXPECT_EQ(Retorna_Caminho("TD"), share + "QUORIN/");  // DSQ empty: the share cut after VENK_8
    EXPECT_TRUE(ExisteDiretorio(share + "QUORIN"));
    EXPECT_EQ(Retorna_Caminho("XYZ"), "");
    EXPECT_EQ(Retorna_Caminho("BF"), ":FOTOS/VENKFOTOS.FDB");

    // A Windows server keeps its backslashes on the server side only.
    writeIni("Ano=2014\r\nServidor=srv\r\nCaminho_Base_Dados=C:\\VENK_8\\\r\nDiretorio_Servidor=" + share +
             "\r\nCaminho_Base_Fotos=D:\\FOTOS\\BASE.FDB\r\nServidorFOTOS=fotos\r\n");
    // This INI has no SO_Servidor key, and the parts appended to the server path then use
    // backslashes.
    EXPECT_EQ(Retorna_Caminho("B"), "srv:C:\\VENK_8\\ARQ2014\\");
    EXPECT_EQ(Retorna_Caminho("B2A"), "srv:C:\\VENK_8\\ARQ2012\\");
    EXPECT_EQ(Retorna_Caminho("BF"), "fotos:D:\\FOTOS\\BASE.FDB");
    EXPECT_EQ(Retorna_Caminho("TB"), "srv:C:\\VENK_8\\QUORIN\\");
}

TEST_F(SettingsTest, BadSettingsFailClearly) {
    // No file at all: every key is its default, and the empty year does not convert.
    EXPECT_THROW(Retorna_Caminho("B"), ConversionError);
    writeIni("Ano=dois mil\r\n");
    EXPECT_THROW(Retorna_Caminho("D"), ConversionError);

    // A folder below a file cannot be created.
    QFile blocker(root() + "/arquivo");
    // A plain file where a folder is needed makes the creation fail whatever rights the test runs
    // with.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    writeIni("Ano=2014\r\nCaminho_Base_Dados=" + root() + "/arquivo/\r\n");
    try {
        Retorna_Caminho("DE");
        FAIL();
    } catch (const ErroDiretorio& e) {
        EXPECT_EQ(e.message(), "Não é possível criar o diretório: " + root() + "/arquivo/ARQ2014/EXPORTA/");
    }
}

TEST_F(SettingsTest, TerminalServicesUsesAPerUserCopy) {
    const QString appData = root() + "/appdata";
    qputenv("APPDATA", appData.toUtf8());
    writeIni("TERMINAL_SERVICES=S\r\nAno=2020\r\n");
    const QString perUser = appData + "/Quentaro/VENK_8/";
    EXPECT_EQ(DiretorioConfiguracao("VENK.INI", false), perUser);
    ASSERT_TRUE(QFile::exists(perUser + "VENK.INI"));
    // The copy is used from now on, even when the program's file changes.
    writeIni("TERMINAL_SERVICES=S\r\nAno=2030\r\n");
    // A second copy would overwrite the user's own settings, so an existing per-user file is left
    // as it is.
    EXPECT_EQ(DiretorioConfiguracao("VENK.INI", false), perUser);
    EXPECT_TRUE(ArquivoConfiguracao().startsWith(perUser));

    // With this domain set, one more level appears, named after the folder that holds the program
    // folder.
    qputenv("USERDOMAIN", "quentaro");
    EXPECT_EQ(DiretorioConfiguracao("VENK.INI", false),
              appData + "/Quentaro/" + QFileInfo(root()).fileName() + "/VENK_8/");
    qunsetenv("USERDOMAIN");

    writeIni("TERMINAL_SERVICES=N\r\n");
    // The per-user copy still says S, so the switch must be read from the program's own file.
    EXPECT_EQ(DiretorioConfiguracao("VENK.INI", false), root() + "/prog/");
}

TEST_F(SettingsTest, ExceptionHandlerIsInstalledExceptForTheServerTool) {
    int installs = 0;
    InstaladorTratamentoExcecao = [&] { ++installs; };
    DiretorioConfiguracao("VENK.INI", false);
    EXPECT_EQ(installs, 1);
    // The blanks around the name must not stop it from being recognised.
    LocalProgramaAtual().nomeSemExtensao = " NUVAR_Servidor ";
    DiretorioConfiguracao("VENK.INI", false);
    EXPECT_EQ(installs, 1);
    // The hook is global and its lambda refers to the local counter, so it must be gone before the
    // test returns.
    InstaladorTratamentoExcecao = nullptr;
}

TEST_F(SettingsTest, TestaBaseOpensTheDatabaseOfTheCode) {
    const QString base = root() + "/VENK_8/";
    writeIni("Ano=2014\r\nCaminho_Base_Dados=" + base + "\r\n");
    QDir().mkpath(base + "ARQ2013");
    auto db = testsupport::TempDatabase::empty();
    // The connection is closed before the file is copied, so the copy is not taken from a database
    // in use.
    db->connection().disconnect();
    ASSERT_TRUE(QFile::copy(db->path(), base + "ARQ2013/VENK2013.FDB"));
    EXPECT_TRUE(TestaBase("VENK2013.FDB", "DA"));
    // D means 2014, whose folder has no such database; the answer is false, not an exception.
    EXPECT_FALSE(TestaBase("VENK2013.FDB", "D"));
    EXPECT_FALSE(TestaBase("VENK2012.FDB", "DA"));
}

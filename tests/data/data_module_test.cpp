/*
 * Exercises the data module against a real database, a settings file on disk and scripted dialogs.
 * Most tests share a fixture in which the module connects from that file while a second
 * connection, owner(), prepares rows and checks results. Dialogs and requests to end the program
 * are recorded instead of acted on, so a test must clear them between rounds before it compares
 * counts. The print tests use their own fixture: an in-memory dataset feeds a report, and an
 * observer counts the notices a grid would get while RBPrint runs. The last test builds a separate
 * database to compare a login's access before and after the grants.
 */
#include "common/conversion_error.h"
#include "data/sql_routines.h"
#include "dm_fixture.h"
#include "intrusos.h"
#include "platform/report/dataset_pipeline.h"
#include "platform/report/report.h"
#include "platform/widgets/scripted_dialogs.h"

#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

using ui::mrNo;
using ui::mrYes;

// Connects three times through the same module, with a different DLL value in the settings each
// time. The connection is closed before the file is rewritten, so the next connect() starts from a
// closed state and has to pick up the new value.
TEST_F(DmFixture, ConnectStepReadsTheSettingsFile) {
    dm_->Conexao.connect();
    EXPECT_EQ(dm_->ExercicioAtual, "2025");
    EXPECT_EQ(dm_->Conexao.params().database, banco());
    EXPECT_EQ(dm_->Conexao.params().user, "QTXVENK8");
    EXPECT_EQ(dm_->BibliotecaCliente, "gds32.DLL");
    EXPECT_EQ(dm_->Conexao.scalar("SELECT MEXER FROM CADCLI").toString(), "2025");
    dm_->Conexao.disconnect();

    writeIni("Ano=2025\r\nCaminho_Base_Dados=" + base() + "\r\nDLL=fbclient.dll\r\n");
    dm_->Conexao.connect();
    EXPECT_EQ(dm_->BibliotecaCliente, "fbclient.dll");
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(terminou_, 0);
    dm_->Conexao.disconnect();

    // A client library that is not there: the message with what was looked for, and the program
    // is asked to end.
    writeIni("Ano=2025\r\nCaminho_Base_Dados=" + base() + "\r\nDLL=/nao/existe/libgds.so\r\n");
    dm_->Conexao.connect();
    // ASSERT rather than EXPECT, because last() below needs a recorded dialog to read from.
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().caption, "Erro na Base de Dados");
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Error);
    // The whole text is compared, with its \r line breaks. It goes through std::string so that a
    // mismatch is printed as readable text.
    EXPECT_EQ(dialogs.last().text.toStdString(),
              "Um arquivo DLL necessário para o correto funcionamento do sistema não foi encontrado "
              "(dbxfb.dll) !!! \rProcurado: \"/nao/existe/libgds.so\" (chave DLL de VENK.INI), que não "
              "é um nome da biblioteca cliente do Firebird: fbclient.dll, gds32.dll, libfbclient.so, "
              "libfbclient.so.2.\r\rSOLUÇÃO:\rFaça atualização do sistema utilizando o atualizador "
              "automático e marque a opção \"Biblioteca para Conexão Nova\" .\r\rO Sistema será finalizado.");
    // The request to end is counted and the test process goes on, so a second request from the
    // same connect() would show up as 2.
    EXPECT_EQ(terminou_, 1);
}

// The DLL key names the linked client by one of its own names, alone or after a folder (Windows or
// POSIX, as a settings file copied from a workstation has it); anything else is refused. Nothing
// is ever loaded from it: accepted paths point at copies of a library that marks its loading.
TEST_F(DmFixture, TheDllKeyNeverLoadsALibrary) {
    const QString marcador = QDir(prog()).filePath("carregada.txt");
    // The library's constructor hands this value straight to fopen(), so the path is encoded the
    // way the file system expects rather than as plain UTF-8.
    qputenv("ORDAX_MARCA_BIBLIOTECA", QFile::encodeName(marcador));
    // The variable belongs to the whole test process. The guard also clears it when an ASSERT
    // returns early, so later tests do not inherit it.
    const auto limpa = qScopeGuard([] { qunsetenv("ORDAX_MARCA_BIBLIOTECA"); });
    const QString biblioteca = QStringLiteral(ORDAX_BIBLIOTECA_MARCADORA);
    // With real copies under these names, an attempt to load one of the prog() paths would succeed
    // and leave the mark. Without them a load could fail unnoticed and the test would still pass.
    // The .so.3 copy shows that a file which exists is still refused for its name.
    for (const char* copia : {"libfbclient.so.2", "libfbclient.so.3", "fbclient.dll"})
        ASSERT_TRUE(QFile::copy(biblioteca, prog() + copia)) << copia;
    // What decides is the part after the last slash or backslash, compared without regard to case
    // or outer spaces. "C:\Firebird\fbclient.dll\outra.dll" comes down to "outra.dll" and is
    // refused. A trailing separator leaves an empty last part and is refused too, while a wholly
    // empty key is accepted and falls back to the default name.
    const struct {
        QString dll;
        bool aceita;
    } casos[] = {
        // Bare names.
        {"", true},
        {"fbclient.dll", true},
        {" GDS32.DLL ", true},
        {"libfbclient.so", true},
        {"libfbclient.so.2", true},
        // Windows paths.
        {"C:\\Arquivos de Programas\\Firebird\\fbclient.dll", true},
        {"C:\\WINDOWS\\system32\\gds32.dll", true},
        {"\\\\SERVIDOR\\Firebird\\FBCLIENT.DLL", true},
        {"C:/Firebird/fbclient.dll", true},
        {"C:\\Firebird\\fbclient32.dll", false},
        {"C:\\Firebird\\fbclient.dll\\", false},
        {"C:\\Firebird\\fbclient.dll\\outra.dll", false},
        // POSIX paths.
        {"./libfbclient.so.2", true},
        {prog() + "libfbclient.so.2", true},
        {prog() + "fbclient.dll", true},
        {"/usr/lib/x86_64-linux-gnu/libfbclient.so.2", true},
        {prog() + "libfbclient.so.3", false},
        {"/opt/firebird/lib/", false},
        // Other names.
        {"libfbclient.so.3", false},
        {"fbclient.dll.bak", false},
        {biblioteca, false},
        {QFileInfo(biblioteca).fileName(), false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.dll.toStdString());
        // Each row is checked for exactly zero or one dialog and request to end, so what the
        // previous row recorded has to go first.
        dialogs.clear();
        terminou_ = 0;
        writeIni("Ano=2025\r\nCaminho_Base_Dados=" + base() + "\r\nDLL=" + c.dll + "\r\n");
        dm_->Conexao.connect();
        dm_->Conexao.disconnect();
        // The marker is not deleted between rows: once a row has loaded the library, the rows
        // after it fail as well, and the first trace reported names the cause.
        EXPECT_FALSE(QFile::exists(marcador));
        if (c.aceita) {
            EXPECT_EQ(dialogs.count(), 0u);
            EXPECT_EQ(terminou_, 0);
            // An empty key reads back as "gds32.DLL". Other values keep their letter case, and
            // both sides are trimmed so that " GDS32.DLL " matches however its spaces were kept.
            EXPECT_EQ(dm_->BibliotecaCliente.trimmed(), c.dll.isEmpty() ? "gds32.DLL" : c.dll.trimmed());
            continue;
        }
        ASSERT_EQ(dialogs.count(), 1u);
        EXPECT_EQ(dialogs.last().caption, "Erro na Base de Dados");
        // Only the start and the end are compared here; the list of accepted names in between is
        // covered by the full comparison in the previous test. The value is quoted in the message
        // without its outer spaces.
        EXPECT_TRUE(dialogs.last().text.startsWith(
            "Um arquivo DLL necessário para o correto funcionamento do sistema não foi encontrado (dbxfb.dll) "
            "!!! \rProcurado: \"" +
            c.dll.trimmed() + "\" (chave DLL de VENK.INI), que não é um nome da biblioteca cliente do Firebird"))
            << dialogs.last().text.toStdString();
        EXPECT_TRUE(dialogs.last().text.endsWith("O Sistema será finalizado.")) << dialogs.last().text.toStdString();
        EXPECT_EQ(terminou_, 1);
    }
    EXPECT_FALSE(db::clientLibraryFile().isEmpty());

    // The library does leave its mark when something loads it.
    QLibrary carregada(biblioteca);
    // This is the control for the checks above: with a library that left no mark, they would pass
    // whatever the program did. It has to come last, since loading creates the very file whose
    // absence each row checks.
    ASSERT_TRUE(carregada.load()) << carregada.errorString().toStdString();
    EXPECT_TRUE(QFile::exists(marcador));
}

// Here connect() throws, unlike the refused DLL name, which is reported in a dialog from inside
// connect(). The test passes the exception to AppException, which turns it into the one dialog
// that is then examined.
TEST_F(DmFixture, BadSettingsFileFailsWithAClearMessage) {
    // A folder apart from prog(), so that the planted link points outside the program's own
    // folder.
    QTemporaryDir usuario;
    // Each row has a label for the trace, a step that puts the settings file in a bad state, and a
    // piece of the message expected from it.
    const struct {
        const char* caso;
        std::function<void()> prepara;
        const char* trecho;
    } casos[] = {
        {"missing", [&] { QFile::remove(prog() + "VENK.INI"); }, "Arquivo de configuração não encontrado: "},
        {"unreadable",
         [&] {
             // A folder standing under the file's name cannot be read as a file, even by a user
             // whom permission bits would not stop.
             QFile::remove(prog() + "VENK.INI");
             QDir().mkpath(prog() + "venk.ini");
         },
         "Não foi possível ler o arquivo de configuração: "},
        {"empty", [&] { writeIni(""); }, "O ano '' (chave Ano da seção VENK de "},
        {"non-numeric", [&] { writeIni("Ano=dois mil\r\n"); }, "O ano 'dois mil' (chave Ano"},
        // Never waited on, never read through a link.
        {"a pipe",
         [&] {
             // Opening a pipe for reading normally blocks until a writer appears, so code that
             // simply opened this entry would hang the test instead of failing it.
             QFile::remove(prog() + "VENK.INI");
             intrusos::planta(intrusos::Tipo::Pipe, prog() + "venk.ini", QString());
         },
         "Não foi possível ler o arquivo de configuração: "},
        {"a link",
         [&] {
             QFile::remove(prog() + "VENK.INI");
             intrusos::planta(intrusos::Tipo::LinkParaFora, prog() + "venk.ini",
                              usuario.filePath("outro.ini"));
         },
         "(no lugar do arquivo há um link simbólico"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Rows plant their entry as lower-case venk.ini, so whatever the previous row left under
        // that name is removed first. A folder needs removeRecursively(); a file, pipe or link
        // needs remove().
        QDir(prog() + "venk.ini").removeRecursively();
        QFile::remove(prog() + "venk.ini");
        c.prepara();
        dialogs.clear();
        // Set once the entry is in place and before connect(), so that it covers the whole
        // attempt.
        const intrusos::Vigia vigia(prog() + "venk.ini");
        try {
            dm_->Conexao.connect();
            // ADD_FAILURE does not return, so the checks below still run and show what state the
            // unexpected connection left.
            ADD_FAILURE() << "connected";
        } catch (const std::exception& e) {
            AppException(e);
        }
        EXPECT_FALSE(vigia.disparou());
        EXPECT_FALSE(dm_->Conexao.connected());
        ASSERT_EQ(dialogs.count(), 1u);
        EXPECT_TRUE(dialogs.last().text.contains(QString::fromUtf8(c.trecho)))
            << dialogs.last().text.toStdString();
        EXPECT_TRUE(dialogs.last().text.contains(prog())) << dialogs.last().text.toStdString();
    }
}

// ExecutaSQL opens the connection itself when it is closed and gives its outcome as a bool.
// Callers have to look at the result, because a failed statement raises nothing and only shows a
// dialog.
TEST_F(DmFixture, ExecutaSqlConnectsFirstAndReportsFailuresWithoutRaising) {
    ASSERT_FALSE(dm_->Conexao.connected());
    EXPECT_TRUE(ExecutaSQL("INSERT INTO TABEMPREL (GRUPO, EMPRESA) VALUES (1, 2)"));
    EXPECT_TRUE(dm_->Conexao.connected());
    // Counted through owner() rather than the module's own connection: another connection sees
    // just committed rows, so 1 means the insert was committed.
    EXPECT_EQ(owner().scalar("SELECT COUNT(*) FROM TABEMPREL").toInt(), 1);
    EXPECT_TRUE(dialogs.shown().empty());

    // Two kinds of failure: the first statement repeats the row already stored above, the second
    // names a table that does not exist. Both give the same message, with no detail from the
    // database.
    for (const char* ruim :
         {"INSERT INTO TABEMPREL (GRUPO, EMPRESA) VALUES (1, 2)", "UPDATE TABELA_QUE_NAO_EXISTE SET X = 1"}) {
        dialogs.clear();
        EXPECT_FALSE(ExecutaSQL(ruim));
        ASSERT_EQ(dialogs.count(), 1u);
        EXPECT_EQ(dialogs.last().caption, "Atenção");
        EXPECT_EQ(dialogs.last().type, ui::DlgType::Error);
        EXPECT_EQ(dialogs.last().text, "Erro no processo de gravação do registro.\rTente Novamente!");
    }
    // A failed statement must not leave its transaction open, or later work on this shared
    // connection would run inside it.
    EXPECT_FALSE(dm_->Conexao.inTransaction());
}

// Signatures written from the entities' rosters: every entity and the consolidated reports have
// their record, so no report asks for them; a block without a person of its kind is not signed.
TEST_F(DmFixture, SignaturesFromTheRosterServeEveryEntityAndTheConsolidatedReports) {
    owner().execute("INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (1, 'PREFEITURA')");
    owner().execute("INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (2, 'CÂMARA')");
    struct Pessoa {
        int codigo, empresa;
        const char *nome, *cargo, *cpf, *tipo, *ativo;
    };
    // Person 1 is inactive and has the lowest code, so taking the first GESTOR without looking at
    // ATIVO would sign with the wrong name. Entity 2 has a GESTOR alone, which leaves its centre
    // and right blocks empty.
    const Pessoa pessoas[] = {{1, 1, "ANTIGO PREFEITO", "PREFEITO", "111.111.111-11", "GESTOR", "N"},
                              {2, 1, "ANA PREFEITA", "PREFEITA", "222.222.222-22", "GESTOR", "S"},
                              {3, 1, "CARLOS CONTADOR", "CONTADOR", "333.333.333-33", "CONTADOR", "S"},
                              {4, 1, "TÂNIA TESOUREIRA", "TESOUREIRA", "444.444.444-44", "TESOUREIRO", "S"},
                              {5, 2, "PAULO PRESIDENTE", "PRESIDENTE", "555.555.555-55", "GESTOR", "S"}};
    for (const Pessoa& p : pessoas)
        owner().execute(
            "INSERT INTO RESPONSAVEIS (CODIGO, EMPRESA, NOME, CARGO, CPF, TIPO_RESP, ATIVO) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)",
            {p.codigo, p.empresa, QString::fromUtf8(p.nome), QString::fromUtf8(p.cargo),
             QString::fromUtf8(p.cpf), QString::fromUtf8(p.tipo), QString::fromUtf8(p.ativo)});
    const QString arquivo = base() + "ARQ2025/ASSINATURA_RELATORIO.XML";
    // Has to run before VerificaAssinatura, which looks for the records in this file and would
    // otherwise ask for the signatures.
    GravaAssinaturasResponsaveis(owner(), arquivo);

    struct Esperado {
        const char* codigo;
        const char *esquerda, *centro, *direita;
    };
    // Leading zeros are dropped from the code, so "0001" finds entity 1. Code "0" is the
    // consolidated record, and here it carries the same three people as entity 1.
    const Esperado casos[] = {{"0001", "ANA PREFEITA", "CARLOS CONTADOR", "TÂNIA TESOUREIRA"},
                              {"2", "PAULO PRESIDENTE", "", ""},
                              {"0", "ANA PREFEITA", "CARLOS CONTADOR", "TÂNIA TESOUREIRA"}};
    for (const Esperado& e : casos) {
        SCOPED_TRACE(e.codigo);
        EXPECT_TRUE(dm_->VerificaAssinatura(QString::fromUtf8(e.codigo)));
        EXPECT_TRUE(dialogs.shown().empty());
        ds::ClientDataset& a = dm_->CdsAssinatura;
        const std::pair<const char*, const char*> blocos[] = {
            {"ESQUERDA", e.esquerda}, {"CENTRO", e.centro}, {"DIREITA", e.direita}};
        for (const auto& [posicao, nome] : blocos) {
            const QString s = QString::fromLatin1(posicao);
            EXPECT_EQ(a.fieldByName("NOME_" + s).asString(), QString::fromUtf8(nome)) << posicao;
            // The FAZ_ flag follows the name: an empty string starts with the terminating zero, so
            // the block is expected to be off.
            EXPECT_EQ(a.fieldByName("FAZ_" + s).asBoolean(), *nome != 0) << posicao;
        }
    }
    // The current record is still the one from the last round, code "0", so these values are those
    // of the consolidated record.
    EXPECT_EQ(dm_->CdsAssinatura.fieldByName("CPF_ESQUERDA").asString(), "222.222.222-22");
    EXPECT_EQ(dm_->CdsAssinatura.fieldByName("CARGO_DIREITA").asString(), "TESOUREIRA");
    EXPECT_EQ(dm_->CdsAssinatura.fieldByName("TIPO_CENTRO").asInteger(), 2);
}

TEST_F(DmFixture, VerificaAssinaturaCreatesTheFileAndAsksForMissingSignatures) {
    const QString arquivo = base() + "ARQ2025/ASSINATURA_RELATORIO.XML";
    ASSERT_FALSE(QFileInfo::exists(arquivo));

    // The answer is queued before the call, since the dialog is answered while VerificaAssinatura
    // is still running.
    dialogs.answer(mrNo);
    // True means that the report may go ahead, here without signatures because the answer was No.
    // The code "0012" becomes '12' in the filter and in the question.
    EXPECT_TRUE(dm_->VerificaAssinatura("0012"));
    ASSERT_TRUE(QFileInfo::exists(arquivo));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // An XML packet would begin with '<' despite the file's extension, so another first character
    // shows that the binary encoding was used.
    EXPECT_FALSE(f.readAll().trimmed().startsWith('<')) << "binary encoding expected";
    EXPECT_EQ(dm_->CdsAssinatura.filter(), " COD_EMPRESA = '12'");
    EXPECT_TRUE(dm_->CdsAssinatura.filtered());
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().caption, "Definir Assinaturas?");
    EXPECT_EQ(dialogs.last().defaultResult, mrNo);
    EXPECT_EQ(dialogs.last().text.toStdString(),
              "Relatório sem Assinatura definida para a Entidade: \"12\" \rDeseja definir as "
              "assinaturas agora?\r\rObs.: Caso escolha \"NÃO\" o relatório será apresentado "
              "sem as assinaturas.");

    dialogs.answer(mrYes);
    // Yes returns false: the report is held back so that the signatures can be defined first.
    EXPECT_FALSE(dm_->VerificaAssinatura("12"));

    // With the entity's row in the file: no question, the row is current.
    dm_->CdsAssinatura.setFiltered(false);
    // The row is added with the filter of the last call switched off, because a new row starts
    // without the COD_EMPRESA that the filter asks for.
    dm_->CdsAssinatura.append();
    dm_->CdsAssinatura.fieldByName("COD_EMPRESA").setValue("12");
    dm_->CdsAssinatura.fieldByName("FAZ_ESQUERDA").setValue(true);
    dm_->CdsAssinatura.fieldByName("NOME_ESQUERDA").setValue("PREFEITO");
    dm_->CdsAssinatura.post();
    // Saved in the same binary encoding the program writes, so that the next call finds the row in
    // the file.
    dm_->CdsAssinatura.saveToFile(arquivo, ds::PacketFormat::Binary);
    dialogs.clear();
    EXPECT_TRUE(dm_->VerificaAssinatura("0012"));
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(dm_->CdsAssinatura.fieldByName("NOME_ESQUERDA").asString(), "PREFEITO");
    EXPECT_TRUE(dm_->CdsAssinatura.fieldByName("FAZ_ESQUERDA").asBoolean());
}

TEST_F(DmFixture, EntityHeaderAndGroups) {
    db::Connection& c = owner();
    // The three entities cover the choice of header: entity 1 has MNOME 'N' and takes the client's
    // data, while 3 and 7 have 'T' and use their own row. Entity 3 has a COD_TCE, which is added
    // to its name; the blank one of entity 7 adds nothing.
    c.execute(
        "INSERT INTO TABEMPRESA (EMPRESA, NOME, ENDERECO, CGC, MNOME, COD_TCE) VALUES "
        "(1, 'PREFEITURA', 'PRACA 1', '11.111.111/0001-11', 'N', NULL)");
    c.execute(
        "INSERT INTO TABEMPRESA (EMPRESA, NOME, ENDERECO, CGC, MNOME, COD_TCE) VALUES "
        "(3, 'CAMARA MUNICIPAL', 'RUA 3', '33.333.333/0001-33', 'T', '123')");
    c.execute(
        "INSERT INTO TABEMPRESA (EMPRESA, NOME, ENDERECO, CGC, MNOME, COD_TCE) VALUES "
        "(7, 'FUNDO', 'RUA 7', '77.777.777/0001-77', 'T', '')");
    // Group 6 includes entity 2, which has no row in TABEMPRESA. It still appears in the results
    // below, so the groups are read from TABEMPREL alone.
    for (const char* par : {"(5, 1)", "(5, 3)", "(5, 7)", "(6, 1)", "(6, 2)"})
        c.execute(QStringLiteral("INSERT INTO TABEMPREL (GRUPO, EMPRESA) VALUES %1").arg(par));

    dm_->Retorna_Entidade(3);
    // The header row is left in insert state, not posted, and its fields are read from there.
    EXPECT_EQ(dm_->Cabecalho.state(), ds::DatasetState::Insert);
    EXPECT_EQ(dm_->Cabecalho.fieldByName("NOME_ENTIDADE").asString(), "CAMARA MUNICIPAL  (Cód. TCE - 123)");
    EXPECT_EQ(dm_->Cabecalho.fieldByName("ENDERECO_ENTIDADE").asString(), "RUA 3");
    EXPECT_EQ(dm_->Cabecalho.fieldByName("CNPJ_ENTIDADE").asString(), "33.333.333/0001-33");
    dm_->Retorna_Entidade(7);
    EXPECT_EQ(dm_->Cabecalho.fieldByName("NOME_ENTIDADE").asString(), "FUNDO");
    dm_->Retorna_Entidade(1);  // not "T": the client row
    EXPECT_EQ(dm_->Cabecalho.fieldByName("NOME_ENTIDADE").asString(), "MUNICIPIO DE TESTE");
    EXPECT_EQ(dm_->Cabecalho.fieldByName("CNPJ_ENTIDADE").asString(), "01.234.567/0001-89");

    // Returns a single value as text, by the same choice of row as the header but without the TCE
    // suffix on the name. A column without a value, such as FONE for entity 7, gives an empty
    // string.
    EXPECT_EQ(dm_->Retorna_Entidade2("NOME", 3), "CAMARA MUNICIPAL");
    EXPECT_EQ(dm_->Retorna_Entidade2("ENDERECO", 1), "RUA A, 1");
    EXPECT_EQ(dm_->Retorna_Entidade2("CNPJ", 7), "77.777.777/0001-77");
    EXPECT_EQ(dm_->Retorna_Entidade2("FONE", 7), "");

    // The trailing space is part of the result. An unknown group gives an empty string, not "()",
    // so a caller that puts the list after IN has to check for it first.
    EXPECT_EQ(Retorna_Empresas_Grupo("5"), "(1,3,7) ");
    EXPECT_EQ(Retorna_Empresas_Grupo("9"), "");
    EXPECT_EQ(Retorna_Empresas_Grupo(" 5 "), "(1,3,7) ");
    EXPECT_EQ(Retorna_Empresas_Grupo("5 OR 1=1"), "");  // only a number names a group
    // The same members written as a chain of comparisons: group 6 holds 1 and 2, which gives two
    // terms joined by OR. With no members the text is empty, which restricts nothing when used as
    // a filter.
    EXPECT_EQ(Retorna_Filtro_Grupo("EMPRESA", "6"), "( (EMPRESA = 1 )  OR (EMPRESA = 2 ) )");
    EXPECT_EQ(Retorna_Filtro_Grupo("EMPRESA", "9"), "");
}

// Each vínculo code carries the names of its entity and group.
TEST_F(DmFixture, VinculoCodesLookUpEntityAndGroupNames) {
    db::Connection& c = owner();
    c.execute("INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (3, 'CAMARA MUNICIPAL')");
    c.execute("INSERT INTO VINGRUPO (VINGRUPO, VINGRUPONOME) VALUES ('001', 'ORDINARIO')");
    c.execute(
        "INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO, VINCODIGONOME, EMPRESA) VALUES "
        "('001', '002', 'SAUDE', 3)");
    // Has no EMPRESA, and its group '009' is not in VINGRUPO, so both lookups come up empty.
    c.execute(
        "INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO, VINCODIGONOME) VALUES ('009', '001', 'SEM GRUPO')");
    // The two sources of the names are opened before the dataset that looks them up.
    dm_->CdsEmpresa.open();
    dm_->cdsVinGru.open();
    dm_->cdsVinCod.open();
    ds::ClientDataset& v = dm_->cdsVinCod;
    v.first();
    EXPECT_EQ(v.fieldByName("EMPRESAN").asString(), "CAMARA MUNICIPAL");
    EXPECT_EQ(v.fieldByName("VINGRUPONOME").asString(), "ORDINARIO");
    // The name is resolved from the other dataset and is not a column of this one's own query.
    EXPECT_EQ(v.fieldByName("VINGRUPONOME").fieldKind(), ds::FieldKind::Lookup);
    v.next();
    // A lookup without a match gives null rather than an error, and the row itself stays in the
    // listing.
    EXPECT_TRUE(v.fieldByName("EMPRESAN").isNull());
    EXPECT_TRUE(v.fieldByName("VINGRUPONOME").isNull());
}

TEST_F(DmFixture, SharedDatasetsOpenOnTheSchema) {
    // Opening runs each dataset's query, so a table or column missing from the schema fails here,
    // with the dataset's name in the trace.
    for (ds::ClientDataset* d :
         {&dm_->CdsCliente, &dm_->CdsEntidade, &dm_->CdsEmpresa,    &dm_->CdsCliConfMunic,
          &dm_->CdsLogo,    &dm_->CDSLOGORDAX, &dm_->CdsAltOrg,     &dm_->CdsCadDecretoPregao,
          &dm_->cdsVinGru,  &dm_->cdsVinCod,   &dm_->CdsLocVinculo, &dm_->CdsVII,
          &dm_->CdsVIII,    &dm_->CdsXXIV,     &dm_->CdsXXV,        &dm_->CdsXXIX,
          &dm_->CdsXXX,     &dm_->CdsXXXI,     &dm_->CdsXXXII,      &dm_->CdsXXXIII,
          &dm_->CdsXXXIV,   &dm_->CdsDiaria}) {
        SCOPED_TRACE(d->name().toStdString());
        EXPECT_NO_THROW(d->open());
        d->close();
    }
    // Kept out of the loop because its query takes parameters, which have to be set before open().
    dm_->CdsTceEnvio.setParam("UF", "MS");
    dm_->CdsTceEnvio.setParam("EMPRESA", 1);
    dm_->CdsTceEnvio.setParam("ANO", 2025);
    dm_->CdsTceEnvio.setParam("MES", 1);
    EXPECT_NO_THROW(dm_->CdsTceEnvio.open());
    // CdsCliente was closed in the loop above, so this also shows that its field definitions
    // outlast close().
    EXPECT_EQ(dm_->CdsCliente.fieldCount() > 0, true);

    // New rows get the key 0.
    dm_->CdsAltOrg.open();
    dm_->CdsAltOrg.append();
    EXPECT_EQ(dm_->CdsAltOrg.fieldByName("ID").asInteger(), 0);
    // The row is dropped instead of posted, so nothing with key 0 is left behind.
    dm_->CdsAltOrg.cancel();
}

// The calculated fields build on each other: Orcamentario is 1000.50 + 200.25 = 1200.75, Total
// adds 50.00 to that for 1250.75, and Diferenca takes 700.10 from the total for 550.65. Mes is
// 700.10 - 300.05 = 400.05. Computing Total before Orcamentario would use a stale value.
TEST(CdsAnaliticoCalcFields, EachFromTheValuesJustSet) {
    ds::ClientDataset d;
    for (const char* f : {"Dotac", "Altdo", "Realizada", "RealizadaAnt", "Cred_Esp"})
        d.addField(ds::FieldDef::make(f, ds::FieldType::Currency));
    // Calculated fields are added after the stored ones, so the five values given to
    // appendRecord() line up with the five stored fields.
    for (const char* f : {"Orcamentario", "Mes", "Total", "Diferenca"}) {
        ds::FieldDef c = ds::FieldDef::make(f, ds::FieldType::Currency);
        c.kind = ds::FieldKind::Calculated;
        d.addField(c);
    }
    d.onCalcFields = &TDM::CalculaAnalitico;
    d.createDataSet();
    // Built from text, so the amounts are exact decimals and do not pass through binary floating
    // point.
    auto dec = [](const char* t) {
        return QVariant::fromValue(db::Decimal::fromText(QString::fromLatin1(t)));
    };
    d.appendRecord({dec("1000.50"), dec("200.25"), dec("700.10"), dec("300.05"), dec("50.00")});
    EXPECT_EQ(d.fieldByName("Orcamentario").asCurrency().toString(),
              db::Decimal::fromText(QStringLiteral("1200.75")).toString());
    EXPECT_EQ(d.fieldByName("Mes").asCurrency().toString(),
              db::Decimal::fromText(QStringLiteral("400.05")).toString());
    EXPECT_EQ(d.fieldByName("Total").asCurrency().toString(),
              db::Decimal::fromText(QStringLiteral("1250.75")).toString());
    EXPECT_EQ(d.fieldByName("Diferenca").asCurrency().toString(),
              db::Decimal::fromText(QStringLiteral("550.65")).toString());
}

namespace {

// Counts what a grid over the dataset would be told.
struct ContaAvisos : ds::DatasetObserver {
    int resets = 0, linhas = 0, cursor = 0;
    void datasetReset() override { ++resets; }
    void rowChanged(int) override { ++linhas; }
    void cursorMoved(int) override { ++cursor; }
};

// A listing over a client dataset: a title and one line per row.
class RBPrintTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dados.addField(ds::FieldDef::make("NOME", ds::FieldType::String, 40));
        dados.createDataSet();
        // Attached after createDataSet(), so creating the dataset is not counted.
        dados.addObserver(&avisos);
        report::ReportDef& def = rel.definition();
        def.title = "LISTAGEM";
        def.pipeline = "dados";
        report::ElementDef titulo;
        titulo.name = "titulo";
        titulo.text = "LISTAGEM DE TESTE";
        titulo.width = 80;
        titulo.height = 5;
        def.addBand(report::BandKind::Title, 6).elements.push_back(titulo);
        // Starts as a copy of the title to take over its size; the kind, name and field set below
        // make it print the NOME column.
        report::ElementDef nome = titulo;
        nome.kind = report::ElementKind::Field;
        nome.name = "nome";
        nome.field = "NOME";
        def.addBand(report::BandKind::Detail, 5).elements.push_back(nome);
        // The name has to match def.pipeline, which is how the report finds its rows.
        rel.setPipeline("dados", &pipe);
        // Fixed text widths keep the layout independent of the fonts installed on the machine.
        rel.setMeasurer(std::make_unique<report::FixedTextMeasurer>());
    }
    // Members are destroyed in reverse order, so avisos goes before dados. Without this the
    // dataset would be left holding a pointer to a destroyed observer.
    void TearDown() override { dados.removeObserver(&avisos); }

    // Records what the print saw and lays the report out as the preview would.
    void registraImpressao() {
        // Stands in for the preview and runs inside RBPrint. The cursor count is taken right after
        // generate() has walked the rows, before the controls are given back.
        dm.MostraRelatorio = [this](report::Report& r) {
            desabilitado = dados.controlsDisabled();
            opcoes = r.previewOptions();
            textos = r.generate().texts(0);
            cursorDuranteImpressao = avisos.cursor;
        };
    }

    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs scoped{dialogs};
    TDM dm;
    // The order of these three matters: pipe refers to dados and rel keeps a pointer to pipe, so
    // each is built after what it uses and destroyed before it.
    ds::ClientDataset dados{QStringLiteral("CdsImp")};
    report::DatasetPipeline pipe{dados};
    report::Report rel;
    ContaAvisos avisos;
    bool desabilitado = false;
    report::PreviewOptions opcoes;
    QStringList textos;
    int cursorDuranteImpressao = -1;
};

}  // namespace

TEST_F(RBPrintTest, HoldsTheGridsStillAndSetsThePreviewAndFileDevices) {
    for (const char* n : {"ANA", "BETO", "CAIO"}) dados.appendRecord({n});
    dados.first();
    // Appending and moving the cursor already sent notices; clearing them leaves just those caused
    // by RBPrint.
    avisos = {};
    registraImpressao();
    dm.RBPrint(rel);

    EXPECT_TRUE(desabilitado);
    EXPECT_EQ(cursorDuranteImpressao, 0);  // the walk went unseen
    EXPECT_EQ(textos, (QStringList{"LISTAGEM DE TESTE", "ANA", "BETO", "CAIO"}));
    EXPECT_FALSE(dados.controlsDisabled());
    // While the controls are disabled the single moves are held back, and enabling them sends one
    // reset, so a grid redraws once however many rows were printed.
    EXPECT_EQ(avisos.resets, 1);  // one reset once the print is over
    EXPECT_EQ(avisos.linhas, 0);

    EXPECT_TRUE(opcoes.continuous);
    EXPECT_EQ(opcoes.zoomPercent, 100);
    EXPECT_EQ(opcoes.fileDevice, report::FileDevice::Pdf);
    EXPECT_EQ(opcoes.pdf.author, TDM::Fornecedor);
    EXPECT_TRUE(opcoes.pdf.pdfA);
    EXPECT_EQ(opcoes.xlsx.application, "VENK 8.0");
    EXPECT_EQ(opcoes.xlsx.author, TDM::Fornecedor);
    EXPECT_TRUE(opcoes.xlsx.texts);
    EXPECT_TRUE(opcoes.xlsx.images);
    EXPECT_TRUE(opcoes.openXlsxAfterExport);
    EXPECT_EQ(dialogs.count(), 0u);

    // A failing print gives the grids back all the same.
    dm.MostraRelatorio = [this](report::Report&) {
        desabilitado = dados.controlsDisabled();
        throw report::ReportError("falhou");
    };
    // The first print left this true. Without clearing it, the check below would pass even if the
    // handler had not run.
    desabilitado = false;
    EXPECT_THROW(dm.RBPrint(rel), report::ReportError);
    EXPECT_TRUE(desabilitado);
    EXPECT_FALSE(dados.controlsDisabled());
}

TEST_F(RBPrintTest, EmptyDatasetPrintsABlankReportWithoutAMessage) {
    registraImpressao();
    dm.RBPrint(rel);
    // With no rows RBPrint does not disable the controls at all, which is also why no reset is
    // counted below.
    EXPECT_FALSE(desabilitado);
    EXPECT_EQ(textos, QStringList{"LISTAGEM DE TESTE"});
    EXPECT_EQ(dialogs.count(), 0u);
    EXPECT_EQ(avisos.resets, 0);

    // Controls the caller disabled stay disabled: only what RBPrint disabled is enabled again.
    dados.disableControls();
    dm.RBPrint(rel);
    EXPECT_TRUE(dados.controlsDisabled());
    // Balances the test's own disableControls().
    dados.enableControls();
}

TEST_F(RBPrintTest, PrintsOnTheReportsOwnDevice) {
    dados.appendRecord({"ANA"});
    QTemporaryDir dir;
    rel.setDevice(report::ReportDevice::Xlsx);
    rel.setOutputFileName(dir.filePath("lista.xlsx"));
    dm.RBPrint(rel);  // the default print: the report's device, here a spreadsheet file
    // An .xlsx file is a zip archive, and -p writes one entry to standard output. If unzip is not
    // installed or runs past 30 seconds, the text can come back empty and the checks fail.
    auto unzip = [&](const char* entry) {
        QProcess p;
        p.start("unzip", {"-p", rel.outputFileName(), entry});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    EXPECT_TRUE(unzip("docProps/app.xml").contains("<Application>VENK 8.0</Application>"));
    EXPECT_TRUE(unzip("docProps/core.xml").contains("<dc:creator>" + TDM::Fornecedor + "</dc:creator>"));
    EXPECT_TRUE(unzip("xl/sharedStrings.xml").contains("ANA"));
    EXPECT_FALSE(dados.controlsDisabled());
}

// Names that hold a double quote are granted too: the quote is doubled inside the delimited name.
TEST(ConcedeAcessoLoginSuite, NamesWithADoubleQuote) {
    auto db = testsupport::TempDatabase::empty();
    db::Connection& dono = db->connection();
    // After the C++ escapes are removed, the SQL reads "A""B", which names a table called A"B.
    dono.execute("CREATE TABLE \"A\"\"B\" (X INTEGER)");
    dono.execute("INSERT INTO \"A\"\"B\" VALUES (7)");
    dono.execute("CREATE SEQUENCE \"S\"\"Q\"");
    dono.execute("CREATE PROCEDURE \"P\"\"R\" RETURNS (Y INTEGER) AS BEGIN Y = 8; SUSPEND; END");
    // The owner disconnects before the login connects, here and after the grants, so the second
    // login begins with the new privileges already in place.
    dono.disconnect();

    db::ConnectionParams p;
    p.database = db->path();
    p.user = QString::fromLatin1(kUsuarioBanco);
    // One query for each kind of object: table, procedure and sequence. RDB$DATABASE is the system
    // table with a single row, so the sequence is drawn from once.
    const QString consultas[] = {"SELECT X FROM \"A\"\"B\"", "SELECT Y FROM \"P\"\"R\"",
                                 "SELECT NEXT VALUE FOR \"S\"\"Q\" FROM RDB$DATABASE"};
    {
        // Shows that the login is refused all three before the grants; otherwise the successful
        // reads at the end would prove nothing. The inner scope ends this connection before the
        // owner returns.
        db::Connection login(p);
        login.connect();
        for (const QString& sql : consultas)
            EXPECT_THROW(login.scalar(sql), db::DbError) << sql.toStdString();
    }

    dono.connect();
    ConcedeAcessoLoginSuite(dono);
    dono.disconnect();

    db::Connection login(p);
    login.connect();
    EXPECT_EQ(login.scalar(consultas[0]).toInt(), 7);
    EXPECT_EQ(login.scalar(consultas[1]).toInt(), 8);
    // 1 is the first value of the sequence, so the refused attempt above did not use one up.
    EXPECT_EQ(login.scalar(consultas[2]).toInt(), 1);
}

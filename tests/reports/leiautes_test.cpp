/*
 * Tests the stored report layouts kept in RB_RELATORIOS: the manager that lists, creates, copies,
 * renames, redesigns, exports and imports them, the loading of the default layout before a print,
 * and the window on top of the manager. LeiautesTest wires a manager to a managed report, an
 * original report and a scripted user; GerenciadorTelaTest adds a replacement for showing the
 * window and runs a script inside it. A test queues answers first, calls the action, then reads
 * the table again through a separate statement, so it judges what was stored and not the manager's
 * memory. Layouts are told apart by the text of their title label. The manager works on rows it
 * has read, so PreencheRelatorios comes before an action, and the order of reads decides the
 * two-station tests. The last tests print the built-in layouts against their data and can save a
 * picture of the designer.
 */
#include "reports/leiautes.h"

#include "reports/empenhos.h"

#include "data/suite_settings.h"
#include "platform/db/statement.h"
#include "platform/report/report.h"
#include "platform/report/report_designer.h"
#include "platform/report/report_template.h"
#include "relatorios_fixture.h"
#include "reports/galeria.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <deque>
#include <iostream>

namespace {

// A report with a title band and a page footer, named like a form's report component.
report::ReportDef definicao(const QString& titulo, double alturaRodape = 6) {
    // The name differs from the stored COMPONENTE 'RELATORIO' in case alone, which is how a row is
    // matched to this report. Bands are appended in order: the title is band 0, the footer band 1.
    report::ReportDef d;
    d.name = QStringLiteral("Relatorio");
    // The lambda is called on the spot, so the finished element is pushed into the new band in one
    // expression.
    d.addBand(report::BandKind::Title, 10).elements.push_back([&] {
        report::ElementDef e;
        e.name = QStringLiteral("Titulo");
        e.text = titulo;
        e.width = 100;
        e.height = 5;
        return e;
    }());
    d.addBand(report::BandKind::PageFooter, alturaRodape);
    return d;
}

// Gives the text of the first element named "Titulo" in band order, or an empty string when there
// is none. It serves as the identity of a layout: after a load or a save the title tells which
// definition arrived.
QString tituloDe(const report::Report& r) {
    for (const report::BandDef& b : r.definition().bands)
        for (const report::ElementDef& e : b.elements)
            if (e.name == QLatin1String("Titulo")) return e.text;
    return {};
}

// Answers prompts, file dialogs and the editor from queues; records the prompts.
class InteracaoRoteirizada : public InteracaoLeiautes {
  public:
    // One entry is used up per prompt. A nullopt entry and an empty queue both mean Cancel, so a
    // test that queues nothing cancels.
    std::deque<std::optional<QString>> textos;
    // Shared by the save and open dialogs, in the order they are called. An empty queue yields an
    // empty path, which stands for a cancelled dialog.
    std::deque<QString> arquivos;
    QStringList prompts;
    QStringList filtros;
    QStringList propostos;
    // Unlike the queues this is not used up: it stays in force for later edits until a test
    // replaces it.
    std::function<void(report::Report&)> editor;
    int edicoes = 0;

    // The prompt is recorded before the queue is looked at, so a cancelled prompt leaves its trace
    // too. The record joins caption, prompt and initial text with "|", which lets a test check the
    // three with one string.
    std::optional<QString> pedeTexto(const QString& caption, const QString& prompt,
                                     const QString& inicial) override {
        prompts << caption + "|" + prompt + "|" + inicial;
        if (textos.empty()) return std::nullopt;
        auto r = textos.front();
        textos.pop_front();
        return r;
    }
    QString arquivoParaSalvar(const QString& filtro, const QString& proposto) override {
        filtros << filtro;
        propostos << proposto;
        return proximoArquivo();
    }
    QString arquivoParaAbrir(const QString& filtro) override {
        filtros << filtro;
        return proximoArquivo();
    }
    void editaLeiaute(report::Report& r) override {
        // Counted even without an editor set, so a test can prove that a refusal came before the
        // designer would have opened.
        ++edicoes;
        if (editor) editor(r);
    }

  private:
    // Takes the next path off the queue for both file dialogs; with nothing queued it returns an
    // empty string and leaves the queue alone.
    QString proximoArquivo() {
        if (arquivos.empty()) return {};
        QString r = arquivos.front();
        arquivos.pop_front();
        return r;
    }
};

// One stored row as the tests see it. linhas() fills it by position, so the order of these fields
// must follow the order of the values pushed there.
struct Linha {
    int codigo;
    QString nome;
    QString padrao;
    QString formulario;
    QString componente;
    int tipo;
    // True when CHAVE_QUENTARO is not null; the value of the key itself is not looked at.
    bool protegido;
    QByteArray leiaute;
    // Day count with the time as a fraction, as DeDataHoraNumerica reads it: 46000.5 is noon of
    // day 46000.
    double modificado;
};

// Fixture with an open connection, a managed report, an original report and a manager joined to
// both. The two reports start with different titles so that a test can see which of them an action
// copied from.
class LeiautesTest : public RelatorioFixture {
  protected:
    void SetUp() override {
        RelatorioFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the setup would go on with a fixture that is not ready.
        if (HasFatalFailure()) return;
        dm_->Conexao.connect();
        relatorio.setDefinition(definicao("EMBUTIDO"));
        original.setDefinition(definicao("ORIGINAL"));
        gerenciador = std::make_unique<GerenciadorLeiautes>(dm_->Conexao, interacao);
        // Given in mixed case on purpose of the checks below, which expect the upper-case form in
        // the table.
        gerenciador->Formulario = "TFrmListaEmpenhos";
        // The manager gets plain pointers, so both reports have to outlive it.
        gerenciador->Relatorio = &relatorio;
        gerenciador->Rel_Original = &original;
    }

    void TearDown() override {
        // The manager was built on dm_'s connection, so it is destroyed before the base fixture is
        // taken down.
        gerenciador.reset();
        RelatorioFixture::TearDown();
    }

    // A stored layout of the pair, inserted directly; returns its number.
    int insere(const QString& nome, const QString& titulo, const QString& padrao = "N",
               bool protegido = false, const QString& formulario = "TFRMLISTAEMPENHOS") {
        // The row is sent with CODIGO 0 and RETURNING reads back the number it ended up with. TIPO
        // and MODIFICADO are fixed, so a changed modification value later on can be noticed.
        db::Statement st(
            owner(),
            "INSERT INTO RB_RELATORIOS (PASTA, CODIGO, NOME, FORMULARIO, COMPONENTE, LAYOUT, PADRAO, "
            "TIPO, MODIFICADO, CHAVE_QUENTARO) VALUES (0, 0, :NOME, :FORM, 'RELATORIO', :LAYOUT, "
            ":PADRAO, 1, 46000.5, :CHAVE) RETURNING CODIGO");
        st.bind("NOME", nome);
        st.bind("FORM", formulario);
        st.bind("LAYOUT", report::saveTemplate(definicao(titulo)));
        st.bind("PADRAO", padrao);
        // An invalid QVariant binds as null, which makes the layout a free one; a value in the key
        // makes it protected.
        st.bind("CHAVE", protegido ? QVariant(1) : QVariant());
        st.execute();
        // Returns -1 when the statement gives no row back, a number no test expects.
        return st.next() ? st.value(0).toInt() : -1;
    }

    // Reads the table directly and not through the manager's dataset, so changes still pending
    // there do not show. Rows come by CODIGO, and the tests index r[0] and r[1] on that order.
    std::vector<Linha> linhas() {
        db::Statement st(owner(),
                         "SELECT CODIGO, NOME, PADRAO, FORMULARIO, COMPONENTE, TIPO, CHAVE_QUENTARO, LAYOUT, "
                         "MODIFICADO FROM RB_RELATORIOS ORDER BY CODIGO");
        st.execute();
        std::vector<Linha> r;
        while (st.next())
            r.push_back({st.value(0).toInt(), st.value(1).toString(), st.value(2).toString(),
                         st.value(3).toString(), st.value(4).toString(), st.value(5).toInt(), !st.isNull(6),
                         st.value(7).toByteArray(), st.value(8).toDouble()});
        return r;
    }

    // Each entry is "name|default", for example "B|S". It calls PreencheRelatorios, so besides
    // reporting the list it also refreshes the rows the manager will act on next.
    QStringList nomesDaLista() {
        QStringList r;
        for (const ItemLeiaute& i : gerenciador->PreencheRelatorios()) r << i.nome + "|" + i.padrao;
        return r;
    }

    // Ends with a slash so that a file name can be appended as it is.
    QString pasta() { return QDir::tempPath() + "/"; }

    report::Report relatorio;
    report::Report original;
    InteracaoRoteirizada interacao;
    // Declared last and so destroyed first, before the reports and the interaction it was given.
    std::unique_ptr<GerenciadorLeiautes> gerenciador;
};

// The first case loses the comma, colon, slash, asterisk and hyphen but keeps spaces and digits.
// The third shows that outer spaces are not trimmed, and the accented letter of the second that
// only the symbols go.
TEST(RetiraSimbolos, RemovesOnlyTheListedCharacters) {
    const std::vector<std::pair<QString, QString>> casos = {
        {"Empenhos, 2025: a/b*c-d", "Empenhos 2025 abcd"},
        {QString::fromUtf8("x´\"(y)[z]{w}|v.ç"), QString::fromUtf8("xyzwvç")},
        {"  nada  ", "  nada  "},
        {"", ""},
    };
    for (const auto& [entrada, esperado] : casos)
        EXPECT_EQ(RetiraSimbolos(entrada), esperado) << entrada.toStdString();
}

TEST(DataHoraNumerica, MatchesTheDayCountAndRoundTrips) {
    EXPECT_DOUBLE_EQ(ParaDataHoraNumerica(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    // Two whole days after day zero plus noon, half a day, make 2.5.
    EXPECT_DOUBLE_EQ(ParaDataHoraNumerica(QDateTime(QDate(1900, 1, 1), QTime(12, 0))), 2.5);
    // The time is 54566 of 86400 seconds, a fraction with no exact binary form, so getting an
    // equal QDateTime back depends on the conversion rounding instead of cutting off.
    const QDateTime t(QDate(2025, 3, 14), QTime(15, 9, 26));
    EXPECT_EQ(DeDataHoraNumerica(ParaDataHoraNumerica(t)), t);
}

TEST_F(LeiautesTest, IncluirStoresTheOriginalLayoutUnderTheTypedNameAfterBlankPrompts) {
    // The blank answer brings the warning and a second prompt; the second answer is accepted. Its
    // outer spaces are there to show that the name is stored as typed.
    interacao.textos = {QString("   "), QString("  Meu Layout ")};
    gerenciador->PreencheRelatorios();
    // One second of slack keeps a loss of precision in the day count from making the stored moment
    // look earlier than the start of the test.
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    EXPECT_TRUE(gerenciador->NovoRelatorio());

    // Exactly one message: the accepted name adds none after the warning for the blank one.
    EXPECT_EQ(textosMostrados(), QStringList{"Nome de Relatório Inválido"});
    EXPECT_EQ(dialogs.last().caption, "Validação");
    EXPECT_EQ(interacao.prompts.first(), QString::fromUtf8("Gerador de Relatórios|Nome do Relatório|"));
    const auto r = linhas();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_GT(r[0].codigo, 0);
    EXPECT_EQ(r[0].nome, "  Meu Layout ");
    EXPECT_EQ(r[0].formulario, "TFRMLISTAEMPENHOS");
    EXPECT_EQ(r[0].componente, "RELATORIO");
    EXPECT_EQ(r[0].padrao, "N");
    EXPECT_EQ(r[0].tipo, 1);
    EXPECT_FALSE(r[0].protegido);
    EXPECT_GE(DeDataHoraNumerica(r[0].modificado), antes);
    // The new row is made from the original's layout, and the managed report receives it too in
    // place of "EMBUTIDO".
    EXPECT_EQ(tituloDe(relatorio), "ORIGINAL");
    EXPECT_EQ(relatorio.definition().name, "Relatorio");  // component name kept
    // Title and footer both come back from the stored bytes, so the whole definition was saved and
    // not just the label.
    EXPECT_EQ(report::loadTemplate(r[0].leiaute).bands.size(), 2u);
    // The save must close its transaction; one left open would hold the row against other
    // stations.
    EXPECT_FALSE(dm_->Conexao.inTransaction());
}

TEST_F(LeiautesTest, IncluirCancelledStoresNothing) {
    gerenciador->PreencheRelatorios();
    // True comes back after a cancel as well, so the result does not tell whether a layout was
    // stored; the row count below does.
    EXPECT_TRUE(gerenciador->NovoRelatorio());  // the prompt answers Cancel
    EXPECT_TRUE(linhas().empty());
    EXPECT_EQ(dialogs.last().text,
              QString::fromUtf8("Você clicou em \"Cancelar\". O Relatório não foi Salvo"));
    EXPECT_EQ(dialogs.last().caption, QString::fromUtf8("Atenção"));
    // A row started for the new layout must not stay pending, or the next save would send it.
    EXPECT_EQ(gerenciador->cdsItem.changeCount(), 0);
}

TEST_F(LeiautesTest, ListShowsOnlyThePairInNameOrder) {
    // B goes in before A so that order by name and order by number differ, and C belongs to
    // another form so that it has to be filtered out.
    insere("B", "b", "S");
    insere("A", "a");
    insere("C", "c", "N", false, "OUTRAFORM");
    EXPECT_EQ(nomesDaLista(), (QStringList{"A|N", "B|S"}));
    // The list shows the stored day count as local text down to the minute.
    EXPECT_EQ(gerenciador->itens()[0].dataHora, DeDataHoraNumerica(46000.5).toString("dd/MM/yyyy hh:mm"));
}

// Walks a protected layout through the three refusals, each with its own text, then shows that a
// copy drops the protection and can be redesigned.
TEST_F(LeiautesTest, ProtectedLayoutRefusesChangesButItsCopyIsFree) {
    insere("Oficial", "OFICIAL", "N", true);
    gerenciador->PreencheRelatorios();

    gerenciador->Alterar("Oficial");
    // The refusal comes before the editor is opened, not when the change would be saved.
    EXPECT_EQ(interacao.edicoes, 0);
    EXPECT_EQ(dialogs.last().text,
              QString::fromUtf8("Esse Relatório não Pode Sofrer Alteração\r\nSe Desejar Altera-lo Clique em "
                                "\"Opções\" >> \"Copiar\" e Salve com outro nome!"));
    EXPECT_FALSE(gerenciador->Excluir("Oficial"));
    EXPECT_EQ(dialogs.last().text,
              QString::fromUtf8("Esse Relatório não Pode ser Excluído\r\nSe Desejar Altera-lo "
                                "Clique em \"Opções\" >> \"Copiar\""));
    EXPECT_FALSE(gerenciador->Renomear("Oficial"));
    EXPECT_EQ(dialogs.last().text, QString::fromUtf8("Esse Relatório não Pode Sofre Alteração\r\nSe Desejar "
                                                     "Altera-lo Clique em \"Opções\" >> \"Copiar\""));
    // The rename was refused before a new name was asked for.
    EXPECT_TRUE(interacao.prompts.isEmpty());

    interacao.textos = {QString("Copia")};
    // The copy takes the layout bytes unchanged, but neither the protection key nor a default
    // mark.
    EXPECT_TRUE(gerenciador->Copiar("Oficial"));
    auto r = linhas();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].nome, "Copia");
    EXPECT_FALSE(r[1].protegido);
    EXPECT_EQ(r[1].leiaute, r[0].leiaute);
    EXPECT_EQ(r[1].padrao, "N");

    // The copy can be altered: the editor's change is stored on Yes.
    gerenciador->PreencheRelatorios();
    interacao.editor = [](report::Report& rel) { rel.setDefinition(definicao("EDITADO")); };
    // Answers are queued ahead of the action, since the question is put and answered inside
    // Alterar.
    dialogs.answer(ui::mrYes);
    gerenciador->Alterar("Copia");
    EXPECT_EQ(dialogs.last().caption, QString::fromUtf8("Salvar alterações"));
    r = linhas();
    EXPECT_EQ(tituloDe(report::Report(report::loadTemplate(r[1].leiaute))), "EDITADO");
    EXPECT_EQ(r[0].leiaute, linhas()[0].leiaute);

    // No keeps the stored layout.
    interacao.editor = [](report::Report& rel) { rel.setDefinition(definicao("DESCARTADO")); };
    // The editor has already changed the managed report when No is given; what must stay as it was
    // is the stored layout.
    dialogs.answer(ui::mrNo);
    gerenciador->Alterar("Copia");
    EXPECT_EQ(tituloDe(report::Report(report::loadTemplate(linhas()[1].leiaute))), "EDITADO");
}

TEST_F(LeiautesTest, RenameAndDeleteActOnTheFirstRowOfTheName) {
    // Names are not unique in the table, so two rows can answer to "Igual" and an action by name
    // has to settle on one of them.
    const int a = insere("Igual", "UM");
    const int b = insere("Igual", "DOIS");
    insere("Outro", "TRES");
    gerenciador->PreencheRelatorios();

    // A blank new name is refused with the same message as for a new layout, and Renomear returns
    // no value.
    interacao.textos = {QString("   ")};
    EXPECT_FALSE(gerenciador->Renomear("Igual"));
    EXPECT_EQ(dialogs.last().text, QString::fromUtf8("Nome de Relatório Inválido"));
    // The prompt offers the current name as its initial text.
    EXPECT_EQ(interacao.prompts.last(),
              QString::fromUtf8("Gerador de Relatórios|Novo nome do Relatório|Igual"));

    interacao.textos = {QString("Novo")};
    EXPECT_EQ(gerenciador->Renomear("Igual"), std::optional<QString>("Novo"));
    auto r = linhas();
    // The comparisons add up as 0 or 1 each: a sum of 1 means one of the twins was renamed and not
    // both. Which one it was is left open, as their order under equal names is not fixed here.
    EXPECT_EQ((r[0].nome == "Novo") + (r[1].nome == "Novo"), 1);

    dialogs.answer(ui::mrNo);
    // Answering No leaves all three rows in place.
    EXPECT_FALSE(gerenciador->Excluir("Outro"));
    EXPECT_EQ(linhas().size(), 3u);
    dialogs.answer(ui::mrYes);
    // One "Igual" is left after the rename, and this removes it.
    EXPECT_TRUE(gerenciador->Excluir("Igual"));
    EXPECT_EQ(dialogs.last().caption, QString::fromUtf8("Excluir Relatório"));
    r = linhas();
    ASSERT_EQ(r.size(), 2u);
    // The survivor of the twins is whichever was renamed, so either number is accepted; "Outro"
    // was inserted last and follows it.
    EXPECT_TRUE((r[0].codigo == a || r[0].codigo == b) && r[1].nome == "Outro");

    dialogs.answer(ui::mrYes);
    // A name that is not in the list ends in a failure message and a false result, not in an
    // exception.
    EXPECT_FALSE(gerenciador->Excluir("Inexistente"));
    EXPECT_EQ(dialogs.last().text, QString::fromUtf8("Falha ao Tentar Excluir Relatório"));
    EXPECT_EQ(dialogs.last().caption, "Falha Excluir");
}

// Two workstations rename the same layout: the second rename, made on the row as it was read before
// the first, is refused and the first name stays; read again, the row takes the second rename.
TEST_F(LeiautesTest, ASecondWorkstationsRenameOfAChangedLayoutIsRefused) {
    const int codigo = insere("Igual", "UM");
    // A connection of its own with the same parameters plays the second workstation.
    db::Connection outra(dm_->Conexao.params());
    outra.connect();
    InteracaoRoteirizada interacaoB;
    GerenciadorLeiautes b(outra, interacaoB);
    b.Formulario = gerenciador->Formulario;
    b.Relatorio = &relatorio;
    b.Rel_Original = &original;
    // Both stations read before either writes. Were b to read after the first rename, its row
    // would be current and nothing would be refused.
    gerenciador->PreencheRelatorios();
    b.PreencheRelatorios();

    interacao.textos = {QString("Da Estacao A")};
    EXPECT_EQ(gerenciador->Renomear("Igual"), std::optional<QString>("Da Estacao A"));
    interacaoB.textos = {QString("Da Estacao B")};
    // b still finds "Igual" among the rows it read, so the lookup succeeds and the conflict shows
    // up when the update reaches the database.
    EXPECT_EQ(b.Renomear("Igual"), std::nullopt);
    ASSERT_EQ(dialogs.count(), 1u);  // the database's refusal through the error handler
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Error);
    EXPECT_TRUE(dialogs.last().text.contains(QString::fromUtf8("alterado ou excluído por outro usuário")))
        << dialogs.last().text.toStdString();
    // The refused update was rolled back; b's connection is free for its next action.
    EXPECT_FALSE(outra.inTransaction());
    auto r = linhas();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].codigo, codigo);
    EXPECT_EQ(r[0].nome, "Da Estacao A");

    // After reading again b knows the layout by its new name, and its update now matches the
    // stored row.
    b.PreencheRelatorios();
    interacaoB.textos = {QString("Da Estacao B")};
    EXPECT_EQ(b.Renomear("Da Estacao A"), std::optional<QString>("Da Estacao B"));
    r = linhas();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].nome, "Da Estacao B");
}

// Two workstations redesign the same layout: the designer's save changes the layout alone, and the
// second one, made over the layout as it was before the first, is refused with the reason; the
// first design stays and nothing is left for the second station's next action to replay.
TEST_F(LeiautesTest, ASecondWorkstationsDesignOfAChangedLayoutIsRefused) {
    insere("Igual", "UM");
    db::Connection outra(dm_->Conexao.params());
    outra.connect();
    InteracaoRoteirizada interacaoB;
    GerenciadorLeiautes b(outra, interacaoB);
    b.Formulario = gerenciador->Formulario;
    // Station B gets a report of its own, so that a design made on station A cannot reach it
    // through a shared object.
    report::Report relatorioB(definicao("EMBUTIDO"));
    b.Relatorio = &relatorioB;
    b.Rel_Original = &original;
    gerenciador->PreencheRelatorios();
    b.PreencheRelatorios();
    // Kept to prove that saving a design leaves MODIFICADO alone.
    const double modificado = linhas()[0].modificado;

    interacao.editor = [](report::Report& r) { r.setDefinition(definicao("DA ESTACAO A")); };
    dialogs.answer(ui::mrYes);
    gerenciador->Alterar("Igual");
    interacaoB.editor = [](report::Report& r) { r.setDefinition(definicao("DA ESTACAO B")); };
    dialogs.answer(ui::mrYes);
    b.Alterar("Igual");

    ASSERT_EQ(dialogs.count(), 3u);  // the two questions and the refusal
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Error);
    EXPECT_TRUE(dialogs.last().text.contains(QString::fromUtf8("alterado ou excluído por outro usuário")))
        << dialogs.last().text.toStdString();
    // The refusal must not be accompanied by a message of success.
    for (const QString& t : textosMostrados()) EXPECT_FALSE(t.contains("sucesso")) << t.toStdString();
    EXPECT_FALSE(outra.inTransaction());
    auto r = linhas();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(tituloDe(report::Report(report::loadTemplate(r[0].leiaute))), "DA ESTACAO A");
    EXPECT_EQ(r[0].modificado, modificado);  // still the creation time
    EXPECT_EQ(b.cdsItem.changeCount(), 0);

    // Read again (as the refusal did), the second station's design is saved over the first.
    dialogs.answer(ui::mrYes);
    // There is no PreencheRelatorios before this call: the refusal already read the rows again, so
    // the same action now goes through. The editor set for station B is still in force.
    b.Alterar("Igual");
    EXPECT_EQ(dialogs.count(), 4u);
    EXPECT_EQ(tituloDe(report::Report(report::loadTemplate(linhas()[0].leiaute))), "DA ESTACAO B");

    // A delete of a layout the other station redesigned since the read is refused too.
    b.PreencheRelatorios();
    gerenciador->PreencheRelatorios();
    interacao.editor = [](report::Report& r) { r.setDefinition(definicao("DE NOVO A")); };
    dialogs.answer(ui::mrYes);
    gerenciador->Alterar("Igual");
    // The deletion is confirmed, so what stops it is the changed row and not the user's answer.
    dialogs.answer(ui::mrYes);
    EXPECT_FALSE(b.Excluir("Igual"));
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Error);
    r = linhas();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(tituloDe(report::Report(report::loadTemplate(r[0].leiaute))), "DE NOVO A");
}

TEST_F(LeiautesTest, ExportWritesTheTemplateAndImportStoresTheFileBytes) {
    insere("Rel: 1/2", "EXPORTADO");
    gerenciador->PreencheRelatorios();

    // With no name given the message appears and the file dialog is not reached, as the empty
    // filter list shows.
    gerenciador->SalvarEmArquivo({});
    EXPECT_EQ(dialogs.last().text, "Selecione um Relatório");
    EXPECT_TRUE(interacao.filtros.isEmpty());

    const QString rtm = pasta() + "leiautes_teste.RTM";
    // A file left by an earlier run would let the load below pass without an export.
    QFile::remove(rtm);
    interacao.arquivos = {rtm};
    gerenciador->SalvarEmArquivo("Rel: 1/2");
    // The colon and the slash cannot stay in the proposed name: "Rel: 1/2" becomes "Rel 12", and
    // the extension is added.
    EXPECT_EQ(interacao.propostos, QStringList{"Rel 12.RTM"});
    EXPECT_EQ(interacao.filtros.last(), "Quentaro Relatorio|*.RTM");
    EXPECT_EQ(tituloDe(report::Report(report::loadTemplateFile(rtm))), "EXPORTADO");

    // An .EMP whose bytes differ from what the engine writes is stored as it is.
    const QString emp = pasta() + "leiautes_teste.EMP";
    // Blank space around a valid template still loads, but saving the loaded definition again
    // would not reproduce it. Equal bytes in the table therefore prove that the file was stored
    // and not a rewritten version.
    QByteArray bytes = report::saveTemplate(definicao("IMPORTADO"));
    bytes.prepend("\n  ");
    bytes.append("\n\n");
    {
        // The inner block destroys the QFile, which flushes and closes it before the import opens
        // the same path.
        QFile f(emp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    interacao.arquivos = {emp};
    interacao.textos = {QString("Importado")};
    EXPECT_TRUE(gerenciador->CarregarDeArquivo());
    EXPECT_EQ(interacao.filtros.last(),
              QString::fromUtf8("Quentaro Relatórios (RTM,EMP)|*.RTM;*.EMP|Todos (*.*)|*.*"));
    auto r = linhas();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].nome, "Importado");
    EXPECT_EQ(r[1].leiaute, bytes);
    // The import also puts the layout into the managed report, not just into the table.
    EXPECT_EQ(tituloDe(relatorio), "IMPORTADO");

    // A file the engine cannot read is refused before anything is stored.
    {
        QFile f(emp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a layout");
    }
    interacao.arquivos = {emp};
    interacao.textos = {QString("Quebrado")};
    // The unreadable file comes out as an exception for the caller, and the row count after it is
    // unchanged.
    EXPECT_THROW(gerenciador->CarregarDeArquivo(), report::ReportError);
    EXPECT_EQ(linhas().size(), 2u);

    // Cancelled open dialog: nothing asked, nothing stored.
    const auto prompts = interacao.prompts.size();
    // The queued path was taken by the failed import, so this dialog gets an empty path, the same
    // as Cancel.
    EXPECT_FALSE(gerenciador->CarregarDeArquivo());
    EXPECT_EQ(interacao.prompts.size(), prompts);
    QFile::remove(rtm);
    QFile::remove(emp);
}

// A layout made for other data (another report's, an older one) names a field this report's data
// does not have: "Carregar de Arquivo" refuses it, naming the element and the field, and stores
// nothing; one already stored is refused when it prints. A layout of this data is stored.
TEST_F(LeiautesTest, ALayoutNamingAFieldTheDataLacksIsRefused) {
    // The data has two columns and one row. With a single row the sum equals the row's value,
    // which the count of printed texts relies on further down.
    report::MemoryPipeline dados({"NOME", "VALOR"});
    dados.appendRow({"a", QVariant::fromValue(db::Decimal::fromText(u"1732997.34"))});
    // The field check needs data to compare with, so the report is given the pipeline under the
    // name the layouts use.
    relatorio.setPipeline("dados", &dados);
    // Builds a layout whose total and detail label can name different fields, so that each case
    // breaks one of the two places and leaves the other valid.
    auto leiaute = [](const QString& campoTotal, const QString& campoDetalhe) {
        report::ReportDef d = definicao("IMPORTADO");
        d.pipeline = "dados";
        // A sum over campoTotal. The field is named in the variable and not in the element that
        // prints it, so the refusal speaks of the total.
        d.variables.push_back({"TotalGeral", report::VariableKind::Sum, {}, campoTotal, {}, false, {}});
        report::ElementDef valor;
        valor.kind = report::ElementKind::Field;
        valor.name = "ppDBText3";
        valor.field = campoDetalhe;
        valor.displayFormat = "#,0.00;-#,0.00";
        valor.width = 30;
        valor.height = 4;
        d.addBand(report::BandKind::Detail, 5).elements.push_back(valor);
        // Copied from the detail label to share its size and number format; the kind, name and
        // variable are what turn it into the printed total.
        report::ElementDef total = valor;
        total.kind = report::ElementKind::Variable;
        total.name = "ppTotalGeral";
        total.variable = "TotalGeral";
        d.addBand(report::BandKind::Summary, 5).elements.push_back(total);
        return report::saveTemplate(d);
    };
    const QString rtm = pasta() + "leiautes_campos.RTM";
    // Returns nothing because a fatal gtest assertion can only be used in a void function.
    auto grava = [&](const QByteArray& bytes) {
        QFile f(rtm);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    gerenciador->PreencheRelatorios();
    // The first layout has a valid total and a detail label on a missing field, so the message
    // names the element; the second is the reverse, and the message names the total.
    const std::vector<std::pair<QByteArray, QString>> recusados = {
        {leiaute("VALOR", "VL_EMPENHO"), R"(Campo "VL_EMPENHO" do elemento "ppDBText3" não existe em "dados")"},
        {leiaute("VL_EMPENHO", "VALOR"), R"(Campo "VL_EMPENHO" do total "TotalGeral" não existe em "dados")"},
    };
    for (const auto& [bytes, recusa] : recusados) {
        grava(bytes);
        interacao.arquivos = {rtm};
        interacao.textos = {QString("De outro relatorio")};
        try {
            gerenciador->CarregarDeArquivo();
            ADD_FAILURE() << "stored";
        } catch (const report::ReportError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), recusa);
        }
        EXPECT_TRUE(linhas().empty());
        // A refused layout leaves no pending row and, as the next check shows, does not replace
        // the definition the report had.
        EXPECT_EQ(gerenciador->cdsItem.changeCount(), 0);
        EXPECT_EQ(tituloDe(relatorio), "EMBUTIDO");
    }

    grava(leiaute("VALOR", "VALOR"));
    interacao.arquivos = {rtm};
    interacao.textos = {QString("Deste relatorio")};
    EXPECT_TRUE(gerenciador->CarregarDeArquivo());
    ASSERT_EQ(linhas().size(), 1u);
    // The value appears twice, once in the detail band and once as the total of the single row,
    // both through the same format.
    EXPECT_EQ(relatorio.generate().texts(0).count("1.732.997,34"), 2) << relatorio.generate().texts(0).join('|').toStdString();

    // Stored before the check (or by another program), made the default: refused when it prints.
    {
        // No WHERE clause is needed: the table holds just the layout imported above.
        db::Statement st(owner(), "UPDATE RB_RELATORIOS SET PADRAO = 'S', LAYOUT = :LAYOUT");
        st.bind("LAYOUT", leiaute("VL_EMPENHO", "VALOR"));
        st.execute();
    }
    // Loading does not raise for a missing field, so the call stands outside the try block; the
    // refusal is expected from generate.
    dmRelatorios().CarregaLayoutPadrao({&relatorio}, "TFrmListaEmpenhos", relatorio);
    try {
        relatorio.generate();
        ADD_FAILURE() << "printed";
    } catch (const report::ReportError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), R"(Campo "VL_EMPENHO" do total "TotalGeral" não existe em "dados")");
    }
    QFile::remove(rtm);
}

TEST_F(LeiautesTest, PadraoKeepsOneDefaultAndOriginalClearsIt) {
    insere("A", "a", "S");
    insere("B", "b");
    // This temporary manager has read no rows, so the name cannot be found and the result is
    // false.
    EXPECT_FALSE(GerenciadorLeiautes(dm_->Conexao, interacao).Padrao("A"));  // nothing read: nothing done

    gerenciador->PreencheRelatorios();
    // Marking B also takes the mark from A, so the pair never shows two defaults.
    EXPECT_TRUE(gerenciador->Padrao("B"));
    EXPECT_EQ(nomesDaLista(), (QStringList{"A|N", "B|S"}));
    // An empty name marks no row and so clears the default that was there.
    EXPECT_TRUE(gerenciador->Padrao({}));
    EXPECT_EQ(nomesDaLista(), (QStringList{"A|N", "B|N"}));
    // None of these changes asks or announces anything, unlike Original below.
    EXPECT_EQ(dialogs.count(), 0u);

    gerenciador->Padrao("A");
    gerenciador->PreencheRelatorios();
    // Original asks first; No keeps the default and gives false.
    dialogs.answer(ui::mrNo);
    EXPECT_FALSE(gerenciador->Original());
    EXPECT_EQ(dialogs.last().text, "Tem certeza que deseja voltar o Layout Original ?");
    EXPECT_EQ(nomesDaLista(), (QStringList{"A|S", "B|N"}));
    dialogs.answer(ui::mrYes);
    EXPECT_TRUE(gerenciador->Original());
    EXPECT_EQ(nomesDaLista(), (QStringList{"A|N", "B|N"}));

    gerenciador->Ok();
    EXPECT_EQ(dialogs.last().text, QString::fromUtf8("Informações salvas com sucesso!"));
}

// A refused apply rolls back and leaves nothing pending: the next action is saved alone. Ok names a
// change of its own that is refused.
TEST_F(LeiautesTest, FailedApplyRollsBackAndOkNamesIt) {
    // The test database refuses the name "Falha".
    owner().execute(
        "CREATE TRIGGER RECUSA_FALHA FOR RB_RELATORIOS BEFORE INSERT OR UPDATE AS BEGIN "
        "IF (NEW.NOME = 'Falha') THEN NEW.TIPO = NULL; END");
    gerenciador->PreencheRelatorios();
    interacao.textos = {QString("Falha")};
    // The trigger blanks TIPO when the name is "Falha", so this insert is refused by the database
    // and not by a check of the manager. The prompt itself goes through as usual.
    gerenciador->NovoRelatorio();
    EXPECT_TRUE(linhas().empty());
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    // Kept as a base line: the number of messages for one failure is not fixed, but the good save
    // that follows must add none.
    const std::size_t caixas = dialogs.count();
    EXPECT_GE(caixas, 1u);  // the database's message through the error handler
    EXPECT_EQ(gerenciador->cdsItem.changeCount(), 0);

    interacao.textos = {QString("Boa")};
    // Had the refused row stayed pending, this save would send it again and fail with it.
    gerenciador->NovoRelatorio();
    ASSERT_EQ(linhas().size(), 1u);
    EXPECT_EQ(linhas()[0].nome, "Boa");
    EXPECT_EQ(dialogs.count(), caixas);
    EXPECT_EQ(nomesDaLista(), QStringList{"Boa|N"});

    // The dataset is edited directly, leaving a change pending that none of the manager's actions
    // has sent, which is what Ok has to apply.
    gerenciador->cdsItem.first();
    gerenciador->cdsItem.edit();
    gerenciador->cdsItem.fieldByName("NOME").setAsString("Falha");
    gerenciador->cdsItem.post();
    gerenciador->Ok();
    EXPECT_EQ(dialogs.last().text, QString::fromUtf8("Ocorreu algum erro! O layout não foi salvo!"));
    EXPECT_EQ(linhas()[0].nome, "Boa");
    // The failed Ok drops its change, too, so it is not tried again later.
    EXPECT_EQ(gerenciador->cdsItem.changeCount(), 0);
}

// ---- loading the default layout

TEST_F(LeiautesTest, CarregaLayoutPadraoLoadsTheDefaultOrKeepsTheLayout) {
    insere("A", "NAO PADRAO");
    // The layout is stored but not marked as default, so the report keeps the one it was built
    // with.
    dmRelatorios().CarregaLayoutPadrao({&relatorio}, "TFrmListaEmpenhos", relatorio);
    EXPECT_EQ(tituloDe(relatorio), "EMBUTIDO");

    gerenciador->PreencheRelatorios();
    gerenciador->Padrao("A");
    // The form name is given in lower case here and still finds the row, so the match does not
    // depend on case.
    dmRelatorios().CarregaLayoutPadrao({&relatorio}, "tfrmlistaempenhos", relatorio);
    EXPECT_EQ(tituloDe(relatorio), "NAO PADRAO");
    // The component's name survives the load even though the definition around it is replaced.
    EXPECT_EQ(relatorio.definition().name, "Relatorio");
    EXPECT_EQ(relatorio.generate().texts(0), QStringList{"NAO PADRAO"});

    // No footer stamp while DATAHORAREL is not "S".
    const report::BandDef* rodape = relatorio.definition().findBand(report::BandKind::PageFooter);
    ASSERT_NE(rodape, nullptr);
    // The footer still has the height that definicao gave it, so the load neither stamped nor
    // enlarged it.
    EXPECT_DOUBLE_EQ(rodape->height, 6);
    EXPECT_TRUE(rodape->elements.empty());

    // A layout that cannot be read raises.
    owner().execute("UPDATE RB_RELATORIOS SET LAYOUT = 'lixo'");
    EXPECT_THROW(dmRelatorios().CarregaLayoutPadrao({&relatorio}, "TFrmListaEmpenhos", relatorio),
                 report::ReportError);
}

TEST_F(LeiautesTest, FooterStampOnEveryFooterOnceWhenTheClientAsks) {
    owner().execute("UPDATE CADCLI SET DATAHORAREL = 'S'");
    // A footer of 25 is already tall enough for the stamp, against the 6 of the other report; the
    // two heights test both outcomes of the enlargement.
    report::Report outro(definicao("OUTRO", 25));
    dmRelatorios().CarregaLayoutPadrao({&relatorio, &outro}, "TFrmListaEmpenhos", relatorio);
    // Called a second time on purpose: a stamp added on each load would leave four elements in the
    // footer instead of two.
    dmRelatorios().CarregaLayoutPadrao({&relatorio, &outro}, "TFrmListaEmpenhos", relatorio);
    const QString versao = TdmRelatorios::VersaoExe();
    EXPECT_EQ(versao.split('.').size(), 4);

    const QString hoje = QDate::currentDate().toString("dd/MM/yyyy");
    for (report::Report* r : {&relatorio, &outro}) {
        const report::BandDef* rodape = r->definition().findBand(report::BandKind::PageFooter);
        ASSERT_NE(rodape, nullptr);
        // Two labels make up the stamp: the date and time, then the program's file name with its
        // version.
        ASSERT_EQ(rodape->elements.size(), 2u);
        const report::ElementDef& data = rodape->elements[0];
        EXPECT_TRUE(data.text.startsWith(hoje + " ")) << data.text.toStdString();
        EXPECT_EQ(data.font.family, "Roman 20cpi");
        EXPECT_DOUBLE_EQ(data.font.size, 7);
        EXPECT_DOUBLE_EQ(data.y, 6);
        EXPECT_DOUBLE_EQ(data.x, 20);
        EXPECT_EQ(rodape->elements[1].text,
                  QFileInfo(QCoreApplication::applicationFilePath()).fileName() + " " + versao + " - 7350");
        EXPECT_TRUE(rodape->elements[1].text.endsWith("7350"));
    }
    // The footer of 6 grows to 10 to hold labels placed at 6, while the one of 25 keeps its
    // height.
    EXPECT_DOUBLE_EQ(relatorio.definition().findBand(report::BandKind::PageFooter)->height, 10);
    EXPECT_DOUBLE_EQ(outro.definition().findBand(report::BandKind::PageFooter)->height, 25);
    const QStringList textos = relatorio.generate().texts(0);
    EXPECT_EQ(textos.filter(hoje).size(), 1);
}

// ---- opening the manager

class GerenciadorTelaTest : public LeiautesTest {
  protected:
    void SetUp() override {
        LeiautesTest::SetUp();
        if (HasFatalFailure()) return;
        // The setter hands back the handler it replaces, kept here for TearDown. The new handler
        // gives the form the scripted interaction, calls FormShow itself and then runs the script,
        // so a script starts with the list already read.
        anterior_ = TdmRelatorios::setExibeGerenciador([this](TFRelatorio& form) {
            form.setInteracao(&interacao);
            form.FormShow();
            if (roteiro) roteiro(form);
        });
    }
    void TearDown() override {
        // The handler is shared by the whole class and this one captures the fixture, so leaving
        // it installed would let a later test call into a destroyed object.
        TdmRelatorios::setExibeGerenciador(anterior_);
        LeiautesTest::TearDown();
    }

    // May stay empty; then opening the manager does no more than show the form.
    std::function<void(TFRelatorio&)> roteiro;

  private:
    TdmRelatorios::ExibeGerenciador anterior_;
};

TEST_F(GerenciadorTelaTest, TemporaryCopyGivesTheOriginalTheCurrentLayout) {
    relatorio.setDefinition(definicao("ATUAL"));
    bool mostrou = false;
    roteiro = [&](TFRelatorio& form) {
        mostrou = true;
        // The form receives the name in upper case although the caller gave it in mixed case.
        EXPECT_EQ(form.Formulario, "TFRMLISTAEMPENHOS");
        EXPECT_EQ(form.windowTitle(), "VENK 8.0");
    };
    dmRelatorios().AbreGerenciador("TFrmListaEmpenhos", "LISTA", relatorio, original);
    EXPECT_TRUE(mostrou);
    // The copy's file name is built from the second argument: "LISTA" gives RELTMP_LISTA.
    const QString f = Retorna_Caminho("RTM") + "TMP/RELTMP_LISTA";
    ASSERT_TRUE(QFile::exists(f));
    EXPECT_EQ(tituloDe(report::Report(report::loadTemplateFile(f))), "ATUAL");
    // The original now holds what the report had when the manager was opened, "ATUAL", and no
    // longer its own layout.
    EXPECT_EQ(tituloDe(original), "ATUAL");
    EXPECT_EQ(original.definition().name, "Relatorio");

    // A file where the copy must go: the replacement fails and nothing is shown.
    QDir(Retorna_Caminho("RTM") + "TMP/RELTMP_PASTA").removeRecursively();
    // A directory with a child in it stands at the target path, so a file cannot take its place.
    ASSERT_TRUE(QDir().mkpath(Retorna_Caminho("RTM") + "TMP/RELTMP_PASTA/x"));
    mostrou = false;
    EXPECT_ANY_THROW(dmRelatorios().AbreGerenciador("TFrmListaEmpenhos", "PASTA", relatorio, original));
    // The copy is made before the window appears, so its failure keeps the window from opening.
    EXPECT_FALSE(mostrou);

    // An empty name skips the copy: the original keeps its layout.
    report::Report outro(definicao("OUTRO ORIGINAL"));
    dmRelatorios().AbreGerenciador("TFrmListaEmpenhos", "", relatorio, outro);
    EXPECT_EQ(tituloDe(outro), "OUTRO ORIGINAL");
}

TEST_F(GerenciadorTelaTest, FormListsPreviewsAndActsOnTheSelectedItem) {
    insere("Primeiro", "PRIMEIRO", "S");
    insere("Segundo", "SEGUNDO");
    roteiro = [&](TFRelatorio& form) {
        // A fatal assertion inside the lambda leaves only the lambda; the checks after
        // AbreGerenciador still run.
        ASSERT_EQ(form.lvRelatorios->topLevelItemCount(), 2);
        // Column 0 holds the name and column 2 the default mark.
        EXPECT_EQ(form.lvRelatorios->topLevelItem(0)->text(2), "S");
        EXPECT_EQ(form.itemSelecionado(), "");

        // Selecting loads the stored layout into the managed report and previews it; the buttons
        // that follow act on this item.
        form.selecionaItem("Segundo");
        EXPECT_EQ(tituloDe(relatorio), "SEGUNDO");
        EXPECT_EQ(form.paginasVisualizadas(), 1);
        form.btnZM->click();
        EXPECT_EQ(form.zoom(), 105);

        form.BtnPadrao->click();
        // "Segundo" is row 1 by name; the mark moves to it and row 0 loses its own.
        EXPECT_EQ(form.lvRelatorios->topLevelItem(1)->text(2), "S");
        EXPECT_EQ(form.lvRelatorios->topLevelItem(0)->text(2), "N");

        form.selecionaItem("Primeiro");
        interacao.textos = {QString("Renomeado")};
        form.Renomear1->trigger();
        // The new name still sorts before "Segundo", so the renamed layout is found in row 0.
        EXPECT_EQ(form.lvRelatorios->topLevelItem(0)->text(0), "Renomeado");

        dialogs.answer(ui::mrYes);
        // The layout just renamed is still the selected one. Its deletion also empties the
        // preview, which would otherwise show a layout that is gone.
        form.BtnExcluir->click();
        EXPECT_EQ(form.lvRelatorios->topLevelItemCount(), 1);
        EXPECT_EQ(form.paginasVisualizadas(), 0);

        dialogs.answer(ui::mrYes);
        form.btnOriginal->click();
        EXPECT_EQ(dialogs.last().text,
                  QString::fromUtf8("Layout Padrão Restaurado Com Sucesso! será Necessário "
                                    "Fechar a Tela Anterior..."));
        EXPECT_EQ(form.lvRelatorios->topLevelItem(0)->text(2), "N");

        interacao.textos = {QString("Novo")};
        // The new layout is made from the original report and loaded into the managed one, which
        // explains both title checks at the end.
        form.BtnNovo->click();
        EXPECT_EQ(form.lvRelatorios->topLevelItemCount(), 2);
        form.btnSair->click();
    };
    dmRelatorios().AbreGerenciador("TFrmListaEmpenhos", "", relatorio, original);
    const auto r = linhas();
    ASSERT_EQ(r.size(), 2u);
    // The surviving row was inserted earlier and so has the lower number; "Primeiro" was renamed
    // and then deleted.
    EXPECT_EQ(r[0].nome, "Segundo");
    EXPECT_EQ(r[1].nome, "Novo");
    EXPECT_EQ(tituloDe(report::Report(report::loadTemplate(r[1].leiaute))), "ORIGINAL");
    // The managed report holds the layout loaded last.
    EXPECT_EQ(tituloDe(relatorio), "ORIGINAL");
}

// Another workstation renamed a layout after this window read it: the window's rename is refused, and
// the refused change is dropped and the list read again, so the window's next action is saved for
// itself and not rolled back with a replay of the refused rename.
TEST_F(GerenciadorTelaTest, AfterARefusalTheWindowsNextActionIsItsOwn) {
    // One follow-up action after a refused rename: faz runs it in the window, and confere checks
    // the table once the window is done. Each check also requires the name "Da Estacao A", which
    // fails if the refused "Da Janela" was sent again.
    struct Caso {
        const char* acao;
        std::function<void(TFRelatorio&)> faz;
        std::function<void()> confere;  // the database after the action
    };
    const std::vector<Caso> casos = {
        {"Copiar",
         [&](TFRelatorio& form) {
             interacao.textos = {QString("Copia")};
             form.Copiar1->trigger();
         },
         [&] {
             const auto r = linhas();
             ASSERT_EQ(r.size(), 2u);
             EXPECT_EQ(r[0].nome, "Da Estacao A");
             EXPECT_EQ(r[1].nome, "Copia");
             EXPECT_EQ(r[1].leiaute, r[0].leiaute);
         }},
        {"Padrão", [&](TFRelatorio& form) { form.BtnPadrao->click(); },
         [&] {
             const auto r = linhas();
             ASSERT_EQ(r.size(), 1u);
             EXPECT_EQ(r[0].nome, "Da Estacao A");
             EXPECT_EQ(r[0].padrao, "S");
         }},
        {"Alterar",
         [&](TFRelatorio& form) {
             interacao.editor = [](report::Report& rel) { rel.setDefinition(definicao("ALTERADO")); };
             dialogs.answer(ui::mrYes);
             form.BtnAlterar->click();
         },
         [&] {
             const auto r = linhas();
             ASSERT_EQ(r.size(), 1u);
             EXPECT_EQ(r[0].nome, "Da Estacao A");
             EXPECT_EQ(tituloDe(report::Report(report::loadTemplate(r[0].leiaute))), "ALTERADO");
         }},
    };
    db::Connection outra(dm_->Conexao.params());
    outra.connect();
    InteracaoRoteirizada interacaoA;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.acao);
        // Each case starts from one fresh row and no recorded messages, so the counts in the
        // script do not depend on the case before.
        owner().execute("DELETE FROM RB_RELATORIOS");
        insere("Igual", "UM");
        dialogs.clear();
        roteiro = [&](TFRelatorio& form) {
            // Station A acts inside the script because FormShow has read the list by then;
            // renaming earlier would give the window the current row and no conflict.
            GerenciadorLeiautes a(outra, interacaoA);
            a.Formulario = gerenciador->Formulario;
            a.Relatorio = &relatorio;
            a.Rel_Original = &original;
            a.PreencheRelatorios();
            interacaoA.textos = {QString("Da Estacao A")};
            ASSERT_EQ(a.Renomear("Igual"), std::optional<QString>("Da Estacao A"));

            // The window still lists the old name, which is why this selection works.
            form.selecionaItem("Igual");
            interacao.textos = {QString("Da Janela")};
            form.Renomear1->trigger();
            ASSERT_EQ(dialogs.count(), 1u);
            EXPECT_TRUE(dialogs.last().text.contains(QString::fromUtf8("alterado ou excluído por outro usuário")))
                << dialogs.last().text.toStdString();
            // The list as stored now, nothing selected, nothing pending.
            ASSERT_EQ(form.lvRelatorios->topLevelItemCount(), 1);
            EXPECT_EQ(form.lvRelatorios->topLevelItem(0)->text(0), "Da Estacao A");
            EXPECT_EQ(form.itemSelecionado(), "");
            EXPECT_EQ(form.gerenciador().cdsItem.changeCount(), 0);

            // The refusal cleared the selection, so the layout has to be picked again, under the
            // name now stored.
            form.selecionaItem("Da Estacao A");
            const std::size_t antes = dialogs.count();
            c.faz(form);
            // Messages as such are allowed, since Alterar asks a question; what must not appear is
            // an error.
            for (std::size_t i = antes; i < dialogs.count(); ++i)
                EXPECT_NE(dialogs.shown()[i].type, ui::DlgType::Error) << dialogs.shown()[i].text.toStdString();
            form.BtnOK->click();
            EXPECT_EQ(dialogs.last().text, QString::fromUtf8("Informações salvas com sucesso!"));
            form.btnSair->click();
        };
        dmRelatorios().AbreGerenciador("TFrmListaEmpenhos", "", relatorio, original);
        c.confere();
    }
}

// Selecting a stored layout that cannot be read: the application's exception handler tells the
// error; the preview stays empty and the status bar does not take the error's text.
TEST_F(GerenciadorTelaTest, UnreadableLayoutGoesToTheExceptionHandler) {
    insere("Bom", "BOM");
    const int codigo = insere("Quebrado", "X");
    // The text is no layout, so the row can still be listed but fails when its layout is loaded.
    db::Statement(owner(), QString("UPDATE RB_RELATORIOS SET LAYOUT = 'lixo' WHERE CODIGO = %1").arg(codigo))
        .execute();
    roteiro = [&](TFRelatorio& form) {
        // A readable layout is shown first so that the preview has a page; the zero afterwards
        // then proves it was emptied and not just never filled.
        form.selecionaItem("Bom");
        EXPECT_EQ(form.paginasVisualizadas(), 1);
        const std::size_t antes = dialogs.count();
        form.selecionaItem("Quebrado");
        EXPECT_EQ(form.paginasVisualizadas(), 0);
        EXPECT_TRUE(form.ppStatus->text().isEmpty()) << form.ppStatus->text().toStdString();
        // The error is told once, through a dialog, and the exception does not leave the selection
        // call.
        ASSERT_EQ(dialogs.count(), antes + 1);
        EXPECT_TRUE(dialogs.last().text.contains(QString::fromUtf8("Modelo de relatório inválido")))
            << dialogs.last().text.toStdString();
        form.btnSair->click();
    };
    dmRelatorios().AbreGerenciador("TFrmListaEmpenhos", "", relatorio, original);
}

// ---- the layout designer behind "Alterar"

TEST_F(LeiautesTest, AlterarInTheDesignerStoresTheMovedLabelOnYes) {
    insere("Editavel", "EDITAVEL");
    gerenciador->PreencheRelatorios();
    // Here the scripted editor drives the real designer with mouse events, so the whole way from a
    // drag to the stored bytes is covered.
    interacao.editor = [](report::Report& rel) {
        report::ReportDesigner designer(rel);
        designer.resize(1200, 900);
        report::DesignerCanvas* canvas = designer.canvas();
        report::LayoutDesign& d = designer.design();
        // The first band in design order is the title; the value is its index among the bands, and
        // {titulo, 0} addresses its first element.
        const int titulo = d.bandOrder().front();
        // Drag the title label 10 mm to the right, then make its band 4 mm taller.
        const QRectF r = d.elementRect({titulo, 0});
        // Element rectangles are in millimetres and mouse events in pixels, so each point passes
        // through toWidget and is rounded to a whole pixel. The checks at the end still expect
        // exactly 10 and 4 mm.
        const QPoint de = canvas->toWidget(r.center()).toPoint();
        const QPoint para = canvas->toWidget(r.center() + QPointF(10, 0)).toPoint();
        QTest::mousePress(canvas, Qt::LeftButton, {}, de);
        QTest::mouseMove(canvas, para);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, para);
        // The bar's position is read after the first drag; pulling it down by 4 resizes the band
        // and leaves the label's place alone.
        const QPointF barra = d.bandBar(titulo).center();
        QTest::mousePress(canvas, Qt::LeftButton, {}, canvas->toWidget(barra).toPoint());
        QTest::mouseMove(canvas, canvas->toWidget(barra + QPointF(0, 4)).toPoint());
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, canvas->toWidget(barra + QPointF(0, 4)).toPoint());
        // Undo followed by redo must give back the same design; a redo that lost the resize would
        // show as a height of 10 instead of 14.
        designer.action("Desfazer")->trigger();
        designer.action("Refazer")->trigger();
        designer.accept();
    };
    dialogs.answer(ui::mrYes);
    gerenciador->Alterar("Editavel");
    EXPECT_EQ(interacao.edicoes, 1);
    EXPECT_EQ(dialogs.last().text,
              QString::fromUtf8("Deseja Salvar as Alterações feitas no Relatório Selecionado?"));

    // The stored layout prints the label at its new place, in the taller band.
    report::Report impresso(report::loadTemplate(linhas()[0].leiaute));
    const report::BandDef* titulo = impresso.definition().findBand(report::BandKind::Title);
    ASSERT_TRUE(titulo);
    // The band started at 10 and was made 4 taller.
    EXPECT_DOUBLE_EQ(titulo->height, 14);
    const report::PageModel paginas = impresso.generate();
    const report::PageItem* item = paginas.findText(0, "Titulo");
    ASSERT_TRUE(item);
    // The label had no offset of its own, so its printed position is the page margin plus the 10
    // mm of the drag.
    EXPECT_DOUBLE_EQ(item->rect.x(), impresso.definition().page.marginLeft + 10);
    EXPECT_EQ(item->text, "EDITAVEL");
}

TEST_F(LeiautesTest, AlterarOnAnUnreadableLayoutNeverOpensTheDesigner) {
    const int codigo = insere("Quebrado", "X");
    db::Statement(owner(), QString("UPDATE RB_RELATORIOS SET LAYOUT = 'lixo' WHERE CODIGO = %1").arg(codigo))
        .execute();
    gerenciador->PreencheRelatorios();
    // The error reaches the caller as an exception, and the count of edits after it shows that the
    // designer was not entered.
    try {
        gerenciador->Alterar("Quebrado");
        ADD_FAILURE() << "an unreadable layout was opened";
    } catch (const report::ReportError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QString::fromUtf8("Modelo de relatório inválido")))
            << e.what();
    }
    EXPECT_EQ(interacao.edicoes, 0);
}

// ---- the built-in layouts against their data

class LeiautesEmbutidosTest : public RelatorioFixture {
  protected:
    void SetUp() override {
        RelatorioFixture::SetUp();
        if (HasFatalFailure()) return;
        // These layouts are checked against the demo's data, so the fixture connects to it instead
        // of preparing layouts of its own.
        conectaDemo();
    }
};

// Every report of the gallery (the dispatcher's lists, the parameterised reports, the special funds),
// built and printed as the program does on the demo: none names a field its data lacks, which the
// print would refuse.
TEST_F(LeiautesEmbutidosTest, EveryBuiltInLayoutHasTheFieldsItPrints) {
    // The printed files go to a folder that is removed when the test ends.
    QTemporaryDir pasta;
    const std::vector<galeria::ItemGaleria> itens = galeria::Imprime(*dm_, pasta.path(), 3);
    // Without a lower bound an empty gallery would pass, since the loop below would have nothing
    // to check. The bound on printed items at the end does the same for reports that produced no
    // file.
    ASSERT_GT(itens.size(), 50u);
    int impressos = 0;
    for (const galeria::ItemGaleria& item : itens) {
        impressos += !item.arquivos.isEmpty();
        // Both fragments are required, as in 'Campo "X" ... não existe', so that other messages of
        // a report do not count as a missing field.
        for (const QString& m : item.mensagens)
            EXPECT_FALSE(m.contains(QString::fromUtf8("Campo \"")) && m.contains(QString::fromUtf8("não existe")))
                << item.legenda.toStdString() << ": " << m.toStdString();
    }
    EXPECT_GT(impressos, 50);
}

// The commitments listing's layout changes with its choices: each grouping option (the supplier's has
// no name field) and each kind of listing prints with the fields its statement brings.
TEST_F(LeiautesEmbutidosTest, TheCommitmentsListingHasTheFieldsOfEveryChoice) {
    std::vector<SelecaoEmpenhos> selecoes;
    // One selection per grouping option, each with "Entidade" as second level and the other levels
    // blank, so an option whose fields are missing is not hidden by the rest.
    for (const OpcaoAgrupamento& o : OpcoesAgrupamento()) {
        SelecaoEmpenhos s;
        s.agrupamento = {o.legenda, "Entidade", "", "", "", ""};
        s.discriminacao = true;
        selecoes.push_back(s);
    }
    for (TipoListagem tipo : {TipoListagem::Liquidado, TipoListagem::Pago}) {
        SelecaoEmpenhos s;
        s.tipo = tipo;
        // All six levels are filled, so the two remaining kinds of listing are tried with the
        // fullest layout these selections ask for.
        s.agrupamento = {"Unidade", QString::fromUtf8("Função"), "Programa", "Elemento", "Fonte Grupo", "CPF"};
        selecoes.push_back(s);
    }
    for (const SelecaoEmpenhos& s : selecoes) {
        SCOPED_TRACE(s.agrupamento.front().toStdString() + " " + std::to_string(int(s.tipo)));
        CapturaRelatorios captura(*dm_);
        ListagemEmpenhos listagem(*dm_);
        // The refusal is caught inside the loop, so one failing choice is reported with its trace
        // and the others are still tried.
        try {
            EXPECT_EQ(listagem.Executa(s), ListagemEmpenhos::Resultado::Impresso);
        } catch (const report::ReportError& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// A picture of the designer on the commitments listing's built-in layout, for a look; written only
// when ORDAX_SCREENSHOT_DIR names a folder (run under a real display: xvfb-run).
TEST(Screenshots, DesignerOnTheCommitmentsListing) {
    const QString pasta = qEnvironmentVariable("ORDAX_SCREENSHOT_DIR");
    // The skip returns from the test, so an ordinary run creates neither folder nor window.
    if (pasta.isEmpty()) GTEST_SKIP() << "ORDAX_SCREENSHOT_DIR not set";
    QDir().mkpath(pasta);
    report::Report relatorio(DefinicaoListagemEmpenhos());
    QElapsedTimer relogio;
    // Started before the designer is built, so the printed time covers construction as well as
    // showing.
    relogio.start();
    report::ReportDesigner designer(relatorio);
    designer.show();
    // A grab before the window is exposed could catch it unpainted.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&designer));
    std::cout << "designer shown in " << relogio.elapsed() << " ms\n";
    report::LayoutDesign& d = designer.design();
    // Takes the band in the middle of the order: with five bands, 5 / 2 gives position 2, the
    // third.
    const int detalhe = d.bandOrder()[d.bandOrder().size() / 2];
    // Selects the band's first element so that the picture shows a selection; an empty band has no
    // element 0, hence the check.
    if (!d.definition().bands[std::size_t(detalhe)].elements.empty()) d.select({{detalhe, 0}});
    // The selection was made on the design directly, so the canvas signal is emitted by hand to
    // let its listeners catch up before the canvas is redrawn.
    emit designer.canvas()->designChanged();
    designer.canvas()->refresh();
    ASSERT_TRUE(designer.grab().save(pasta + QStringLiteral("/designer_listagem_empenhos.png")));
}

}  // namespace

// The demo municipality through every built writer: the monthly set of the prefeitura, the câmara
// and the health fund writes no error and its bank balances agree with the movements of the other
// files; the annual set shows only the pension institute's planted fault; the pension institute's
// own monthly set shows its faults.

#include "demo_fixture.h"

#include <QElapsedTimer>

namespace {

std::string juntas(const std::vector<std::string>& linhas) {
    std::string s;
    for (const std::string& l : linhas) s += l + '\n';
    return s;
}

class DemoExportTest : public DemoRunFixture {
  protected:
    struct Execucao {
        ExecucaoGeracao::Resultado resultado = ExecucaoGeracao::Resultado::Parado;
        std::vector<std::string> erros;         // log rows with status ERRO
        std::vector<std::string> divergencias;  // bank-balance rows that do not agree
        bool avisouDivergencia = false;         // "Saldo dos Arquivos Gerados com divergencias!"
        std::string todos;                      // every log row, for failure messages
    };

    Execucao colhe(ExecucaoGeracao::Resultado resultado) {
        Execucao e;
        e.resultado = resultado;
        for (const courttest::LogRow& r : courttest::logRows(*kit_)) {
            const std::string linha = textoLog({r}).front();
            e.todos += linha + '\n';
            if (r.status == QLatin1String("ERRO")) e.erros.push_back(linha);
        }
        for (const ui::MessageRequest& m : dialogs_.shown())
            if (m.text.contains(QStringLiteral("Saldo dos Arquivos Gerados com divergencias!")))
                e.avisouDivergencia = true;
        dialogs_.clear();
        e.divergencias = divergencias();
        return e;
    }

    Execucao mensal(int empresa, int mes) { return colhe(mensalCompleto(empresa, mes)); }
};

// January and July have passes of their own in some writers (openings, the half-year files).
TEST_F(DemoExportTest, CleanEntitiesWriteEveryFileWithoutErrors) {
    QElapsedTimer t;
    t.start();
    for (int empresa = 1; empresa <= 3; ++empresa) {
        for (int mes : {1, 3, 7}) {
            SCOPED_TRACE(QStringLiteral("entidade %1, mês %2").arg(empresa).arg(mes).toStdString());
            const Execucao e = mensal(empresa, mes);
            ASSERT_EQ(e.resultado, ExecucaoGeracao::Resultado::Concluido) << e.todos;
            EXPECT_TRUE(e.erros.empty()) << juntas(e.erros);

            // The bank balances agree with the movements of the other files.
            EXPECT_TRUE(e.divergencias.empty()) << juntas(e.divergencias);
            EXPECT_FALSE(e.avisouDivergencia);
            // Every built writer wrote its file (IDE and ORGAO carry no period in their names).
            for (const QString& codigo : construidos(EscritoresMensais())) {
                const QString nome =
                    codigo + (codigo == u"IDE" || codigo == u"ORGAO"
                                  ? QString()
                                  : QStringLiteral("%1").arg(mes, 2, 10, QChar(u'0')) + QStringLiteral("25"));
                EXPECT_TRUE(
                    QFile::exists(saida_ + QStringLiteral("BALANCETE/") + nome + QStringLiteral(".TXT")))
                    << nome.toStdString();
            }
        }
    }

    // The annual set covers every entity: only the pension institute's missing unit code shows.
    const Execucao anual = colhe(executaAnual(construidos(EscritoresAnuais()), opcoesCompletas));
    EXPECT_EQ(anual.resultado, ExecucaoGeracao::Resultado::Concluido) << anual.todos;
    EXPECT_EQ(
        juntas(anual.erros),
        "ERRO | UOC2025.TXT | Código da Unidade | 4 | O código da unidade INSTITUTO DE PREVIDÊNCIA DOS "
        "SERVIDORES DE SÃO JOÃO DO PIQUIRI não pode ser vazio\n"
        "ERRO | UOC2025.TXT | Código da Unidade | 4 | O código da unidade não pode ser igual a zero.\n"
        // The same blank unit, on the institute's revenue lines of the budget law.
        "ERRO | REC2025.TXT | Código da Unidade | 24 | O código da unidade  não pode ser vazio\n"
        "ERRO | REC2025.TXT | Código da Unidade | 24 | O código da unidade não pode ser igual a zero.\n");
    std::printf("[ demo     ] export of the clean entities: %lld ms\n", static_cast<long long>(t.elapsed()));
}

// The pension institute's planted faults reach the files: no unit code, a controller whose CPF
// fails its check digits and a unit without an expense authoriser.
TEST_F(DemoExportTest, PensionInstituteLogsItsFaults) {
    const Execucao e = mensal(demo::DemoGenerator::faultyEntity, 3);
    ASSERT_EQ(e.resultado, ExecucaoGeracao::Resultado::Concluido) << e.todos;
    auto tem = [&](const std::string& trecho) {
        return std::any_of(e.erros.begin(), e.erros.end(),
                           [&](const std::string& l) { return l.find(trecho) != std::string::npos; });
    };
    EXPECT_TRUE(tem("UOC0325.TXT | Código da Unidade | ")) << e.todos;
    EXPECT_TRUE(tem("UOC0325.TXT | CPF | ")) << e.todos;
    EXPECT_TRUE(tem("CPF do CONTROLE INTERNO esta inválido. Código da Empresa/Responsável: 4/")) << e.todos;
    EXPECT_TRUE(tem("EMP0325.TXT | CPF do Responsável pelo Empenho | ")) << e.todos;
    EXPECT_TRUE(tem("LQD0325.TXT | Nome do Responsável pela Liquidação | ")) << e.todos;
}

}  // namespace

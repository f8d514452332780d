#include "common/data_consulta.h"
#include "platform/widgets/scripted_dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

const QString kRotulo = QString::fromUtf8("Data de Referência");

QString recusa(const char* texto, const char* dica) {
    return QString::fromUtf8("O campo \"Data de Referência\" não aceita \"%1\": %2.")
        .arg(QString::fromUtf8(texto), QString::fromUtf8(dica));
}

const char* const kIncompleta =
    "digite uma data completa, com dia, mês e ano de quatro algarismos, como 31/12/2025";

// A date for a query is taken only whole (day, month, four-digit year) and real; nothing is
// completed and nothing reaches the database to be read there.
TEST(DataConsulta, OnlyAWholeDateThatExistsIsTakenAndEverythingElseIsRefusedWithWhy) {
    using S = DataConsulta::Situacao;
    const struct {
        const char* texto;  // as a plain edit with the mask 99/99/9999 gives it (blanks dropped)
        S situacao;
        QDate data;
        QString recusa;
    } casos[] = {
        {"31/12/2025", S::Valida, QDate(2025, 12, 31), {}},
        {"29/02/2024", S::Valida, QDate(2024, 2, 29), {}},
        {"01/01/2025", S::Valida, QDate(2025, 1, 1), {}},
        {"5/3/2025", S::Valida, QDate(2025, 3, 5), {}},  // the day and month typed with one digit
        {"31.12.2025", S::Valida, QDate(2025, 12, 31), {}},
        {"31_/12/2025", S::Valida, QDate(2025, 12, 31), {}},
        {"", S::Vazia, {}, {}},
        {"//", S::Vazia, {}, {}},
        {"__/__/____", S::Vazia, {}, {}},
        {"00/00/0000", S::Vazia, {}, {}},
        {"31/12/", S::Recusada, {}, recusa("31/12/", kIncompleta)},
        {"31/12/25", S::Recusada, {}, recusa("31/12/25", kIncompleta)},
        {"31/12/202", S::Recusada, {}, recusa("31/12/202", kIncompleta)},
        {"/12/2025", S::Recusada, {}, recusa("/12/2025", kIncompleta)},
        {"31//2025", S::Recusada, {}, recusa("31//2025", kIncompleta)},
        {"31122025", S::Recusada, {}, recusa("31122025", kIncompleta)},
        {"31/12/2025/1", S::Recusada, {}, recusa("31/12/2025/1", kIncompleta)},
        {"3l/12/2025", S::Recusada, {}, recusa("3l/12/2025", kIncompleta)},
        {"hoje", S::Recusada, {}, recusa("hoje", kIncompleta)},
        {"31/02/2025",
         S::Recusada,
         {},
         recusa("31/02/2025", "em fevereiro de 2025 o dia vai de 01 a 28; digite uma data como 28/02/2025")},
        {"29/02/2025",
         S::Recusada,
         {},
         recusa("29/02/2025", "em fevereiro de 2025 o dia vai de 01 a 28; digite uma data como 28/02/2025")},
        {"30/02/2024",
         S::Recusada,
         {},
         recusa("30/02/2024", "em fevereiro de 2024 o dia vai de 01 a 29; digite uma data como 29/02/2024")},
        {"31/04/2025",
         S::Recusada,
         {},
         recusa("31/04/2025", "em abril de 2025 o dia vai de 01 a 30; digite uma data como 30/04/2025")},
        {"00/03/2025",
         S::Recusada,
         {},
         recusa("00/03/2025", "em março de 2025 o dia vai de 01 a 31; digite uma data como 31/03/2025")},
        {"15/13/2025",
         S::Recusada,
         {},
         recusa("15/13/2025", "o mês vai de 01 a 12; digite uma data como 31/12/2025")},
        {"15/00/2025",
         S::Recusada,
         {},
         recusa("15/00/2025", "o mês vai de 01 a 12; digite uma data como 31/12/2025")},
        {"15/03/0000",
         S::Recusada,
         {},
         recusa("15/03/0000", "não há ano 0000; digite uma data como 31/12/2025")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const DataConsulta d = LeDataConsulta(QString::fromUtf8(c.texto), kRotulo);
        EXPECT_EQ(int(d.situacao), int(c.situacao));
        EXPECT_EQ(d.data, c.data);
        EXPECT_EQ(d.recusa, c.recusa);
    }
}

// From an edit: a refusal is one box over the edit's window, and the edit takes the focus.
TEST(DataConsulta, ARefusalFromAnEditIsOneBoxAndTheFocusGoesToTheEdit) {
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs scope(dialogs);
    QWidget janela;
    auto* outro = new QLineEdit(&janela);
    auto* data = new QLineEdit(&janela);
    data->setInputMask(QStringLiteral("99/99/9999;_"));
    auto* l = new QVBoxLayout(&janela);
    l->addWidget(outro);
    l->addWidget(data);
    janela.show();
    outro->setFocus();

    data->setText(QStringLiteral("3112"));
    ASSERT_EQ(data->text(), "31/12/");
    EXPECT_TRUE(DataConsultaDaTela(data, kRotulo).recusada());
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, recusa("31/12/", kIncompleta));
    EXPECT_EQ(dialogs.last().caption, QString::fromUtf8("Atenção"));
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Warning);
    EXPECT_EQ(janela.focusWidget(), data);

    dialogs.clear();
    outro->setFocus();
    data->setText(QStringLiteral("29022024"));
    const DataConsulta d = DataConsultaDaTela(data, kRotulo);
    EXPECT_TRUE(d.valida());
    EXPECT_EQ(d.data, QDate(2024, 2, 29));
    EXPECT_EQ(dialogs.count(), 0u);
    EXPECT_EQ(janela.focusWidget(), outro);

    data->clear();
    EXPECT_TRUE(DataConsultaDaTela(data, kRotulo).vazia());
    EXPECT_EQ(dialogs.count(), 0u);
}

}  // namespace

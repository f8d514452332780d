// The check that nothing prints over anything finds what it is for: words printed over each
// other, texts printed touching, captions cut and amounts wider than their elements, in a PDF
// written with real fonts.

#include "platform/report/report.h"

#include "posicoes_pdf.h"
#include "report_test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace report;
using namespace reporttest;

TEST(PosicoesPdf, AchaPalavrasSobrepostasTextosEncostadosLegendasCortadasEValoresLargos) {
    QTemporaryDir dir;
    Report r;
    ReportDef& def = r.definition();
    def = a4();
    BandDef& b = def.addBand(BandKind::Detail, 30);
    // Apart: nothing to say.
    b.elements.push_back(label("separado1", "Data", 0, 0, 20));
    b.elements.push_back(label("separado2", "Entidade", 30, 0, 30));
    // "Valor" ends where "Finalidade" starts.
    ElementDef valor = label("valor", "Valor", 70, 0, 20);
    valor.align = HAlign::Right;
    b.elements.push_back(valor);
    b.elements.push_back(label("finalidade", "Finalidade", 90, 0, 30));
    // Two texts nearly touching.
    b.elements.push_back(label("codigo", "01.031.0001.2001", 130, 0, 26.2));
    b.elements.push_back(label("nomeCodigo", "MANUTENÇÃO", 156.5, 0, 40));
    // Two texts in the same place.
    b.elements.push_back(label("sobre", "MUNICIPAIS", 0, 10, 60));
    b.elements.push_back(label("posto", "1.316.366,06", 5, 10, 60));
    // A caption too long for its element, an amount wider than its element.
    b.elements.push_back(label("legenda", "Suplementação", 0, 20, 10));
    b.elements.push_back(label("quantia", "9.999.999,99", 100, 20, 5));

    PageModel impresso;
    r.setGeneratedObserver([&](const PageModel& m) { impresso = m; });
    const QString pdf = dir.filePath("posicoes.pdf");
    r.exportPdf(pdf);

    const QStringList problemas = posicoes::Problemas(pdf, &impresso);
    const QString todos = problemas.join(u'\n');
    for (const char* esperado : {"textos encostados: 'ValorFinalidade'", "'MUNICIPAIS' sobre '1.316.366,06'",
                                 "textos quase encostados: '01.031.0001.2001' 'MANUTENÇÃO'",
                                 "legenda cortada em legenda", "número mais largo que o elemento quantia"})
        EXPECT_TRUE(todos.contains(QString::fromUtf8(esperado))) << esperado << "\n" << todos.toStdString();
    for (const char* limpo : {"Data", "Entidade"})
        EXPECT_FALSE(todos.contains(QLatin1Char('\'') + QString::fromLatin1(limpo))) << limpo;
    EXPECT_EQ(problemas.size(), 5) << todos.toStdString();
    // Without the model, only what the words' boxes tell.
    EXPECT_EQ(posicoes::Problemas(pdf, nullptr).size(), 2);
}

#include "reports/pesquisa_comum.h"

#include "common/sql_filters.h"
#include "data/error_handler.h"
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/dataset_table_model.h"
#include "registration/aparencia_grade.h"
#include "registration/vinculo_campos.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <exception>

ModalPesquisa& ExibeModal() {
    static ModalPesquisa modal = [](QDialog& dialogo) { return dialogo.exec(); };
    return modal;
}

namespace pesquisa {

QString aspas(const QString& texto) {
    QString t = texto;
    return t.replace(QLatin1Char('\''), QStringLiteral("''"));
}

bool ehEnter(const QKeyEvent* e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// Closes, sets the command and opens; a database error goes to the application's handler.
bool reabreLista(ds::ClientDataset& lista, const QString& sql) {
    try {
        lista.close();
        lista.setCommandText(sql);
        lista.open();
        return true;
    } catch (const std::exception& e) {
        AppException(e);
        return false;
    }
}

QLabel* painelTitulo(const QString& texto, QWidget* pai) {
    auto* rotulo = new QLabel(texto, pai);
    QFont f = rotulo->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    rotulo->setFont(f);
    return rotulo;
}

QTableView* gradeLista(QWidget* pai, ds::DatasetTableModel* modelo, const QString& nome, bool cores) {
    auto* grade = new QTableView(pai);
    grade->setObjectName(nome);
    ConfiguraGradeLista(grade, modelo);
    grade->verticalHeader()->hide();
    if (cores) PintaGrade(grade, modelo, CoresGrade::Registro());
    grade->horizontalHeader()->setStretchLastSection(true);
    return grade;
}

// Title click: sorted by the column's field after the pending messages, then the first row.
void ordenaPorTitulo(ds::DatasetTableModel* modelo, int coluna) {
    QCoreApplication::processEvents();
    ds::ClientDataset& lista = modelo->dataset();
    const int campo = modelo->fieldIndexOfColumn(coluna);
    if (!lista.active() || campo < 0) return;
    lista.setIndexFieldNames(lista.field(campo).fieldName());
    lista.first();
}

QPushButton* botao(const QString& texto, const QString& nome, QWidget* pai) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    return b;
}

QHBoxLayout* linhaBotoes(std::initializer_list<QWidget*> botoes) {
    auto* l = new QHBoxLayout;
    l->addStretch();
    for (QWidget* b : botoes) l->addWidget(b);
    return l;
}

// Before the datasets of a dialog go: hides it and releases what observes them (grid models,
// data-aware bindings), so nothing reads a dataset that no longer exists.
void soltaDados(QDialog* dialogo) {
    dialogo->hide();
    qDeleteAll(dialogo->findChildren<VinculoCampos*>());
    qDeleteAll(dialogo->findChildren<ds::DatasetTableModel*>());
}

}  // namespace pesquisa

QString FiltroPalavras(const QString& coluna, const QString& texto) {
    return Monta_Filtro_Like(coluna, texto);
}

/*
 * Sorts a client dataset by one field through a pair of named indexes, ascending and descending,
 * and toggles between them. A title click enters the grid form, which turns the column into a
 * field name, calls the dataset form, then reads the current index back to set the arrow. The
 * state lives in the dataset's index definitions and index name.
 */
#include "common/ordena_coluna.h"

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/dataset_table_model.h"

#include <QHeaderView>
#include <QTableView>

namespace {

QString nomeAsc(const QString& campo) {
    return QStringLiteral("idx") + campo + QStringLiteral("Asc");
}
QString nomeDec(const QString& campo) {
    return QStringLiteral("idx") + campo + QStringLiteral("Dec");
}

bool mesmoCampo(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool temIndice(ds::ClientDataset& dataset, const QString& nome) {
    for (const ds::IndexDef& ix : dataset.indexDefs())
        if (ix.name.compare(nome, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Selects the index of the pair for Campo, creating the pair when it is missing.
void selecionaIndice(ds::ClientDataset& dataset, const QString& campo, bool descendente) {
    const QString nome = descendente ? nomeDec(campo) : nomeAsc(campo);
    // Creating the pair also selects the ascending index, so the wanted name is set after it.
    if (!temIndice(dataset, nome)) CriaIndicesColuna(dataset, campo);
    dataset.setIndexName(nome);
}

// An index can be descending as a whole or by a list of fields; either counts.
bool indiceDescendente(const ds::IndexDef& ix) {
    return ix.descending || !ix.descFields.isEmpty();
}

}  // namespace

void CriaIndicesColuna(ds::ClientDataset& DataSet, const QString& Campo) {
    // The old definitions go first, so only the pair of the last sorted column remains.
    DataSet.clearIndexDefs();
    ds::IndexDef asc;
    asc.name = nomeAsc(Campo);
    asc.fields = Campo;
    DataSet.addIndex(asc);
    ds::IndexDef dec;
    dec.name = nomeDec(Campo);
    dec.fields = Campo;
    dec.descending = true;
    DataSet.addIndex(dec);
    DataSet.setIndexName(asc.name);
}

void OrdenaColuna(ds::ClientDataset* /*DataSet*/, ds::ClientDataset* Fonte, const QString& Coluna) {
    if (!Fonte || !Fonte->active()) return;
    const int indice = Fonte->fieldIndex(Coluna);
    if (Coluna.isEmpty() || indice < 0) return;
    // The field's own spelling names the indexes.
    const QString campo = Fonte->fieldDefs()[static_cast<std::size_t>(indice)].name;

    if (Fonte->indexDefs().empty()) {
        if (!mesmoCampo(Fonte->indexFieldNames(), campo)) {
            CriaIndicesColuna(*Fonte, campo);
        } else {
            // The rows are already ascending on this field through the index field names, so this
            // click goes straight to descending.
            CriaIndicesColuna(*Fonte, campo);
            Fonte->setIndexName(nomeDec(campo));
        }
    } else {
        // Null when no index is current. On the same field the negation below then gives
        // descending. Clicks on NOME thus give idxNOMEAsc, idxNOMEDec, idxNOMEAsc.
        const ds::IndexDef* atual = Fonte->currentIndex();
        const QString camposAtuais = atual ? atual->fields : Fonte->indexFieldNames();
        if (!mesmoCampo(camposAtuais, campo))
            CriaIndicesColuna(*Fonte, campo);
        else
            selecionaIndice(*Fonte, campo, !(atual && indiceDescendente(*atual)));
    }
    Fonte->first();
}

void OrdenaColuna(QTableView* Grade, int Coluna) {
    if (!Grade) return;
    auto* modelo = qobject_cast<ds::DatasetTableModel*>(Grade->model());
    if (!modelo) return;
    // A grid column's position need not be the field's index in the dataset, so the model
    // translates it.
    const int campo = modelo->fieldIndexOfColumn(Coluna);
    ds::ClientDataset& dataset = modelo->dataset();
    if (campo < 0 || !dataset.active()) return;
    OrdenaColuna(&dataset, &dataset, dataset.fieldDefs()[static_cast<std::size_t>(campo)].name);
    const ds::IndexDef* atual = dataset.currentIndex();
    Grade->horizontalHeader()->setSortIndicator(
        Coluna, atual && indiceDescendente(*atual) ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void LigaOrdenacaoPorTitulo(QTableView* Grade) {
    QHeaderView* titulos = Grade->horizontalHeader();
    titulos->setSectionsClickable(true);
    titulos->setSortIndicatorShown(true);
    // Section -1 shows no arrow until the first click.
    titulos->setSortIndicator(-1, Qt::AscendingOrder);
    // Grade is the context object, so the connection ends with the grid it captures. Call this
    // once per grid: a second connection would sort twice per click.
    QObject::connect(titulos, &QHeaderView::sectionClicked, Grade,
                     [Grade](int coluna) { OrdenaColuna(Grade, coluna); });
}

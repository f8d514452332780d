/*
 * Creates the registration screens' common controls and keeps a combo box in step with a dataset
 * field. The helper functions build, name and hand over widgets owned by the parent they are
 * given, while LinhaBotoes returns a layout the caller has to place. ComboValores works in two
 * directions: dataset notifications run atualiza(), which moves the combo, and a user's choice
 * runs escolhido(), which writes the field. The mostrando_ flag keeps the first direction from
 * setting off the second.
 */
#include "registration/comum_telas.h"

#include "common/edit_mode.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

QPushButton* BotaoNomeado(QWidget* pai, const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setAutoDefault(false);
    return b;
}

QPushButton* BotaoNomeado(QWidget* pai, const char* nome, const QString& texto, int tag) {
    auto* b = BotaoNomeado(pai, nome, texto);
    b->setProperty(kTagProperty, tag);
    return b;
}

QToolButton* BotaoPicker(QWidget* pai, const char* nome) {
    auto* b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(QStringLiteral("..."));
    return b;
}

QLineEdit* EditNomeado(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    return e;
}

QComboBox* ComboNomeado(QWidget* pai, const char* nome, bool soLista) {
    auto* c = new QComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    if (soLista) c->setEditable(false);
    return c;
}

QHBoxLayout* LinhaBotoes(std::initializer_list<QWidget*> botoes) {
    auto* l = new QHBoxLayout;
    l->addStretch();
    for (QWidget* b : botoes) l->addWidget(b);
    return l;
}

QString TextoDe(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->toPlainText();
    return {};
}

// ---------------------------------------------------------------- ComboValores

ComboValores::ComboValores(ds::ClientDataset& dados, QComboBox* combo, const QString& campo, Itens itens)
    : QObject(combo), ds_(&dados), combo_(combo), campo_(campo), itens_(std::move(itens)) {
    combo->setProperty(kDataFieldProperty, campo);
    // The combo must arrive empty: both directions use the combo index as an index into itens_.
    for (const auto& [texto, valor] : itens_) combo->addItem(texto, valor);
    ds_->addObserver(this);
    connect(combo, &QComboBox::currentIndexChanged, this, &ComboValores::escolhido);
    atualiza();
}

void ComboValores::atualiza() {
    if (!combo_) return;
    int indice = -1;
    // An empty dataset that is merely browsing shows no item, but a first record being inserted
    // does show its value.
    if (ds_ && ds_->active() && !(ds_->isEmpty() && ds_->state() == ds::DatasetState::Browse)) {
        if (ds::Field* f = ds_->findField(campo_); f && !f->isNull()) {
            const QString valor = f->asString();
            for (int i = 0; i < int(itens_.size()); ++i)
                if (itens_[i].second == valor) indice = i;
        }
    }
    // setCurrentIndex emits currentIndexChanged, and without the flag a mere cursor move would put
    // the dataset into edit state.
    mostrando_ = true;
    combo_->setCurrentIndex(indice);
    mostrando_ = false;
}

void ComboValores::escolhido(int indice) {
    if (mostrando_ || indice < 0 || !ds_ || !ds_->active()) return;
    if (ds_->state() == ds::DatasetState::Browse) {
        if (ds_->isEmpty()) return;
        // A refresh caused by edit() may move the combo back to the stored value, so the write
        // below uses the index received as argument, not the combo's current one.
        ds_->edit();
    }
    if (ds_->state() != ds::DatasetState::Edit && ds_->state() != ds::DatasetState::Insert) return;
    ds_->fieldByName(campo_).setAsString(itens_[std::size_t(indice)].second);
}

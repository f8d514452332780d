// scratch: lists what each screen offers (removed before commit)
#include "app/screen_registry.h"
#include "data/error_handler.h"
#include "demo_fixture.h"
#include "platform/dataset/dataset_table_model.h"
#include "platform/dataset/client_dataset.h"
#include <QTableView>
#include <QLineEdit>
#include <QAbstractButton>
#include <QTimer>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <cstdio>

class Descoberta : public DemoFixture {};

// The body asserts nothing; its result is the printed listing.
TEST_F(Descoberta, Lista) {
    QTimer fecha;
    fecha.setInterval(50);
    // A modal dialog opened by a screen would hold the loop below in its own event loop. The timer
    // still fires there and rejects the dialog within about 50 ms.
    QObject::connect(&fecha, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->done(QDialog::Rejected);
    });
    fecha.start();
    dm_->Conexao.connect();
    for (const QString& classe : app::RegistroTelas::instancia().classes()) {
        if (classe == "TFrmGeraOrdax" || classe == "TFrmAnexos" || classe == "TFrmCompararContaBancaria") continue;
        // Flushed before the screen is created, so a crash leaves the name of the screen that
        // caused it as the last output.
        std::printf("-- %s\n", qPrintable(classe)); std::fflush(stdout);
        QWidget* w = app::RegistroTelas::instancia().cria(classe, nullptr);
        if (!w) continue;
        // Becomes null if the screen deletes itself while events run, so g must be tested before w
        // is used again.
        QPointer<QWidget> g(w);
        w->show();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        if (!g) { std::printf("== %s closed\n", qPrintable(classe)); continue; }
        std::printf("== %s (%s) title=%s\n", qPrintable(classe), w->metaObject()->superClass()->className(), qPrintable(w->windowTitle()));
        for (QTableView* v : w->findChildren<QTableView*>()) {
            auto* m = qobject_cast<ds::DatasetTableModel*>(v->model());
            if (!m) continue;
            QStringList cols, ed;
            // A grid column number is not a field index, so it is translated before the field's
            // name is looked up.
            for (int c = 0; c < m->columnCount(); ++c) { const QString f = m->dataset().fieldDefs()[m->fieldIndexOfColumn(c)].name; cols << f; if (m->isEditableColumn(c)) ed << f; }
            QString origin;
            // Takes the part before the first dot: an origin "DESPES.FRG" gives "DESPES". The
            // first field with an origin decides, so a joined query shows one table.
            for (const auto& d : m->dataset().fieldDefs()) if (!d.origin.isEmpty()) { origin = d.origin.section('.',0,0); break; }
            std::printf("  grid %s rows=%d table=%s cols=%s editable=%s\n", qPrintable(v->objectName()), m->rowCount(), qPrintable(origin), qPrintable(cols.join(',')), qPrintable(ed.join(',')));
            for (int r = 0; r < std::min(3, m->rowCount()); ++r) { QStringList cs; for (int c = 0; c < m->columnCount(); ++c) cs << m->index(r,c).data().toString(); std::printf("    %s\n", qPrintable(cs.join('|'))); }
        }
        for (QWidget* e : w->findChildren<QWidget*>()) {
            // A widget without this property yields an empty string and is skipped.
            const QString f = e->property("dataField").toString();
            if (!f.isEmpty()) std::printf("  edit %s -> %s (%s)\n", qPrintable(e->objectName()), qPrintable(f), e->metaObject()->className());
        }
        QStringList bs;
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) bs << b->objectName() + "=" + b->text();
        std::printf("  buttons %s\n", qPrintable(bs.join(", ")));
        // Deleting through the guard does nothing if the screen has already gone.
        delete g.data(); std::fflush(stdout);
        QCoreApplication::processEvents();
    }
}

/*
 * Checks how a form's widgets change when it is switched between browse and edit mode. A table
 * gives, for a widget kind, tag, name and data binding, the enabled state and background colour
 * expected in either mode, and whether the content is emptied. One test builds each row's widget
 * inside a fresh form and switches it in both orders, so a result may not depend on the mode
 * before it. A second test follows the selection of a plain and a bound combo box, which the table
 * does not fully describe.
 */
#include "common/edit_mode.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Expected palette Base colour. Kept means the colour the widget had before any switch, so it
// follows the running style instead of a fixed value.
enum class Colour { Kept, Grey, Window, Face, Grid };

struct Mode {
    bool enabled;
    Colour colour;
};

// One row of the table. The tag and the data binding reach the widget as dynamic properties and
// the name as its object name, because the switch functions are handed nothing but the form.
struct Case {
    const char* kind;
    int tag;
    const char* name;
    bool dataAware;
    Mode browse;
    Mode edit;
    bool emptied;  // content cleared on every switch
};

// Builds the widget with some content where its kind has any, so that emptying it can be noticed.
// The parent owns the result. An unknown kind gives null, which stops the test at its assertion; a
// new kind in the table needs a branch here.
QWidget* make(const char* kind, QWidget* parent) {
    const QString k = QString::fromLatin1(kind);
    if (k == "edit") return new QLineEdit("x", parent);
    if (k == "maskedit") {
        auto* e = new QLineEdit(parent);
        // The mask has to be in place before the text, so that the eight digits are laid out
        // around its slashes.
        e->setInputMask("99/99/9999");
        e->setText("01012024");
        return e;
    }
    if (k == "memo") return new QPlainTextEdit("x", parent);
    if (k == "richmemo") return new QTextEdit("x", parent);
    if (k == "combo") {
        auto* c = new QComboBox(parent);
        c->addItems({"a", "b"});
        // A filled combo box already selects index 0; index 1 is a choice that can be told from
        // that default and from -1.
        c->setCurrentIndex(1);
        return c;
    }
    if (k == "date") return new QDateEdit(QDate(2024, 1, 31), parent);
    if (k == "check") return new QCheckBox("x", parent);
    if (k == "tool") return new QToolButton(parent);
    if (k == "group") return new QGroupBox("x", parent);
    if (k == "grid") return new QTableView(parent);
    if (k == "button") return new QPushButton("x", parent);
    if (k == "spin") return new QSpinBox(parent);
    if (k == "label") return new QLabel("x", parent);
    return nullptr;
}

// What the widget holds, to see whether a switch emptied it.
QString content(QWidget* w) {
    // A masked editor still returns its separators when it has no digits, so they are stripped: an
    // emptied date reads as "" and a filled one as "01012024".
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text().remove(e->inputMask().isEmpty() ? QString() : "/");
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->toPlainText();
    if (auto* m = qobject_cast<QTextEdit*>(w)) return m->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(w)) return QString::number(c->currentIndex());
    if (auto* s = qobject_cast<QSpinBox*>(w)) return s->text();
    // Kinds without a branch above read as empty both before and after, so a kind needs its own
    // branch before its content is compared.
    return {};
}

QColor expected(Colour c, const QColor& kept) {
    switch (c) {
        case Colour::Kept:
            return kept;
        case Colour::Grey:
            return kDisabledEditColour;
        case Colour::Window:
            return CorJanela();
        case Colour::Face:
            return CorFaceBotao();
        case Colour::Grid:
            return kGridColour;
    }
    return {};
}

constexpr Mode On{true, Colour::Kept};
constexpr Mode Off{false, Colour::Kept};
constexpr Mode GreyOff{false, Colour::Grey};
constexpr Mode WindowOn{true, Colour::Window};

// Tag 2 reverses the two modes for grids and for buttons, while on the memo and the check box it
// changes nothing. Tag 99 exempts a plain memo but not a bound one, and keeps BtnCancelar enabled
// throughout. Names are matched whole and without regard to case: BTNCANCEL counts as a cancel
// button, but BtnOkay is treated like BtnNovo, not like BtnOk.
const Case kCases[] = {
    // kind, tag, name, data-aware, browse, edit, emptied
    {"edit", 0, "EdtNome", false, GreyOff, WindowOn, true},
    {"edit", 99, "EdtNome", false, GreyOff, WindowOn, true},
    {"maskedit", 0, "EdtData", false, GreyOff, WindowOn, true},
    {"edit", 0, "DbEdtNome", true, GreyOff, WindowOn, false},
    {"memo", 0, "MemObs", false, GreyOff, WindowOn, true},
    {"memo", 99, "MemObs", false, On, On, false},  // exempt
    {"richmemo", 2, "MemObs", false, GreyOff, WindowOn, true},
    {"memo", 99, "DbMemObs", true, GreyOff, WindowOn, false},
    {"combo", 0, "CmbTipo", false, GreyOff, WindowOn, false},  // browse clears the selection (checked below)
    {"combo", 0, "DbCmbTipo", true, GreyOff, WindowOn, false},
    {"date", 0, "DtpData", false, GreyOff, WindowOn, false},
    {"check", 0, "ChkAtivo", false, Off, On, false},
    {"check", 2, "ChkAtivo", false, Off, On, false},
    {"tool", 0, "SpbPesquisa", false, Off, On, false},
    {"group", 0, "RgTipo", true, Off, On, false},
    {"group", 0, "GrpDados", false, On, On, false},  // plain group boxes are left alone
    {"grid", 0, "DbgLista", false, {true, Colour::Grid}, {false, Colour::Face}, false},
    {"grid", 2, "DbgLista", false, {false, Colour::Face}, {true, Colour::Grid}, false},
    {"grid", 55, "DbgLista", false, {true, Colour::Face}, {false, Colour::Grid}, false},
    {"grid", 99, "DbgLista", false, {true, Colour::Grid}, {false, Colour::Face}, false},
    {"button", 0, "BtnOk", false, Off, On, false},
    {"button", 0, "btnCancelar", false, Off, On, false},
    {"button", 0, "BTNCANCEL", false, Off, On, false},
    {"button", 2, "BtnOk", false, On, Off, false},
    {"button", 55, "BtnOk", false, Off, On, false},
    {"button", 99, "BtnCancelar", false, On, On, false},
    {"button", 0, "BtnNovo", false, On, Off, false},
    {"button", 2, "BtnNovo", false, Off, On, false},
    {"button", 99, "BtnNovo", false, On, Off, false},
    {"button", 0, "BtnOkay", false, On, Off, false},
    {"spin", 0, "SpnQtd", false, On, On, false},  // other classes, and the edit inside, left alone
    {"label", 0, "LabNome", false, On, On, false},
};

TEST(EditMode, EveryWidgetKindTagAndNameInBothDirections) {
    for (const Case& c : kCases) {
        for (const bool browseFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.kind) + " tag " + std::to_string(c.tag) + " " + c.name +
                         (c.dataAware ? " data-aware" : "") +
                         (browseFirst ? " browse->edit" : " edit->browse"));
            // A new form for each order, so no colour or state is carried over; it also deletes
            // the frame and the widget under test.
            QWidget form;
            auto* frame = new QWidget(&form);  // nested, as in group boxes and panels
            auto* layout = new QVBoxLayout(frame);
            QWidget* w = make(c.kind, frame);
            ASSERT_NE(w, nullptr);
            layout->addWidget(w);
            w->setObjectName(c.name);
            w->setProperty(kTagProperty, c.tag);
            if (c.dataAware) w->setProperty(kDataFieldProperty, "CAMPO");
            // Must be read before the first switch. The Active group is named outright because a
            // disabled widget would otherwise answer with its Disabled colours.
            const QColor initial = w->palette().color(QPalette::Active, QPalette::Base);
            const QString before = content(w);

            for (const bool browse : {browseFirst, !browseFirst}) {
                if (browse)
                    Desabilita_Edicao(&form);
                else
                    Habilita_Edicao(&form);
                const Mode& m = browse ? c.browse : c.edit;
                // A widget also reports disabled when an ancestor is, so the rows that stay
                // enabled show that the frame around them was not switched off.
                EXPECT_EQ(w->isEnabled(), m.enabled) << (browse ? "browse" : "edit");
                EXPECT_EQ(w->palette().color(QPalette::Active, QPalette::Base), expected(m.colour, initial))
                    << (browse ? "browse" : "edit");
                // A plain combo box loses its selection in browse mode only. For the remaining
                // combo cases no content is compared here, because after edit->browse->edit and
                // browse->edit the expected index would differ; the next test covers them.
                if (QString(c.kind) == "combo" && !c.dataAware && browse) {
                    EXPECT_EQ(content(w), "-1");
                } else if (c.emptied) {
                    EXPECT_EQ(content(w), "") << (browse ? "browse" : "edit");
                } else if (QString(c.kind) != "combo") {
                    EXPECT_EQ(content(w), before) << (browse ? "browse" : "edit");
                }
                // Put content back so the next switch shows whether it empties again.
                if (auto* e = qobject_cast<QLineEdit*>(w); e && c.emptied) e->setText("01012024");
                if (auto* p = qobject_cast<QPlainTextEdit*>(w); p && c.emptied) p->setPlainText("x");
                if (auto* t = qobject_cast<QTextEdit*>(w); t && c.emptied) t->setPlainText("x");
            }
        }
    }
}

// Edit mode comes first on purpose: once browse mode has set the plain box to -1, its original
// selection could no longer be seen to survive.
TEST(EditMode, DataAwareComboKeepsItsSelectionAndPlainComboKeepsItInEditMode) {
    QWidget form;
    auto* plain = new QComboBox(&form);
    auto* bound = new QComboBox(&form);
    for (QComboBox* c : {plain, bound}) {
        c->addItems({"a", "b"});
        c->setCurrentIndex(1);
    }
    bound->setProperty(kDataFieldProperty, "TIPO");
    Habilita_Edicao(&form);
    EXPECT_EQ(plain->currentIndex(), 1);
    Desabilita_Edicao(&form);
    EXPECT_EQ(plain->currentIndex(), -1);
    EXPECT_EQ(bound->currentIndex(), 1);
}

}  // namespace

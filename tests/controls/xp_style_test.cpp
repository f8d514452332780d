/*
 * Checks a component that gives Qt widgets and menus an XP look, partly through plain functions
 * that return states and colours, partly by reading pixels from grabbed widgets. A style object
 * hooks the controls of existing windows on request or once events are processed, takes in later
 * windows as they come up, and releases its hooks when destroyed. The colour palette is static, so
 * a changed colour outlives the style object until it is reset. The fixtures build windows with a
 * part tagged 99 to test exemption, and small helpers send mouse events straight to a widget
 * before its pixels are read.
 */
#include "controls/ev_xp_style.h"

#include "controls/tcolor.h"
#include "platform/dataset/client_dataset.h"

#include <QComboBox>
#include <QEnterEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using controls::ArrowState;
using controls::Blend;
using controls::FromTColor;
using controls::TEvXPStyle;
using controls::ToolButtonLook;

// The colour is returned by value at the time of the call, so one stored before ChangeColor does
// not follow the change.
QColor Pal(const char* id) {
    return TEvXPStyle::PaletteColor(QString::fromLatin1(id));
}

// Paints the widget anew on each call, so calls before and after an event compare two separate
// paintings. The point addresses image pixels, which match widget coordinates at a device pixel
// ratio of 1.
QColor PixelOf(QWidget* w, QPoint at) {
    return w->grab().toImage().pixelColor(at);
}

// Mouse state as the platform delivers it: entering at a point, moving, pressing and releasing.
void Enter(QWidget* w, QPoint at) {
    QEnterEvent e(at, w->mapTo(w->window(), at), w->mapToGlobal(at));
    // sendEvent delivers synchronously, so a pixel read right after the helper returns already
    // sees the new state.
    QCoreApplication::sendEvent(w, &e);
}
// The same point is passed as the old position: the event tells where the mouse is, not how it got
// there.
void Hover(QWidget* w, QPoint at) {
    QHoverEvent e(QEvent::HoverMove, at, w->mapToGlobal(at), at);
    QCoreApplication::sendEvent(w, &e);
}
void Mouse(QWidget* w, QEvent::Type type, QPoint at) {
    // The first button argument is the one that caused the event, the second those still held. A
    // press has the left button in both, a release only in the first, and a move in neither, so it
    // is no drag.
    QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

TEST(XPStyleColours, BlendGradientAndPalette) {
    // The last argument is the percentage of the second colour, and fractions are dropped: halfway
    // from 0 to 255 is 127.5, giving 127.
    EXPECT_EQ(controls::Blend(QColor(0, 100, 200), QColor(255, 0, 100), 50), QColor(127, 50, 150));
    EXPECT_EQ(controls::Blend(QColor(10, 20, 30), QColor(99, 99, 99), 0), QColor(10, 20, 30));
    // Unlike Blend, the position runs from 0 to 255, so 128 from black to white gives 128 in each
    // channel.
    EXPECT_EQ(controls::GradientBand(Qt::black, Qt::white, 0), QColor(Qt::black));
    EXPECT_EQ(controls::GradientBand(Qt::black, Qt::white, 255), QColor(Qt::white));
    EXPECT_EQ(controls::GradientBand(Qt::black, Qt::white, 128), QColor(128, 128, 128));

    // $00C39D75 is blue C3, green 9D, red 75.
    EXPECT_EQ(TEvXPStyle::PaletteColor("clEditBorder"), QColor(0x75, 0x9D, 0xC3));
    EXPECT_FALSE(TEvXPStyle::ChangeColor("cleditborder", Qt::red));  // names are case-sensitive
    EXPECT_EQ(TEvXPStyle::PaletteColor("clEditBorder"), QColor(0x75, 0x9D, 0xC3));
    EXPECT_TRUE(TEvXPStyle::ChangeColor("clGridHeaderSelected", Qt::red));
    EXPECT_EQ(TEvXPStyle::PaletteColor("clGridHeaderSelected"), QColor(Qt::red));
    // Restores the built-in colours. Without this the red would stay in the static palette for the
    // tests that run later.
    TEvXPStyle::ResetColors();
    EXPECT_EQ(TEvXPStyle::PaletteColor("clGridHeaderSelected"), QColor(0xE5, 0x97, 0x00));
}

// Provides an active window but no style object, so each test decides when hooking begins. The
// panel's tag 99 has an effect only if the test sets the same SkipTag.
class XPStyleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        auto* inner = new QVBoxLayout(panel);
        inner->addWidget(skipped);
        layout->addWidget(edit);
        layout->addWidget(button);
        layout->addWidget(panel);
        panel->setProperty("tag", 99);
        window.show();
        window.activateWindow();
        // Focus frames and activation are part of what is tested, so a window that cannot become
        // active ends the test here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override { TEvXPStyle::ResetColors(); }
    // Samples the leftmost column at half height, where the frame runs clear of the corners.
    static QColor frameColour(QWidget* w) { return w->grab().toImage().pixelColor(0, w->height() / 2); }

    // Must come first: the widgets below take it as their parent when they are initialised, and it
    // deletes them, so the raw pointers need no delete.
    QWidget window;
    QLineEdit* edit = new QLineEdit(&window);
    QPushButton* button = new QPushButton(QStringLiteral("Gerar"), &window);
    QWidget* panel = new QWidget(&window);
    QLineEdit* skipped = new QLineEdit(panel);
};

TEST_F(XPStyleTest, SkipTagExemptsAPanelWithItsControls) {
    {
        // The inner block ends this style early, so that the checks after it look at the same
        // controls without hooks.
        TEvXPStyle style;
        style.setSkipTag(99);
        // Hooks at once, so no events need to be processed before the checks.
        style.StyleAllForms();
        EXPECT_TRUE(TEvXPStyle::isHooked(edit));
        EXPECT_TRUE(TEvXPStyle::isHooked(button));
        // The edit has no tag of its own; it is exempt through its parent panel.
        EXPECT_FALSE(TEvXPStyle::isHooked(skipped));
        EXPECT_EQ(frameColour(edit), TEvXPStyle::PaletteColor("clEditBorder"));
        EXPECT_NE(frameColour(skipped), TEvXPStyle::PaletteColor("clEditBorder"));
    }
    // The hooks go with their component and the controls paint as before.
    EXPECT_FALSE(TEvXPStyle::isHooked(edit));
    EXPECT_NE(frameColour(edit), TEvXPStyle::PaletteColor("clEditBorder"));

    TEvXPStyle all;  // SkipTag 0: everything, once the event loop runs
    // Construction alone hooks nothing yet, so this check has to stand before processEvents.
    // Afterwards even the panel tagged 99 is styled, because SkipTag was left at 0.
    EXPECT_FALSE(TEvXPStyle::isHooked(skipped));
    QCoreApplication::processEvents();
    EXPECT_TRUE(TEvXPStyle::isHooked(skipped));
}

TEST_F(XPStyleTest, ChangeColorReachesControlsPaintedAfterwards) {
    TEvXPStyle style;
    QCoreApplication::processEvents();
    // The edit is already hooked at this point. Its painting looks the colour up each time, so the
    // next grab shows red without styling it again.
    EXPECT_TRUE(TEvXPStyle::ChangeColor("clEditBorder", QColor(Qt::red)));
    EXPECT_EQ(frameColour(edit), QColor(Qt::red));
    EXPECT_FALSE(TEvXPStyle::ChangeColor("clNoSuchColour", QColor(Qt::blue)));
    EXPECT_EQ(frameColour(edit), QColor(Qt::red));

    // The button face: white at the top, the gradient towards clBtnFaceSilver at the bottom.
    const QImage face = button->grab().toImage();
    // Two pixels from the top and three from the bottom keep the samples inside the button's
    // frame, so they read the gradient itself.
    EXPECT_EQ(face.pixelColor(button->width() / 2, 2), QColor(Qt::white));
    EXPECT_NE(face.pixelColor(button->width() / 2, button->height() - 3), QColor(Qt::white));
}

TEST_F(XPStyleTest, DefaultButtonShowsTheFocusedFrameWhileNoOtherButtonHasFocus) {
    auto* other = new QPushButton(QStringLiteral("Outro"), &window);
    window.layout()->addWidget(other);
    other->show();
    button->setDefault(true);
    TEvXPStyle style;
    QCoreApplication::processEvents();
    // The high byte of a TColor is blue: this one is red BC, green D4, blue F6.
    const QColor focusedOuter = FromTColor(0x00F6D4BC);
    auto leftFrame = [](QPushButton* b) { return PixelOf(b, {1, b->height() / 2}); };

    edit->setFocus();
    EXPECT_EQ(leftFrame(button), focusedOuter);
    EXPECT_NE(leftFrame(other), focusedOuter);
    other->setFocus();
    EXPECT_EQ(leftFrame(other), focusedOuter);
    EXPECT_NE(leftFrame(button), focusedOuter);
    // The mouse over a button shows the hot frame instead.
    Enter(other, {3, 3});
    // This button still has the focus, so the check also shows that hot wins over focused.
    EXPECT_EQ(leftFrame(other), FromTColor(0x0095DDFE));
}

TEST_F(XPStyleTest, FormShownLaterIsStyledWhenItBecomesActive) {
    TEvXPStyle style;
    QWidget later;
    auto* laterEdit = new QLineEdit(&later);
    EXPECT_FALSE(TEvXPStyle::isHooked(laterEdit));
    later.show();
    later.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&later));
    // Waiting for activation runs the event loop, and the hook is set during that wait; nothing
    // here calls StyleAllForms.
    EXPECT_TRUE(TEvXPStyle::isHooked(laterEdit));

    // A second component does not hook a control twice; its going leaves the first's hooks.
    { TEvXPStyle second; }
    EXPECT_TRUE(TEvXPStyle::isHooked(laterEdit));
}

// ---- state logic ---------------------------------------------------------------------------------

TEST(XPStyleLogic, ArrowButtonStateAndColours) {
    struct Case {
        bool enabled, pressed, hot;
        ArrowState state;
        const char* face;
        const char* outline;
    };
    // Disabled wins over pressed, and pressed over hot: the last row has both mouse flags set and
    // still gives Disabled. Hot changes only the face and keeps the normal outline.
    const Case cases[] = {
        {true, false, false, ArrowState::Normal, "clArrowBtnFace", "clArrowBtnBorder"},
        {true, false, true, ArrowState::Hot, "clArrowBtnFaceLight", "clArrowBtnBorder"},
        {true, true, true, ArrowState::Pressed, "clArrowBtnFaceShadow", "clArrowBtnBorderShadow"},
        {true, true, false, ArrowState::Pressed, "clArrowBtnFaceShadow", "clArrowBtnBorderShadow"},
        {false, true, true, ArrowState::Disabled, "clArrowBtnFaceDisable", "clArrowBtnBorderDisable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << c.pressed << c.hot);
        const ArrowState s = controls::ArrowStateOf(c.enabled, c.pressed, c.hot);
        EXPECT_EQ(s, c.state);
        EXPECT_EQ(controls::ArrowButtonColours(s).face, Pal(c.face));
        EXPECT_EQ(controls::ArrowButtonColours(s).outline, Pal(c.outline));
    }
}

TEST(XPStyleLogic, ToolButtonFaceOutlineFrameAndCorners) {
    const QColor back(0xF0, 0xF0, 0xF0);
    // An invalid colour means that the part is not painted. Two default-constructed QColor values
    // compare equal, so the table can expect it like any other colour.
    const QColor none;
    const QColor light = Pal("clBtnFaceLight"), shadow = Pal("clBtnFaceShadow"), border = Pal("clBtnBorder"),
                 gray = Pal("clBtnGrayText");
    using Inner = ToolButtonLook::Inner;
    struct Case {
        const char* what;
        bool flat, enabled, hot, pressed, down;
        QColor face, outline;
        Inner inner;
        QColor corner;
    };
    // The flags are flat, enabled, hot, pressed and down, in that order. Pressed mixes shadow and
    // light half and half and drops the inner frame, while down uses the plain shadow with a grey
    // outline. An idle flat button gets the background as its outline, so nothing stands out.
    const Case cases[] = {
        {"raised", false, true, false, false, false, light, border, Inner::Speed, border},
        {"raised hot", false, true, true, false, false, light, border, Inner::Hot, border},
        {"raised pressed", false, true, true, true, false, Blend(shadow, light, 50), border, Inner::None,
         border},
        {"raised disabled", false, false, false, false, false, light, border, Inner::None, border},
        {"flat idle: nothing drawn", true, true, false, false, false, none, back, Inner::None, none},
        {"flat hot", true, true, true, false, false, light, border, Inner::Speed, border},
        {"flat down", true, true, false, false, true, shadow, gray, Inner::None, gray},
        {"flat disabled", true, false, false, false, false, none, back, Inner::None, none},
        {"flat pressed", true, true, true, true, false, Blend(shadow, light, 50), border, Inner::None,
         border},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolButtonLook l =
            controls::ToolButtonLookOf(c.flat, c.enabled, c.hot, c.pressed, c.down, back);
        EXPECT_EQ(l.face, c.face);
        EXPECT_EQ(l.outline, c.outline);
        EXPECT_EQ(l.inner, c.inner);
        EXPECT_EQ(l.corner, c.corner);
    }
}

TEST(XPStyleLogic, MenuItemSizeAndGreyedImages) {
    // With true the size stays as it is. With false the width grows by 74 and the height by 5: 40
    // x 20 becomes 114 x 25. The drop-down test further down relies on the same 5 pixels.
    EXPECT_EQ(controls::MeasureMenuItem(QSize(40, 20), true), QSize(40, 20));
    EXPECT_EQ(controls::MeasureMenuItem(QSize(40, 20), false), QSize(114, 25));

    struct Case {
        QColor in;
        QColor out;
    };
    // The grey is the mean of the three channels plus 20, capped at 246, and alpha is kept. For
    // 230, 220, 229 the mean is 679 / 3 = 226, which lands exactly on 246.
    const Case cases[] = {
        {QColor(0, 0, 0), QColor(20, 20, 20)},
        {QColor(30, 60, 90), QColor(80, 80, 80)},        // mean 60 + 20
        {QColor(255, 255, 255), QColor(246, 246, 246)},  // capped
        {QColor(230, 220, 229, 128), QColor(246, 246, 246, 128)},
    };
    for (const Case& c : cases) EXPECT_EQ(controls::GrayedPixel(c.in), c.out) << c.in.name().toStdString();
    // The format has an alpha channel, so the fully transparent second pixel can show that greying
    // does not make it visible.
    QImage img(2, 1, QImage::Format_ARGB32);
    img.setPixelColor(0, 0, QColor(30, 60, 90));
    img.setPixelColor(1, 0, QColor(0, 0, 0, 0));
    const QImage g = controls::GrayedImage(img);
    EXPECT_EQ(g.pixelColor(0, 0), QColor(80, 80, 80));
    EXPECT_EQ(g.pixelColor(1, 0).alpha(), 0);
}

TEST(XPStyleLogic, SortMarkFollowsTheDatasetOrder) {
    using controls::SortMark;
    ds::ClientDataset data;
    data.addField(ds::FieldDef::make("NOME", ds::FieldType::String, 20));
    data.addField(ds::FieldDef::make("CODIF", ds::FieldType::Integer));
    data.createDataSet();
    EXPECT_EQ(controls::SortMarkOf(data, "NOME"), SortMark::None);

    data.setIndexFieldNames("nome");  // names compared ignoring case
    EXPECT_EQ(controls::SortMarkOf(data, "NOME"), SortMark::Ascending);
    EXPECT_EQ(controls::SortMarkOf(data, "CODIF"), SortMark::None);

    ds::IndexDef down;
    down.name = "IdxCodDesc";
    // Lower case here against CODIF in the field shows that index definitions are matched ignoring
    // case as well.
    down.fields = "codif";
    down.descending = true;
    ds::IndexDef up;
    up.name = "IdxCod";
    up.fields = "CODIF";
    data.addIndex(down);
    data.addIndex(up);
    // Clears the order by field names, so the marks below can come only from the named index.
    data.setIndexFieldNames("");
    data.setIndexName("IdxCodDesc");
    EXPECT_EQ(controls::SortMarkOf(data, "CODIF"), SortMark::Descending);
    EXPECT_EQ(controls::SortMarkOf(data, "NOME"), SortMark::None);
    data.setIndexName("IdxCod");
    EXPECT_EQ(controls::SortMarkOf(data, "CODIF"), SortMark::Ascending);
}

// ---- painting of the other kinds -------------------------------------------------------------------

class XPStyleKindsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Has to be set before events are first processed. Under the default tag of 0 the pending
        // styling would hook the panel's controls too.
        style.setSkipTag(99);
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w : std::initializer_list<QWidget*>{combo, editCombo, spin, tabs, tool, flatTool, radio,
                                                          plainRadio, table, status, panel})
            layout->addWidget(w);
        combo->addItems({"Um", "Dois"});
        editCombo->setEditable(true);
        editCombo->addItems({"Um", "Dois"});
        tabs->addTab(new QWidget, "Receitas");
        tabs->addTab(new QWidget, "Despesas");
        tool->setText("Abrir");
        tool->setAutoRaise(false);
        flatTool->setText("Fixar");
        flatTool->setAutoRaise(true);
        flatTool->setCheckable(true);
        flatTool->setChecked(true);
        radio->setChecked(true);
        auto* model = new QStandardItemModel(2, 3, table);
        model->setHorizontalHeaderLabels({"Código", "Nome", "Valor"});
        table->setModel(model);
        status->addWidget(first);
        status->addWidget(new QLabel("Dois"));
        // The exempt panel holds one control of each kind.
        panel->setProperty("tag", 99);
        auto* inner = new QVBoxLayout(panel);
        for (QWidget* w : std::initializer_list<QWidget*>{skippedTabs, skippedTool, skippedRadio,
                                                          skippedStatus, skippedTable, skippedCombo})
            inner->addWidget(w);
        skippedTabs->addTab(new QWidget, "A");
        // Keep the window wider than the table's three columns together: the header test reads the
        // empty stretch to their right.
        window.resize(420, 900);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // The header test changes clGridHeaderFace, which would otherwise carry over to the next test.
    void TearDown() override { TEvXPStyle::ResetColors(); }

    QWidget window;
    QComboBox* combo = new QComboBox(&window);
    QComboBox* editCombo = new QComboBox(&window);
    QSpinBox* spin = new QSpinBox(&window);
    QTabWidget* tabs = new QTabWidget(&window);
    QToolButton* tool = new QToolButton(&window);
    QToolButton* flatTool = new QToolButton(&window);
    QRadioButton* radio = new QRadioButton("Sim", &window);
    QRadioButton* plainRadio = new QRadioButton("Não", &window);
    QTableView* table = new QTableView(&window);
    QStatusBar* status = new QStatusBar(&window);
    // Created without a parent because the status bar adopts it in addWidget. It is kept as a
    // member since its right edge locates the separator.
    QLabel* first = new QLabel("Um");
    QWidget* panel = new QWidget(&window);
    QTabWidget* skippedTabs = new QTabWidget(panel);
    QToolButton* skippedTool = new QToolButton(panel);
    QRadioButton* skippedRadio = new QRadioButton("X", panel);
    QStatusBar* skippedStatus = new QStatusBar(panel);
    QTableView* skippedTable = new QTableView(panel);
    QComboBox* skippedCombo = new QComboBox(panel);
    // Declared last so that it is destroyed first and releases its hooks while the widgets still
    // exist.
    TEvXPStyle style;
};

TEST_F(XPStyleKindsTest, EveryKindIsHookedOnceAndTheExemptPanelKeepsItsOwnLook) {
    // The tab bar and the header are widgets of their own inside the tab widget and the table, so
    // each is checked separately.
    for (QWidget* w : std::initializer_list<QWidget*>{combo, spin, tabs, tabs->tabBar(), tool, radio,
                                                      table->horizontalHeader(), status})
        EXPECT_TRUE(TEvXPStyle::isHooked(w)) << w->metaObject()->className();
    for (QWidget* w :
         std::initializer_list<QWidget*>{skippedTabs, skippedTabs->tabBar(), skippedTool, skippedRadio,
                                         skippedStatus, skippedTable->horizontalHeader(), skippedCombo})
        EXPECT_FALSE(TEvXPStyle::isHooked(w)) << w->metaObject()->className();

    // A tab widget takes the page-control colour; the exempt one keeps its own.
    EXPECT_EQ(tabs->palette().color(QPalette::Window), Pal("clPageControlFace"));
    EXPECT_NE(skippedTabs->palette().color(QPalette::Window), Pal("clPageControlFace"));

    // A second component neither hooks again nor takes hooks away when it goes.
    {
        TEvXPStyle second;
        // Called directly so that the second style has met the hooked controls before it is
        // destroyed; without the call, no events would be processed in this block.
        second.StyleAllForms();
    }
    EXPECT_TRUE(TEvXPStyle::isHooked(tabs->tabBar()));
    EXPECT_TRUE(TEvXPStyle::isHooked(table->horizontalHeader()));
    EXPECT_EQ(PixelOf(combo, {combo->width() - 6, 5}), Pal("clArrowBtnFace"));
}

TEST_F(XPStyleKindsTest, ComboAndSpinButtonsFollowTheMouse) {
    // The drop-down button lies at the right end of the client area shrunk by 2 pixels.
    auto face = [](QWidget* w) { return PixelOf(w, {w->width() - 6, 5}); };
    // The last column is width - 1, so shrinking by 2 puts the button's outline at width - 3. The
    // face is read three columns further in, near the top and away from the arrow.
    auto outline = [](QWidget* w) { return PixelOf(w, {w->width() - 3, w->height() / 2}); };
    EXPECT_EQ(face(combo), Pal("clArrowBtnFace"));
    EXPECT_EQ(outline(combo), Pal("clArrowBtnBorder"));

    // A drop-down list is hot anywhere over it; an editable combo only over its button.
    Enter(combo, {5, 5});
    EXPECT_EQ(face(combo), Pal("clArrowBtnFaceLight"));
    Enter(editCombo, {5, 5});
    EXPECT_EQ(face(editCombo), Pal("clArrowBtnFace"));
    // The mouse is already inside the combo, so a hover event carries it on to the button.
    Hover(editCombo, {editCombo->width() - 8, editCombo->height() / 2});
    EXPECT_EQ(face(editCombo), Pal("clArrowBtnFaceLight"));
    Mouse(editCombo, QEvent::MouseButtonPress, {editCombo->width() - 8, editCombo->height() / 2});
    EXPECT_EQ(face(editCombo), Pal("clArrowBtnFaceShadow"));
    EXPECT_EQ(outline(editCombo), Pal("clArrowBtnBorderShadow"));
    // The press may have opened the list; closing it keeps it out of the steps that follow.
    editCombo->hidePopup();

    combo->setEnabled(false);
    // The combo was hot until now, so this also shows that disabled wins over hot.
    EXPECT_EQ(face(combo), Pal("clArrowBtnFaceDisable"));
    EXPECT_EQ(outline(combo), Pal("clArrowBtnBorderDisable"));

    // Spin box: two halves inside a white rectangle; only the half under the mouse reacts.
    const int right = spin->width() - 4, top = 3, half = (spin->height() - 6) / 2;
    // The buttons keep 3 pixels from the edges. With a height of 26, half is (26 - 6) / 2 = 10, so
    // the upper button starts at row 3 and the lower at row 13. Each sample lies 3 pixels inside
    // its half, off the outline.
    const QPoint upperFace(right - 3, top + 3), lowerFace(right - 3, top + half + 3);
    EXPECT_EQ(PixelOf(spin, upperFace), Pal("clArrowBtnFace"));
    EXPECT_EQ(PixelOf(spin, lowerFace), Pal("clArrowBtnFace"));
    EXPECT_EQ(PixelOf(spin, {right + 1, spin->height() / 2}), QColor(Qt::white));
    const QPoint overUpper(right - 4, top + half / 2);
    Enter(spin, overUpper);
    EXPECT_EQ(PixelOf(spin, upperFace), Pal("clArrowBtnFaceLight"));
    EXPECT_EQ(PixelOf(spin, lowerFace), Pal("clArrowBtnFace"));
    Mouse(spin, QEvent::MouseButtonPress, overUpper);
    EXPECT_EQ(PixelOf(spin, upperFace), Pal("clArrowBtnFaceShadow"));
    EXPECT_EQ(PixelOf(spin, lowerFace), Pal("clArrowBtnFace"));
    Mouse(spin, QEvent::MouseButtonRelease, overUpper);
    // The mouse is still over the upper half after the release, so it returns to hot and not to
    // normal.
    EXPECT_EQ(PixelOf(spin, upperFace), Pal("clArrowBtnFaceLight"));
}

TEST_F(XPStyleKindsTest, TabsBodyAndHotStrip) {
    QTabBar* bar = tabs->tabBar();
    // Tab rectangles are relative to the bar, while the image is taken of the whole tab widget, so
    // they are shifted by the bar's position.
    const QPoint at = bar->geometry().topLeft();
    const QRect active = bar->tabRect(0).translated(at);
    const QRect other = bar->tabRect(1).translated(at);
    const QImage img = tabs->grab().toImage();
    EXPECT_EQ(img.pixelColor(active.center().x(), active.top() + 1), FromTColor(0x003BB7F9));
    // The strip has two lines of different colour, this one at the very top and the other directly
    // below it.
    EXPECT_EQ(img.pixelColor(active.center().x(), active.top()), FromTColor(0x000097E5));
    EXPECT_EQ(img.pixelColor(active.left() + 2, active.center().y()), Pal("clPageControlFace"));
    // Inactive tabs are lower, light, with the inactive-tab frame and no strip.
    EXPECT_EQ(img.pixelColor(other.left() + 3, other.center().y()), Pal("clBtnFaceLight"));
    // Inactive tabs begin 2 pixels lower, so top + 3 is the row where the second strip line would
    // be. The hot-tab check below reads the same row, written as top + 2 + 1.
    EXPECT_EQ(img.pixelColor(other.center().x(), other.top() + 3), FromTColor(0x00FFFFFF));
    // The body: face inside, border around.
    EXPECT_EQ(img.pixelColor(6, tabs->height() - 6), Pal("clPageControlFace"));
    EXPECT_EQ(img.pixelColor(tabs->width() / 2, tabs->height() - 1), Pal("clPageControlBorder"));

    // The hot tab gets the strip too.
    const QPoint over = bar->tabRect(1).center();
    Enter(bar, over);
    Hover(bar, over);
    EXPECT_EQ(PixelOf(tabs, {other.center().x(), other.top() + 2 + 1}), FromTColor(0x003BB7F9));
    // Leaving the bar has to clear the hot tab, or its strip would stay painted.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(bar, &leave);
    EXPECT_NE(PixelOf(tabs, {other.center().x(), other.top() + 2 + 1}), FromTColor(0x003BB7F9));
}

TEST_F(XPStyleKindsTest, ToolButtonsAndRadioIndicator) {
    const int y = tool->height() / 2;
    // Raised: light face, outline, the tool-button frame (white outer line).
    EXPECT_EQ(PixelOf(tool, {0, y}), Pal("clBtnBorder"));
    EXPECT_EQ(PixelOf(tool, {1, y}), QColor(Qt::white));
    EXPECT_EQ(PixelOf(tool, {3, y}), Pal("clBtnFaceLight"));
    // Flat and down: shadow face in a grey outline; flat and up: nothing over the background.
    EXPECT_EQ(PixelOf(flatTool, {0, y}), Pal("clBtnGrayText"));
    EXPECT_EQ(PixelOf(flatTool, {1, y}), Pal("clBtnFaceShadow"));
    flatTool->setChecked(false);
    // An idle flat button paints nothing of its own, so the expected colour is the window's.
    const QColor back = window.palette().color(QPalette::Window);
    EXPECT_EQ(PixelOf(flatTool, {1, y}), back);
    Enter(flatTool, {3, 3});
    EXPECT_EQ(PixelOf(flatTool, {0, y}), Pal("clBtnBorder"));
    EXPECT_EQ(PixelOf(flatTool, {3, y}), Pal("clBtnFaceLight"));
    Mouse(flatTool, QEvent::MouseButtonPress, {3, 3});
    EXPECT_EQ(PixelOf(flatTool, {3, y}), Blend(Pal("clBtnFaceShadow"), Pal("clBtnFaceLight"), 50));
    Mouse(flatTool, QEvent::MouseButtonRelease, {3, 3});  // the click puts it down again
    // The mouse is still over the button, yet being down decides the face.
    EXPECT_EQ(PixelOf(flatTool, {3, y}), Pal("clBtnFaceShadow"));

    // An arrow button keeps its arrow.
    tool->setText(QString());
    // The text was cleared first, so pixels in the text colour can come only from the arrow.
    tool->setArrowType(Qt::DownArrow);
    const QImage arrow = tool->grab().toImage();
    const QColor ink = tool->palette().color(QPalette::ButtonText);
    // Counts only exact matches of the text colour; smoothed edge pixels do not add to it.
    int inked = 0;
    for (int x = 0; x < arrow.width(); ++x)
        for (int yy = 0; yy < arrow.height(); ++yy) inked += arrow.pixelColor(x, yy) == ink;
    EXPECT_GE(inked, 9);

    // Radio: rim, its outside smoothed into the control colour, the dot of the checked state.
    struct Case {
        QRadioButton* button;
        bool hot;
        QColor centre;
        QColor ring;
    };
    const QColor rim = FromTColor(0x00815421);
    const QColor dot = FromTColor(0x0021A121);
    // The idle plainRadio has to come before the hot one, because the loop sends no leave event
    // after Enter. Hot changes the ring and leaves the centre alone.
    for (const Case& c : {Case{radio, false, dot, Pal("clBtnFaceLight")},
                          Case{plainRadio, false, Pal("clBtnFaceLight"), Pal("clBtnFaceLight")},
                          Case{plainRadio, true, Pal("clBtnFaceLight"), FromTColor(0x003BB7F9)}}) {
        if (c.hot) Enter(c.button, {2, 2});
        // The indicator is 14 pixels high and centred: in a button 20 high, top is 3 and the
        // centre is read at row 10. Column 7 runs down its middle, crossing the smoothed outside,
        // the rim, the ring and the centre.
        const int top = (c.button->height() - 14) / 2;
        const QImage img = c.button->grab().toImage();
        const QColor own = c.button->palette().color(c.button->backgroundRole());
        EXPECT_EQ(img.pixelColor(7, top), Blend(own, rim, 50));
        EXPECT_EQ(img.pixelColor(7, top + 1), rim);
        EXPECT_EQ(img.pixelColor(7, top + 2), c.ring);
        EXPECT_EQ(img.pixelColor(7, top + 7), c.centre);
    }
}

TEST_F(XPStyleKindsTest, StatusBarFramesSeparatorsAndGrip) {
    const QColor face = status->palette().color(status->backgroundRole());
    const QColor border = Pal("clStatusBarBorder");
    const int w = status->width(), h = status->height();
    const QImage img = status->grab().toImage();
    // A column well to the left of the grip, whose dots reach 11 pixels in from the right edge.
    const int x = w - 30;
    EXPECT_EQ(img.pixelColor(x, 0), border);
    // The percentage is the share of the face colour, so the lines fade inwards. The top begins
    // with the pure border colour, then 38 and 76; the bottom begins at 38.
    EXPECT_EQ(img.pixelColor(x, 1), Blend(border, face, 38));
    EXPECT_EQ(img.pixelColor(x, 2), Blend(border, face, 76));
    EXPECT_EQ(img.pixelColor(x, h - 1), Blend(border, face, 38));
    EXPECT_EQ(img.pixelColor(x, h - 2), Blend(border, face, 76));
    // After every panel but the last: a 2-pixel 3D line.
    const int gap = first->geometry().right() + 1;
    // gap is the first column after the label. The separator leaves that column free and takes the
    // next two, dark then white.
    EXPECT_EQ(img.pixelColor(gap + 1, h / 2), Blend(border, face, 50));
    EXPECT_EQ(img.pixelColor(gap + 2, h / 2), QColor(Qt::white));
    // The grip's lowest dot and its shadow.
    EXPECT_EQ(img.pixelColor(w - 3, h - 3), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(w - 4, h - 4), Blend(border, face, 50));
    // The dots stand 4 pixels apart, at 3, 7 and 11 from the corner. These samples take one on the
    // diagonal and the outermost ones along the bottom and the right side.
    EXPECT_EQ(img.pixelColor(w - 7, h - 7), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(w - 11, h - 3), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(w - 3, h - 11), QColor(Qt::white));

    // A message in the bar (one simple panel) has no separators.
    status->showMessage("Gerando...");
    EXPECT_NE(PixelOf(status, {gap + 1, h / 2}), Blend(border, face, 50));
}

TEST_F(XPStyleKindsTest, HeaderTitlesFaceBottomLinesAndHotTitle) {
    QHeaderView* header = table->horizontalHeader();
    // A header is a scroll area, so mouse events go to its viewport, while the pixels are read
    // from the header as a whole.
    QWidget* viewport = header->viewport();
    const QColor face = Pal("clGridHeaderFace"), border = Pal("clGridHeaderBorder");
    const int h = header->height();
    // right0 is the last pixel of the first title and left1 the first of the second. The line
    // between titles spans both: the border colour on one, a mostly white tone on the other.
    const int left1 = header->sectionViewportPosition(1), right0 = header->sectionSize(0) - 1;
    auto at = [&](int x, int y) { return PixelOf(header, {x, y}); };
    EXPECT_EQ(at(1, h - 4), face);  // the gradient ends in the face
    // The share of the border colour grows towards the edge: 33 percent at h - 3 and 99 at h - 1.
    EXPECT_EQ(at(1, h - 1), Blend(face, border, 99));
    EXPECT_EQ(at(1, h - 3), Blend(face, border, 33));
    EXPECT_EQ(at(right0, h / 2), border);
    EXPECT_EQ(at(left1, h / 2), Blend(border, Qt::white, 90));
    // The empty rest of the bar is an empty title.
    EXPECT_EQ(at(header->width() - 3, h - 1), Blend(face, border, 99));

    const QPoint over(left1 + 5, h / 2);
    Enter(viewport, over);
    Hover(viewport, over);
    // The hot title swaps the border colour for clGridHeaderSelected in its bottom lines; the
    // title beside it must stay unchanged.
    EXPECT_EQ(at(left1 + 2, h - 1), Blend(face, Pal("clGridHeaderSelected"), 99));
    EXPECT_EQ(at(1, h - 1), Blend(face, border, 99));
    Mouse(viewport, QEvent::MouseButtonPress, over);
    const QColor pressed = Blend(face, border, 50);
    // Row h - 4 is where the gradient ends, so an unpressed title shows the plain face there and a
    // pressed one the half mix.
    EXPECT_EQ(at(left1 + 2, h - 4), pressed);
    Mouse(viewport, QEvent::MouseButtonRelease, over);
    EXPECT_EQ(at(left1 + 2, h - 4), face);

    // Colours changed afterwards reach the titles.
    TEvXPStyle::ChangeColor("clGridHeaderFace", QColor(200, 100, 50));
    EXPECT_EQ(at(1, h - 4), QColor(200, 100, 50));
}

// ---- menus -----------------------------------------------------------------------------------------

class XPStyleMenuTest : public ::testing::Test {
  protected:
    // Builds the menus without showing the window, so a test can create its style before or after
    // the window comes up.
    void SetUp() override {
        file = main.menuBar()->addMenu("Arquivo");
        open = file->addAction("Abrir");
        open->setShortcut(QKeySequence("Ctrl+O"));
        separator = file->addSeparator();
        check = file->addAction("Fixar");
        check->setCheckable(true);
        check->setChecked(true);
        sub = file->addMenu("Recentes");
        sub->addAction("um.txt");
        main.menuBar()->addMenu("Ajuda")->addAction("Sobre");
        // Reached only as a child of the window, not through the menu bar, so it shows that such
        // menus are found too.
        popup = new QMenu(&main);  // a context menu of the window
        popup->addAction("Copiar");
        exempt = new QMenu(&main);
        exempt->setProperty("tag", 99);
        // Has no tag of its own; it is exempt because its parent menu is.
        exemptSub = exempt->addMenu("Mais");
        main.resize(400, 200);
    }
    void showMain() {
        main.show();
        main.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        // Lets work queued by the activation finish before the test looks at the menus.
        QCoreApplication::processEvents();
    }

    // Owns the menus and actions below through Qt parentage, so the pointers stay valid for as
    // long as this member does.
    QMainWindow main;
    QMenu* file = nullptr;
    QMenu* sub = nullptr;
    QMenu* popup = nullptr;
    QMenu* exempt = nullptr;
    QMenu* exemptSub = nullptr;
    QAction* open = nullptr;
    QAction* separator = nullptr;
    QAction* check = nullptr;
};

TEST_F(XPStyleMenuTest, MenusOfAWindowShownLaterAreOwnerDrawnOnceExemptOnesKeepTheirLook) {
    // Held by pointer so that the test can end the style while the window and its menus are still
    // there.
    auto style = std::make_unique<TEvXPStyle>();
    style->setSkipTag(99);
    QCoreApplication::processEvents();
    // Every window that exists is styled, shown or not.
    EXPECT_TRUE(TEvXPStyle::isMenuOwnerDrawn(main.menuBar()));

    // A window created afterwards: its menus on the next event after it comes up.
    QMainWindow later;
    QMenu* laterMenu = later.menuBar()->addMenu("Editar");
    EXPECT_FALSE(TEvXPStyle::isMenuOwnerDrawn(laterMenu));
    later.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(TEvXPStyle::isMenuOwnerDrawn(later.menuBar()));
    EXPECT_TRUE(TEvXPStyle::isMenuOwnerDrawn(laterMenu));

    // A menu built on the spot is owner-drawn before it is laid out; one inside an exempt widget
    // is not.
    QMenu onTheSpot(&later);
    onTheSpot.addAction("Copiar");
    // Triggers the polishing that Qt otherwise does before a first show, so the menu need not pop
    // up.
    onTheSpot.ensurePolished();
    EXPECT_TRUE(TEvXPStyle::isMenuOwnerDrawn(&onTheSpot));
    // Widgets on the stack must be declared after their parent. They are then destroyed first and
    // detach from it, so the parent does not delete them a second time.
    QWidget exemptPanel(&later);
    exemptPanel.setProperty("tag", 99);
    QMenu inExempt(&exemptPanel);
    inExempt.ensurePolished();
    EXPECT_FALSE(TEvXPStyle::isMenuOwnerDrawn(&inExempt));

    showMain();
    for (QWidget* m : std::initializer_list<QWidget*>{main.menuBar(), file, sub, popup})
        EXPECT_TRUE(TEvXPStyle::isMenuOwnerDrawn(m)) << m->metaObject()->className();
    EXPECT_FALSE(TEvXPStyle::isMenuOwnerDrawn(exempt));
    EXPECT_FALSE(TEvXPStyle::isMenuOwnerDrawn(exemptSub));
    // The drawing is done by a QStyle set on the menu itself. The pointer is kept to show below
    // that a second component does not replace it.
    QStyle* drawn = file->style();
    EXPECT_NE(drawn, QApplication::style());

    // A second component leaves the menus to the first.
    {
        TEvXPStyle second;
        second.InitMenus(&main);
        EXPECT_EQ(file->style(), drawn);
    }
    EXPECT_TRUE(TEvXPStyle::isMenuOwnerDrawn(file));

    // The menus get their own look back with the component.
    style.reset();
    EXPECT_FALSE(TEvXPStyle::isMenuOwnerDrawn(file));
    // A widget without a style of its own reports the application's, so equality means that the
    // menu's style was taken off.
    EXPECT_EQ(file->style(), QApplication::style());
}

TEST_F(XPStyleMenuTest, BarAndDropDownItems) {
    // Drop-down items grow by 5 pixels in height against the same menu drawn by the platform.
    QMenu plain;
    QAction* plainOpen = plain.addAction("Abrir");
    // Measured before a style object exists. A menu polished while one is alive becomes
    // owner-drawn, and the reference height would already contain the extra 5 pixels.
    plain.ensurePolished();
    plain.adjustSize();
    const int plainHeight = plain.actionGeometry(plainOpen).height();

    showMain();
    TEvXPStyle style;
    style.InitMenus(&main);
    // Lays the menu out again without showing it, so that the item heights come from the new
    // drawing.
    file->adjustSize();
    EXPECT_EQ(file->actionGeometry(open).height(), plainHeight + 5);

    // The bar: white to the window's right edge.
    QMenuBar* bar = main.menuBar();
    EXPECT_EQ(PixelOf(bar, {bar->width() - 2, bar->height() / 2}), QColor(Qt::white));

    // A bar item under the mouse: framed, gradient down to the hot colour.
    const QRect item = bar->actionGeometry(file->menuAction());
    Mouse(bar, QEvent::MouseMove, item.center());
    QImage img = bar->grab().toImage();
    // Blue is the high byte, so this frame colour is dark blue and not dark red.
    EXPECT_EQ(img.pixelColor(item.left() + 2, item.top()), FromTColor(0x00800000));
    // The bottom row belongs to the frame, so the end of the gradient is read one row above it.
    EXPECT_EQ(img.pixelColor(item.left() + 2, item.bottom() - 1), FromTColor(0x0097D4FF));

    // An open bar item: gradient down to the selected colour.
    bar->setActiveAction(file->menuAction());
    // setActiveAction also opens the drop-down; processing events lets it come up before the bar
    // is grabbed.
    QCoreApplication::processEvents();
    img = bar->grab().toImage();
    EXPECT_EQ(img.pixelColor(item.left() + 2, item.top()), FromTColor(0x00800000));
    EXPECT_EQ(img.pixelColor(item.left() + 2, item.bottom() - 1), FromTColor(0x00E4AD87));

    // Drop-down: the selected item filled, the stripe, the checked box, the separator.
    file->setActiveAction(open);
    img = file->grab().toImage();
    const QRect sel = file->actionGeometry(open);
    // The frame takes the item's top row and the fill starts one row below. The column near the
    // right edge avoids the caption.
    EXPECT_EQ(img.pixelColor(sel.right() - 2, sel.top() + 1), FromTColor(0x00C2EEFF));
    EXPECT_EQ(img.pixelColor(sel.right() - 2, sel.top()), FromTColor(0x00800000));
    const QRect checked = file->actionGeometry(check);
    // This item is checked but not selected, so its parts show separately: the stripe on the left
    // still covers column 23, the box frame starts at column 3 with its fill one pixel in, and the
    // right side stays white.
    EXPECT_EQ(img.pixelColor(checked.left() + 23, checked.center().y()), FromTColor(0x00E4AD87));
    EXPECT_EQ(img.pixelColor(checked.left() + 3, checked.top() + 3), FromTColor(0x00800000));
    EXPECT_EQ(img.pixelColor(checked.left() + 4, checked.top() + 4), FromTColor(0x006FC0FF));
    EXPECT_EQ(img.pixelColor(checked.right() - 2, checked.center().y()), QColor(Qt::white));
    const QRect line = file->actionGeometry(separator);
    // Column 40 lies beyond the stripe, and the line runs through the middle of the separator's
    // height.
    EXPECT_EQ(img.pixelColor(line.left() + 40, line.top() + line.height() / 2), FromTColor(0x00CB8C6A));
    // Closes the drop-down opened from the bar before the style and the window are destroyed.
    file->hide();
}

}  // namespace

/*
 * Drives the date controls from the text rules up to the data-aware edit. When the edit loses the
 * focus, typed text is normalized and then completed from today or refused; the data-aware edit at
 * that point also writes the date into its dataset. The calendar starts from the edit's date and
 * hands the chosen one back. The widget tests share a window layout with a second plain edit,
 * which takes the focus and so triggers the exit handling, and a fixed today.
 */
#include "controls/calendar_model.h"
#include "controls/date_text.h"
#include "controls/ev_date_edit.h"
#include "platform/dataset/client_dataset.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using controls::CalendarModel;
using controls::DateTextRules;
using controls::TEvDateEdit;
using controls::TFrmDateEdCal;

// A fixed today keeps completed days, months and years independent of the clock.
const QDate kToday(2026, 3, 15);

// Leaves the other options at their defaults; the check of two-digit years clears century itself.
DateTextRules Rules(int overCentury = 0, QDate today = kToday) {
    DateTextRules r;
    r.overCentury = overCentury;
    r.today = today;
    return r;
}

// Puts `edit` above a plain edit `other` in `window`, shows it and gives `other` the focus.
void MontaJanela(QWidget& window, QLineEdit* edit, QLineEdit*& other) {
    auto* layout = new QVBoxLayout(&window);
    other = new QLineEdit(&window);
    layout->addWidget(edit);
    layout->addWidget(other);
    window.show();
    window.activateWindow();
    // Focus changes reach widgets only in an active window, so the wait must come before the focus
    // is set. A failed assertion leaves this helper alone, not the calling test.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();
}

// Enters the edit, clears it, types, and tabs away.
void DigitaESai(QLineEdit* edit, const QString& keys) {
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // Under an input mask the keys fill the position at the cursor, so typing has to start at the
    // first one.
    edit->home(false);
    QTest::keyClicks(edit, keys);
    // Tab is what moves the focus on and starts the date handling under test.
    QTest::keyClick(edit, Qt::Key_Tab);
}

TEST(DateText, NormalizeWidensPartsAndYears) {
    // Missing year digits are taken from the front of today's year 2026: 7 becomes 2027, 95
    // becomes 2095 and 195 becomes 2195. A pivot of 30 moves a two-digit 95 back to 1995 and
    // leaves 25 at 2025. Day and month parts that are too long keep their last two digits, so 123
    // becomes 23, and a missing part becomes zeros.
    const struct {
        const char* typed;
        int overCentury;
        const char* normalized;
    } cases[] = {
        {"5/3", 0, "05/03/0000"},
        {"5.3/26", 0, "53/26/0000"},  // only digits and separators are kept
        {"__/__/____", 0, "00/00/0000"},
        {"1/12/7", 0, "01/12/2027"},
        {"1/12/95", 0, "01/12/2095"},
        {"1/12/95", 30, "01/12/1995"},
        {"1/12/25", 30, "01/12/2025"},
        {"1/12/195", 30, "01/12/2195"},  // three digits: no pivot
        {"123/456/2024", 0, "23/56/2024"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rules(c.overCentury).normalize(QString::fromLatin1(c.typed)),
                  QString::fromLatin1(c.normalized))
            << c.typed << " pivot " << c.overCentury;
}

TEST(DateText, ValidityDateAndCompletion) {
    const DateTextRules r = Rules();
    EXPECT_TRUE(DateTextRules::isEmptyText(QStringLiteral("00/00/0000")));
    EXPECT_TRUE(DateTextRules::isEmptyText(QStringLiteral("  /  /    ")));
    // One part that is not zero is enough for the text to count as filled in.
    EXPECT_FALSE(DateTextRules::isEmptyText(QStringLiteral("00/01/0000")));

    EXPECT_TRUE(DateTextRules::isValidText(QStringLiteral("29/02/2024")));
    EXPECT_FALSE(DateTextRules::isValidText(QStringLiteral("29/02/2100")));
    EXPECT_TRUE(DateTextRules::isValidText(QStringLiteral("29/02/2000")));
    EXPECT_FALSE(DateTextRules::isValidText(QStringLiteral("31/04/2026")));
    EXPECT_FALSE(DateTextRules::isValidText(QStringLiteral("01/13/2026")));
    EXPECT_FALSE(DateTextRules::isValidText(QStringLiteral("01/01/0000")));
    EXPECT_EQ(DateTextRules::dateOf(QStringLiteral("31/12/1999")), QDate(1999, 12, 31));
    EXPECT_FALSE(DateTextRules::dateOf(QStringLiteral("31/02/1999")).isValid());
    EXPECT_EQ(r.textOf(QDate()), QStringLiteral("00/00/0000"));

    // Zero parts are filled from today, a month above 12 drops to 12, and a day past the end of
    // the month drops to its last day. 31/02/2024 thus becomes 29/02/2024.
    const struct {
        const char* normalized;
        const char* completed;
    } cases[] = {
        {"05/03/0000", "05/03/2026"}, {"31/02/2024", "29/02/2024"}, {"10/13/2026", "10/12/2026"},
        {"10/00/2026", "10/03/2026"}, {"00/00/0000", "15/03/2026"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.complete(QString::fromLatin1(c.normalized)), QString::fromLatin1(c.completed))
            << c.normalized;
    // On the 31st, a missing day in February becomes its last day.
    EXPECT_EQ(Rules(0, QDate(2026, 1, 31)).complete(QStringLiteral("00/02/2026")),
              QStringLiteral("28/02/2026"));

    // With century off, the mask and the completed text both have two year digits, although the
    // text going in still has four.
    DateTextRules two = Rules();
    two.century = false;
    EXPECT_EQ(two.inputMask(QLatin1Char('_')), QStringLiteral("99/99/99;_"));
    EXPECT_EQ(two.complete(QStringLiteral("05/03/0000")), QStringLiteral("05/03/26"));
}

TEST(CalendarPage, ShortDayNamesWithoutTheDot) {
    QStringList nomes;
    // Column 0 is Sunday, the same week start that firstCell uses.
    for (int c = 0; c < 7; ++c) nomes << CalendarModel::dayName(c);
    EXPECT_EQ(nomes, (QStringList{"dom", "seg", "ter", "qua", "qui", "sex", "sáb"}));
}

TEST(CalendarPage, CellsCaptionAndSteps) {
    CalendarModel m;
    m.setActiveDate(QDate(2026, 3, 15));
    EXPECT_EQ(m.firstCell(), QDate(2026, 3, 1));  // March 2026 starts on a Sunday
    EXPECT_EQ(m.caption(), QStringLiteral("Março/2026"));
    m.setActiveDate(QDate(2026, 4, 30));
    // The grid starts at the Sunday on or before the 1st. For April 2026 that is 29 March, cell 0,
    // so 1 April is cell 3 and 30 April is cell 32.
    EXPECT_EQ(m.firstCell(), QDate(2026, 3, 29));
    EXPECT_EQ(m.cellOf(QDate(2026, 4, 30)), 32);

    m.setActiveDate(QDate(2024, 1, 31));
    // The first flag steps by a year and the second by ten years; with neither the step is one
    // month. The day is cut to the month's length and not restored later: 31 January gives 29
    // February, and going back two months gives 29 December, not 31.
    m.step(1, false, false);
    EXPECT_EQ(m.activeDate(), QDate(2024, 2, 29));
    m.step(-1, false, false);
    m.step(-1, false, false);
    EXPECT_EQ(m.activeDate(), QDate(2023, 12, 29));
    m.step(1, false, true);
    EXPECT_EQ(m.activeDate(), QDate(2033, 12, 29));
    m.step(-1, true, false);
    EXPECT_EQ(m.activeDate(), QDate(2032, 12, 29));
}

// Gives a test an edit with the fixed today, in a shown window, with the focus on the other edit.
// The window owns both edits, so the raw pointers need no delete.
class DateEditTest : public ::testing::Test {
  protected:
    void SetUp() override {
        edit = new TEvDateEdit(&window);
        edit->setToday(kToday);
        MontaJanela(window, edit, other);
    }
    void TearDown() override {
        // The calendar is reached through a static accessor that can return null; closing it keeps
        // an open one from reaching into the next test.
        if (TFrmDateEdCal::existing()) TFrmDateEdCal::existing()->close();
    }
    void typeAndLeave(const QString& keys) { DigitaESai(edit, keys); }

    QWidget window;
    TEvDateEdit* edit = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(DateEditTest, TypedDatesAreCompletedOnExit) {
    // A point typed into the edit moves on to the next part, unlike in normalize, which drops it.
    // 0113 is day 01 and month 13, cut to 12, with the year from today. No digits or just zeros
    // mean no date, shown as empty text.
    const struct {
        const char* keys;
        const char* shown;
        QDate date;
    } cases[] = {
        {"5/3", "05/03/2026", QDate(2026, 3, 5)},
        {"5.3", "05/03/2026", QDate(2026, 3, 5)},
        {"31022024", "29/02/2024", QDate(2024, 2, 29)},
        {"0113", "01/12/2026", QDate(2026, 12, 1)},
        {"", "", QDate()},
        {"00000000", "", QDate()},
    };
    for (const auto& c : cases) {
        typeAndLeave(QString::fromLatin1(c.keys));
        EXPECT_TRUE(other->hasFocus()) << c.keys;
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown)) << c.keys;
        EXPECT_EQ(edit->DateValue(), c.date) << c.keys;
        EXPECT_EQ(edit->DateEmpty(), !c.date.isValid()) << c.keys;
    }
}

TEST_F(DateEditTest, InvalidDateIsRefusedWithoutAssumeDefault) {
    int errors = 0;
    edit->OnDateError = [&](QObject* sender) {
        EXPECT_EQ(sender, edit);
        ++errors;
    };
    // Without AssumeDefault the 31st of February is not cut to the 29th; the error is reported
    // once, the focus stays and the whole text is selected for retyping.
    edit->setAssumeDefault(false);
    typeAndLeave(QStringLiteral("31022024"));
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), edit->text());
    EXPECT_FALSE(edit->DateValue().isValid());

    // Fixed and left: accepted.
    typeAndLeave(QStringLiteral("28022024"));
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(edit->DateValue(), QDate(2024, 2, 28));
    EXPECT_EQ(errors, 1);
}

TEST_F(DateEditTest, OverCenturyAndTwoDigitYears) {
    edit->setOverCentury(30);
    typeAndLeave(QStringLiteral("010195"));
    EXPECT_EQ(edit->DateValue(), QDate(1995, 1, 1));  // two digits in the four-digit year field
    typeAndLeave(QStringLiteral("01/01/95"));
    EXPECT_EQ(edit->DateValue(), QDate(1995, 1, 1));
    typeAndLeave(QStringLiteral("01/01/25"));
    EXPECT_EQ(edit->DateValue(), QDate(2025, 1, 1));

    // Changing the year width redraws the stored date at once, without a visit to the edit.
    edit->setCentury(false);
    EXPECT_EQ(edit->text(), QStringLiteral("01/01/25"));
    typeAndLeave(QStringLiteral("020395"));
    EXPECT_EQ(edit->text(), QStringLiteral("02/03/95"));
    // The pivot of 30 still applies: 95 is shown with two digits yet stands for 1995.
    EXPECT_EQ(edit->DateValue(), QDate(1995, 3, 2));
}

TEST_F(DateEditTest, SettersShowTheDate) {
    edit->setDateValue(QDate(2025, 12, 24));
    EXPECT_EQ(edit->text(), QStringLiteral("24/12/2025"));
    EXPECT_EQ(edit->DateText(), QStringLiteral("24/12/2025"));
    edit->setDateText(QStringLiteral("1/2/2020"));
    EXPECT_EQ(edit->DateValue(), QDate(2020, 2, 1));
    edit->setDateText(QStringLiteral("31/2/2020"));  // not valid: the empty date
    EXPECT_TRUE(edit->DateEmpty());
    EXPECT_EQ(edit->text(), QString());
    // DateText reports an empty date as zeros, while the visible text is blank.
    EXPECT_EQ(edit->DateText(), QStringLiteral("00/00/0000"));
}

TEST_F(DateEditTest, KeyCOpensTheCalendarOnlyWithTheButtonEnabled) {
    // The 31st makes the month step further down cut the day.
    edit->setDateValue(QDate(2024, 1, 31));
    edit->setEnabledBtn(false);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_C);
    EXPECT_TRUE(!TFrmDateEdCal::existing() || !TFrmDateEdCal::existing()->isVisible());
    EXPECT_EQ(edit->DateValue(), QDate(2024, 1, 31));  // not accepted by the mask

    edit->setEnabledBtn(true);
    QTest::keyClick(edit, Qt::Key_C);
    TFrmDateEdCal* cal = TFrmDateEdCal::existing();
    ASSERT_NE(cal, nullptr);
    ASSERT_TRUE(cal->isVisible());
    EXPECT_EQ(cal->owner(), edit);
    EXPECT_EQ(cal->ActiveDate(), QDate(2024, 1, 31));
    EXPECT_EQ(cal->monthCaption()->text(), QStringLiteral("Janeiro/2024"));

    // One month ahead from the 31st: the end of February; Ctrl: ten years.
    cal->UpDownMonthClick(1, Qt::NoModifier);
    EXPECT_EQ(cal->ActiveDate(), QDate(2024, 2, 29));
    cal->UpDownMonthClick(1, Qt::ControlModifier);
    // 2034 is not a leap year, so 29 February plus ten years lands on the 28th.
    EXPECT_EQ(cal->ActiveDate(), QDate(2034, 2, 28));
    EXPECT_EQ(cal->monthCaption()->text(), QStringLiteral("Fevereiro/2034"));

    // Moving in the grid and Enter chooses.
    QTest::keyClick(cal->grid(), Qt::Key_Left);
    EXPECT_EQ(cal->ActiveDate(), QDate(2034, 2, 27));
    QTest::keyClick(cal->grid(), Qt::Key_Return);
    // Enter both closes the calendar and passes the date to its owner.
    EXPECT_FALSE(cal->isVisible());
    EXPECT_EQ(edit->DateValue(), QDate(2034, 2, 27));
    EXPECT_EQ(edit->text(), QStringLiteral("27/02/2034"));
}

// The day names over the calendar's columns each fit their column with room to spare, whatever the
// font that draws them: none runs into the next ("domseg"), and the calendar shows all seven.
TEST_F(DateEditTest, TheCalendarsDayNamesHaveRoom) {
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_C);
    TFrmDateEdCal* cal = TFrmDateEdCal::existing();
    ASSERT_NE(cal, nullptr);
    QHeaderView* dias = cal->grid()->horizontalHeader();
    const QFontMetrics metrica(dias->font());
    int colunas = 0;
    for (int c = 0; c < 7; ++c) {
        const QString nome = cal->grid()->horizontalHeaderItem(c)->text();
        // Six pixels beyond the text's width is the least room accepted, measured with the
        // header's own font.
        EXPECT_GE(dias->sectionSize(c), metrica.horizontalAdvance(nome) + 6) << nome.toStdString();
        colunas += dias->sectionSize(c);
    }
    // The seven columns together must fit the visible area, or the last day would need scrolling.
    EXPECT_LE(colunas, cal->grid()->viewport()->width());
    // The width may exceed its minimum, but the height is fixed.
    EXPECT_GE(cal->width(), 179);
    EXPECT_EQ(cal->height(), 131);
    cal->close();
}

TEST_F(DateEditTest, ButtonHandlerReplacesTheCalendar) {
    int calls = 0;
    // Once a handler is set, the button calls it and the calendar is not opened.
    edit->OnBtnClick = [&](QObject*) { ++calls; };
    edit->setShowButton(true);
    QTest::mouseClick(edit->button(), Qt::LeftButton);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(!TFrmDateEdCal::existing() || !TFrmDateEdCal::existing()->isVisible());
    // The button sits at the right end.
    EXPECT_GT(edit->button()->mapTo(edit, QPoint(0, 0)).x(), edit->width() / 2);
}

}  // namespace

// ---- data-aware edit ---------------------------------------------------------------------------

namespace {

using controls::TEvDBDateEdit;
using controls::TFrmDBDateEdCal;

// Binds the edit to a dataset with three rows: a date, a null and another date. Tests reach the
// states they need by moving the cursor over them.
class DBDateEditTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dados.addField(ds::FieldDef::make(QStringLiteral("ID"), ds::FieldType::Integer));
        dados.addField(ds::FieldDef::make(QStringLiteral("DATA"), ds::FieldType::Date));
        dados.createDataSet();
        dados.appendRecord({1, QDate(2024, 1, 10)});
        dados.appendRecord({2, QVariant()});
        dados.appendRecord({3, QDate(2025, 6, 30)});
        // Makes the rows the unchanged starting state, so that changeCount later reports just what
        // a test posted.
        dados.mergeChangeLog();
        dados.first();

        edit = new TEvDBDateEdit(&window);
        edit->setToday(kToday);
        edit->setDataSource(&dados);
        edit->setDataField(QStringLiteral("DATA"));
        MontaJanela(window, edit, other);
    }
    void TearDown() override {
        if (TFrmDBDateEdCal::existing()) TFrmDBDateEdCal::existing()->close();
    }
    void typeAndLeave(const QString& keys) { DigitaESai(edit, keys); }
    QVariant data() { return dados.fieldByName(QStringLiteral("DATA")).value(); }

    ds::ClientDataset dados{QStringLiteral("Dados")};  // outlives the window and its edit
    QWidget window;
    TEvDBDateEdit* edit = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(DBDateEditTest, FollowsTheCursorAndTheDatasetState) {
    EXPECT_EQ(edit->text(), QStringLiteral("10/01/2024"));
    EXPECT_EQ(edit->DateValue(), QDate(2024, 1, 10));
    EXPECT_EQ(edit->property("dataField").toString(), QStringLiteral("DATA"));
    dados.next();
    EXPECT_EQ(edit->text(), QString());
    EXPECT_TRUE(edit->DateEmpty());
    dados.next();
    EXPECT_EQ(edit->text(), QStringLiteral("30/06/2025"));

    // The line edit accepts text only while the dataset is being edited.
    EXPECT_TRUE(edit->isReadOnly());
    dados.edit();
    EXPECT_FALSE(edit->isReadOnly());
    // A change made through the dataset reaches the edit at once, and cancel brings the old date
    // back.
    dados.fieldByName(QStringLiteral("DATA")).setAsDate(QDate(2025, 7, 1));
    EXPECT_EQ(edit->text(), QStringLiteral("01/07/2025"));
    dados.cancel();
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->text(), QStringLiteral("30/06/2025"));

    // Focused: the field under the mask; it follows the cursor there too.
    edit->setFocus();
    // The input mask is set with the focus and taken off without it.
    EXPECT_FALSE(edit->inputMask().isEmpty());
    dados.first();
    EXPECT_EQ(edit->text(), QStringLiteral("10/01/2024"));
    other->setFocus();
    EXPECT_TRUE(edit->inputMask().isEmpty());

    // Without an open dataset or a known field there is nothing to show, and no calendar button.
    EXPECT_TRUE(edit->button()->isEnabled());
    // Saved before closing, because the reload below needs the rows to bring the same display
    // back.
    const QByteArray rows = dados.saveToBytes(ds::PacketFormat::Binary);
    dados.close();
    EXPECT_EQ(edit->text(), QString());
    EXPECT_FALSE(edit->button()->isEnabled());
    dados.loadFromBytes(rows);
    EXPECT_EQ(edit->text(), QStringLiteral("10/01/2024"));
    edit->setDataField(QStringLiteral("NADA"));
    EXPECT_EQ(edit->Field(), nullptr);
    EXPECT_EQ(edit->text(), QString());
}

TEST_F(DBDateEditTest, TypedDateIsWrittenWhenTheEditIsLeft) {
    // Completion works as in the plain edit; when no date was entered, the field receives a null.
    const struct {
        const char* keys;
        const char* shown;
        QVariant value;
    } cases[] = {
        {"5/3", "05/03/2026", QDate(2026, 3, 5)},
        {"31022024", "29/02/2024", QDate(2024, 2, 29)},  // completed (AssumeDefault)
        {"0113", "01/12/2026", QDate(2026, 12, 1)},
        {"", "", QVariant()},  // an empty date is NULL
        {"00000000", "", QVariant()},
    };
    for (const auto& c : cases) {
        // Drops the unposted edit of the previous case, so that each one starts from the stored
        // date in Browse state.
        dados.cancel();
        dados.first();
        typeAndLeave(QString::fromLatin1(c.keys));
        EXPECT_TRUE(other->hasFocus()) << c.keys;
        EXPECT_EQ(dados.state(), ds::DatasetState::Edit) << c.keys;
        EXPECT_EQ(data(), c.value) << c.keys;
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown)) << c.keys;
        EXPECT_FALSE(edit->Modified()) << c.keys;
    }
    dados.post();
    EXPECT_TRUE(data().isNull());
    // Earlier cases were cancelled and only the last, the null, was posted: one change.
    EXPECT_EQ(dados.changeCount(), 1);

    // Nothing is written before the edit is left, and a change of another field of the row keeps
    // what is being typed.
    dados.next();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("07082025"));
    // Typing puts the dataset in Edit state, but the field keeps its null until the edit is left
    // or UpdateRecord is called.
    EXPECT_EQ(dados.state(), ds::DatasetState::Edit);
    EXPECT_TRUE(data().isNull());
    // The change of the other field must not refresh the edit, which would wipe the typed digits.
    dados.fieldByName(QStringLiteral("ID")).setAsInteger(20);
    EXPECT_EQ(edit->text(), QStringLiteral("07/08/2025"));
    EXPECT_TRUE(edit->UpdateRecord());  // as a form does before posting
    EXPECT_EQ(data(), QVariant(QDate(2025, 8, 7)));
    dados.post();

    // Entering and leaving without typing leaves the dataset alone.
    dados.first();
    edit->setFocus();
    other->setFocus();
    EXPECT_EQ(dados.state(), ds::DatasetState::Browse);
}

TEST_F(DBDateEditTest, InvalidDateIsRefusedAndTheFieldKept) {
    int errors = 0;
    edit->OnDateError = [&](QObject* sender) {
        EXPECT_EQ(sender, edit);
        ++errors;
    };
    edit->setAssumeDefault(false);
    typeAndLeave(QStringLiteral("31022024"));
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), edit->text());
    EXPECT_EQ(data(), QVariant(QDate(2024, 1, 10)));
    // Written before a post: refused the same way.
    EXPECT_FALSE(edit->UpdateRecord());
    // UpdateRecord runs the same check without a focus change, so the error is raised a second
    // time.
    EXPECT_EQ(errors, 2);
    EXPECT_EQ(data(), QVariant(QDate(2024, 1, 10)));

    // Esc drops the typed text and shows the field again.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), QStringLiteral("10/01/2024"));
    EXPECT_FALSE(edit->Modified());
    // With the typed text gone there is no invalid date left, so Tab now leaves without a third
    // error.
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(errors, 2);
    EXPECT_EQ(data(), QVariant(QDate(2024, 1, 10)));
}

TEST_F(DBDateEditTest, TypingIsRefusedWhenTheDatasetCannotBeChanged) {
    ds::ClientDataset vazio(QStringLiteral("Vazio"));
    vazio.addField(ds::FieldDef::make(QStringLiteral("DATA"), ds::FieldType::Date));
    vazio.createDataSet();
    // A setUp closes one path to a change, and the matching tearDown reopens it, because the cases
    // share the fixture's edit and dataset.
    const struct {
        const char* name;
        std::function<void()> setUp;
        std::function<void()> tearDown;
    } cases[] = {
        {"read-only edit", [&] { edit->setReadOnly(true); }, [&] { edit->setReadOnly(false); }},
        {"read-only field", [&] { dados.fieldDefs()[1].readOnly = true; },
         [&] { dados.fieldDefs()[1].readOnly = false; }},
        {"no auto edit", [&] { edit->setAutoEdit(false); }, [&] { edit->setAutoEdit(true); }},
        {"no row", [&] { edit->setDataSource(&vazio); }, [&] { edit->setDataSource(&dados); }},
    };
    for (const auto& c : cases) {
        c.setUp();
        // Puts the cursor on the row dated 10/01/2024, the value the checks below compare.
        dados.first();
        // Taken after setUp, since the case without a row shows another text.
        const QString before = edit->text();
        typeAndLeave(QStringLiteral("01012020"));
        EXPECT_EQ(edit->text(), before) << c.name;
        EXPECT_EQ(dados.state(), ds::DatasetState::Browse) << c.name;
        EXPECT_EQ(vazio.state(), ds::DatasetState::Browse) << c.name;
        EXPECT_EQ(data(), QVariant(QDate(2024, 1, 10))) << c.name;
        EXPECT_TRUE(vazio.isEmpty()) << c.name;
        // Nor does the calendar open.
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_C);
        EXPECT_TRUE(!TFrmDBDateEdCal::existing() || !TFrmDBDateEdCal::existing()->isVisible()) << c.name;
        other->setFocus();
        c.tearDown();
    }

    // Without AutoEdit a dataset put in edit state by the form takes the typed date.
    edit->setAutoEdit(false);
    dados.first();
    dados.edit();
    typeAndLeave(QStringLiteral("01012020"));
    EXPECT_EQ(data(), QVariant(QDate(2020, 1, 1)));
}

TEST_F(DBDateEditTest, CalendarPickIsWrittenThroughTheDataset) {
    dados.next();  // no date: the calendar starts at today
    edit->setShowButton(true);
    QTest::mouseClick(edit->button(), Qt::LeftButton);
    TFrmDBDateEdCal* cal = TFrmDBDateEdCal::existing();
    ASSERT_NE(cal, nullptr);
    ASSERT_TRUE(cal->isVisible());
    EXPECT_FALSE(cal->isModal());
    EXPECT_EQ(cal->owner(), edit);
    EXPECT_EQ(cal->ActiveDate(), kToday);
    cal->UpDownMonthClick(1, Qt::NoModifier);
    QTest::keyClick(cal->grid(), Qt::Key_Right);
    // 15/03/2026 plus one month is 15/04/2026, and the right arrow adds a day.
    EXPECT_EQ(cal->ActiveDate(), QDate(2026, 4, 16));
    QTest::keyClick(cal->grid(), Qt::Key_Return);
    EXPECT_FALSE(cal->isVisible());

    // The pick is typed text of the edit, focused and selected, written when the edit is left.
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->text(), QStringLiteral("16/04/2026"));
    EXPECT_EQ(edit->selectedText(), edit->text());
    // The pick opens the edit state but leaves the field null, the same delay as for typed keys.
    EXPECT_EQ(dados.state(), ds::DatasetState::Edit);
    EXPECT_TRUE(data().isNull());
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(data(), QVariant(QDate(2026, 4, 16)));
    dados.post();
    EXPECT_EQ(dados.fieldByName(QStringLiteral("ID")).asInteger(), 2);
    EXPECT_EQ(data(), QVariant(QDate(2026, 4, 16)));

    // Esc in the calendar changes nothing.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_C);
    // The same calendar object is shown again, so the pointer taken earlier still serves.
    ASSERT_TRUE(cal->isVisible());
    EXPECT_EQ(cal->ActiveDate(), QDate(2026, 4, 16));
    QTest::keyClick(cal->grid(), Qt::Key_Escape);
    EXPECT_FALSE(cal->isVisible());
    EXPECT_EQ(dados.state(), ds::DatasetState::Browse);
}

}  // namespace

namespace {

// A click into the unfocused edit leaves its whole text selected; a click in the focused edit
// places the cursor as usual.
TEST_F(DateEditTest, AClickIntoTheUnfocusedEditSelectsAllItsText) {
    edit->setDateValue(QDate(2026, 3, 5));
    ASSERT_TRUE(other->hasFocus());
    const QPoint dentro(8, edit->height() / 2);
    QTest::mouseClick(edit, Qt::LeftButton, {}, dentro);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), "05/03/2026");
    // The edit has the focus by now, so this click clears the selection.
    QTest::mouseClick(edit, Qt::LeftButton, {}, dentro);
    EXPECT_TRUE(edit->selectedText().isEmpty());
    // Focus by the keys selects all as well.
    other->setFocus();
    edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edit->selectedText(), "05/03/2026");
}

TEST_F(DateEditTest, GlyphAndAlignment) {
    // The built-in picture holds two glyphs, normal and disabled.
    EXPECT_EQ(edit->Glyph().size(), QSize(26, 13));
    // The glyph count is the width divided by the height, accepted from 1 to 4 when it divides
    // evenly. 39 by 13 gives 3; 65 by 13 would be 5 and 20 is no multiple, so both count as one
    // picture whose icon takes the full width.
    const struct {
        QSize size;
        int glyphs;
    } cases[] = {{{13, 13}, 1}, {{26, 13}, 2}, {{39, 13}, 3}, {{52, 13}, 4}, {{65, 13}, 1}, {{20, 13}, 1}};
    for (const auto& c : cases) {
        QPixmap p(c.size);
        p.fill(Qt::red);
        edit->setGlyph(p);
        EXPECT_EQ(TEvDateEdit::NumGlyphs(edit->Glyph()), c.glyphs) << c.size.width();
        EXPECT_EQ(edit->button()->iconSize(), QSize(c.size.width() / c.glyphs, 13)) << c.size.width();
    }
    edit->setGlyph(QPixmap());
    EXPECT_EQ(edit->Glyph().size(), QSize(26, 13));

    EXPECT_TRUE(edit->Alignment() & Qt::AlignLeft);
    edit->setDateValue(QDate(2026, 3, 5));
    edit->setFocus();
    // The selection is removed first, so the check below proves that a change of alignment selects
    // the text again.
    edit->deselect();
    edit->setAlignment(Qt::AlignRight);
    EXPECT_TRUE(edit->Alignment() & Qt::AlignRight);
    EXPECT_EQ(edit->selectedText(), "05/03/2026");
}

// The data-aware edit takes its alignment from the field (left without one).
TEST_F(DBDateEditTest, TheAlignmentFollowsTheField) {
    EXPECT_TRUE(edit->alignment() & Qt::AlignLeft);
    ds::ClientDataset direita(QStringLiteral("Direita"));
    ds::FieldDef d = ds::FieldDef::make(QStringLiteral("DATA"), ds::FieldType::Date);
    d.alignment = Qt::AlignRight;
    direita.addField(d);
    direita.createDataSet();
    direita.appendRecord({QDate(2024, 5, 1)});
    edit->setDataSource(&direita);
    EXPECT_TRUE(edit->alignment() & Qt::AlignRight);
    EXPECT_EQ(edit->text(), "01/05/2024");
    // Detaches the edit while direita still exists; the local dataset is destroyed before the
    // fixture's edit.
    edit->setDataSource(nullptr);
    EXPECT_TRUE(edit->alignment() & Qt::AlignLeft);
}

}  // namespace

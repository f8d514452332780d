/*
 * Pins down the in-memory dataset: cursor, edit states, text and number conversion, validation,
 * change log, callbacks, observers and nested rows. A typical test builds its dataset from
 * FieldDefs or a fixture, opens it, takes a row through append or edit, assigns by field name,
 * posts, and reads the value back as text. Refusals arrive as DatasetError, and the case tables
 * compare their full wording, because other code and users read it. Tests share no data, but
 * inside a test one dataset often passes through many cases, so the order of those cases can
 * matter.
 */
#include "dataset_fixtures.h"

#include "platform/dataset/client_dataset.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

using namespace ds;
using dstest::dec;

namespace {

// Turns the outcome of an action into text that a case table can compare. Only DatasetError is
// caught, so any other exception still fails the test. An action that succeeds gives a marker that
// no expected message equals, which also lets a caller assert success through the same helper.
QString messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const DatasetError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

}  // namespace

// The texts that the error translator matches on, produced by the situations that cause them.
TEST(ClientDataset, MessagesTheTranslatorMatchesOn) {
    // The dataset's name matters here: several of the expected messages begin with it, as in
    // "CdsAux: Field 'NOME' not found".
    auto d = dstest::amounts(QStringLiteral("CdsAux"));
    FieldDef req = FieldDef::make("NOME", FieldType::String, 20, true);
    ClientDataset r(QStringLiteral("CdsResponsavel"));
    r.addField(req);
    FieldDef perc = FieldDef::make("PercPerda", FieldType::Integer);
    perc.minValue = db::Decimal::fromInt(0);
    perc.maxValue = db::Decimal::fromInt(100);
    r.addField(perc);
    r.addField(FieldDef::make("CODIGO", FieldType::Integer));
    // This flag is separate from the required argument of FieldDef::make and is refused in other
    // words: NOME left empty gives "Field 'NOME' must have a value", CODIGO gives "Field value
    // required. Field: CODIGO". It is set on the stored definition, before createDataSet builds
    // the dataset.
    r.fieldDefs()[2].requiredByPacket = true;
    r.createDataSet();

    // Gets a field but no createDataSet, so it stays closed for the cases that need a closed
    // dataset.
    ClientDataset closed(QStringLiteral("CdsFechado"));
    closed.addField(FieldDef::make("A", FieldType::Integer));

    // The cases run in table order on the same two datasets and lean on each other. The append
    // under "bad number" leaves d inserting, which "bad date" needs to get as far as the date
    // check; the failed post under "required" leaves r inserting for the next two cases.
    // Reordering them would bring up state errors instead of the expected ones.
    struct Case {
        const char* what;
        std::function<void()> act;
        QString expected;
    } cases[] = {
        {"missing field", [&] { d->fieldByName("NOME"); }, "CdsAux: Field 'NOME' not found"},
        {"closed dataset", [&] { closed.first(); }, "Cannot perform this operation on a closed dataset"},
        {"closed dataset read", [&] { closed.fieldByName("A").asInteger(); },
         "Cannot perform this operation on a closed dataset"},
        {"write in browse", [&] { d->fieldByName("CONTA").setAsString("1"); },
         "CdsAux: Dataset not in edit or insert mode"},
        {"post in browse", [&] { d->post(); }, "CdsAux: Dataset not in edit or insert mode"},
        {"bad number",
         [&] {
             // Without a row in insert state the assignment would fail with the "not in edit or
             // insert mode" message before the number was looked at.
             d->append();
             d->fieldByName("VALOR").setAsString("12x");
         },
         "'12x' is not a valid floating point value for field 'VALOR'"},
        {"bad date", [&] { d->fieldByName("DATAE").setAsString("31/02/2014"); },
         "'31/02/2014' is not a valid date"},
        {"required",
         [&] {
             // CODIGO is filled so that NOME is the one required field missing when the post
             // checks the row.
             r.append();
             r.fieldByName("CODIGO").setAsInteger(1);
             r.post();
         },
         "Field 'NOME' must have a value"},
        {"required by the table",
         [&] {
             // Still the row that the previous case failed to post. NOME is filled now, so the
             // post gets past that check and stops at the empty CODIGO.
             r.fieldByName("NOME").setAsString("X");
             r.fieldByName("CODIGO").clear();
             r.post();
         },
         "Field value required. Field: CODIGO"},
        {"range", [&] { r.fieldByName("PercPerda").setAsInteger(150); },
         "150 is not a valid value for field 'PercPerda'. The allowed range is 0 to 100"},
        {"delete on empty",
         [&] {
             // The append from "bad number" is still pending, so it is cancelled before the rows
             // are emptied; the delete then meets a dataset in browse state with no row.
             d->cancel();
             d->emptyDataSet();
             d->deleteRecord();
         },
         "CdsAux: Cannot perform this operation on an empty dataset"},
    };
    for (const auto& c : cases) EXPECT_EQ(messageOf(c.act), c.expected) << c.what;

    // The range message parses the way the translator reads it: the field sits 32 characters
    // after the start of the phrase and ends 3 characters before "The allowed range is".
    const QString m = messageOf([&] { r.fieldByName("PercPerda").setAsInteger(-1); });
    // The phrase has 30 characters, and a space and the opening quote make 32; the 3 before the
    // second phrase are the closing quote, the period and a space. For "-1 is not a valid value
    // for field 'PercPerda'. The allowed range is 0 to 100", p is 3 and q is 47, so mid(35, 9)
    // gives PercPerda. Rewording the message means changing these offsets in the translator as
    // well.
    const int p = int(m.indexOf(QStringLiteral("is not a valid value for field")));
    const int q = int(m.indexOf(QStringLiteral("The allowed range is")));
    EXPECT_EQ(m.mid(p + 32, q - 3 - (p + 32)), QStringLiteral("PercPerda"));
}

// With no rows the cursor is at both ends and recNo is 0; with rows, recNo counts from 1. Reaching
// an end sets a flag and leaves the cursor on a real row, so there is no position before the first
// row or after the last.
TEST(ClientDataset, CursorWalksAndReportsItsEnds) {
    auto d = dstest::amounts();
    EXPECT_TRUE(d->bof());
    EXPECT_TRUE(d->eof());
    EXPECT_EQ(d->recNo(), 0);
    for (int i = 1; i <= 3; ++i) dstest::add(*d, {QString::number(i), "ENT", i});
    d->first();
    QStringList seen;
    while (!d->eof()) {
        seen << d->fieldByName("CONTA").asString();
        d->next();
    }
    EXPECT_EQ(seen, QStringList({"1", "2", "3"}));
    EXPECT_EQ(d->recNo(), 3);  // eof stays on the last row
    // Because eof left the cursor on row 3, one step back lands on row 2. Were eof a position of
    // its own, this would give 3.
    d->prior();
    EXPECT_EQ(d->recNo(), 2);
    d->first();
    // Stepping back from the first row moves nothing and only raises bof, so recNo stays 1.
    d->prior();
    EXPECT_TRUE(d->bof());
    EXPECT_EQ(d->recNo(), 1);
    d->last();
    EXPECT_TRUE(d->eof());
    EXPECT_EQ(d->recordCount(), 3);
    d->setRecNo(2);
    EXPECT_EQ(d->fieldByName("CONTA").asString(), "2");
}

// The new row takes the place of the current one and pushes it down: inserting while on C, row 2,
// makes B row 2 and C row 3.
TEST(ClientDataset, InsertGoesBeforeTheCurrentRowAppendAtTheEnd) {
    auto d = dstest::amounts();
    dstest::add(*d, {"A"});
    dstest::add(*d, {"C"});
    d->first();
    d->next();  // on C
    d->insert();
    d->fieldByName("CONTA").setAsString("B");
    d->post();
    EXPECT_EQ(d->recNo(), 2);
    QStringList order;
    for (d->first(); !d->eof(); d->next()) order << d->fieldByName("CONTA").asString();
    EXPECT_EQ(order, QStringList({"A", "B", "C"}));
}

// These fields have no origin, so a long text is shortened in silence: 13 characters become the
// first 10. A fixed text is filled with blanks to its size, "ERRO" becoming six characters, and a
// memo has no size to be cut to.
TEST(ClientDataset, TextsAreCutAndFixedTextsPaddedOnAssignment) {
    auto d = dstest::everyType();
    d->createDataSet();
    d->append();
    d->fieldByName("TEXTO").setAsString("0123456789ABC");
    d->fieldByName("FIXO").setAsString("ERRO");
    d->fieldByName("MEMO").setAsString(QString(5000, 'x'));
    d->post();
    EXPECT_EQ(d->fieldByName("TEXTO").asString(), "0123456789");
    EXPECT_EQ(d->fieldByName("FIXO").asString(), "ERRO  ");
    EXPECT_EQ(d->fieldByName("MEMO").asString().size(), 5000);
}

// A text meant for a table's column (a field with an origin) longer than the column is refused,
// never cut, and the field keeps its value; blanks beyond the size are no text.
TEST(ClientDataset, AColumnsTextLongerThanTheColumnIsRefusedNotCut) {
    ClientDataset d(QStringLiteral("CdsColunas"));
    FieldDef texto = FieldDef::make("TEXTO", FieldType::String, 10);
    // The origin is what switches the field from cutting to refusing. The display label is set
    // because the refusal shows it to the user, while problemField still answers the field's own
    // name.
    texto.origin = QStringLiteral("TABELA.TEXTO");
    texto.displayLabel = QStringLiteral("Número da Publicação");
    FieldDef fixo = FieldDef::make("FIXO", FieldType::FixedChar, 6);
    fixo.origin = QStringLiteral("TABELA.FIXO");
    d.addField(texto);
    d.addField(fixo);
    d.createDataSet();
    d.append();
    d.fieldByName("TEXTO").setAsString("0123456789");
    d.fieldByName("FIXO").setAsString("AB");
    // The second text has 12 characters with a blank as the eleventh. Since an X follows, that
    // blank is not a trailing one and the text is refused; only blanks that end the text may go
    // beyond the size.
    const std::pair<const char*, QString> casos[] = {
        {"TEXTO", QStringLiteral("0123456789ABC")},
        {"TEXTO", QStringLiteral("0123456789 X")},
        {"FIXO", QStringLiteral("ABCDEFG")},
    };
    for (const auto& [campo, longo] : casos) {
        SCOPED_TRACE(longo.toStdString());
        Field& f = d.fieldByName(QString::fromLatin1(campo));
        // Read back from the field, since FIXO holds "AB" already padded to six characters, and
        // compared after the refusal to show that nothing was stored in part.
        const QString antes = f.asString();
        try {
            f.setAsString(longo);
            ADD_FAILURE() << "stored as " << f.asString().toStdString();
        } catch (const DatasetError& e) {
            EXPECT_EQ(e.kind(), DatasetError::Kind::TextTooLong);
            EXPECT_EQ(e.problemField(), f.fieldName());
            EXPECT_EQ(e.problemText(), longo);
            EXPECT_EQ(
                e.message(),
                QStringLiteral("O campo \"%1\" aceita no máximo %2 caracteres; \"%3\" tem %4. "
                               "Encurte o texto e grave de novo.")
                    .arg(f.displayLabel(), QString::number(f.size()), longo, QString::number(longo.size())));
        }
        EXPECT_EQ(f.asString(), antes);
    }
    // Thirteen characters, of which the last three are blanks: the ten that remain fit the column.
    // FIXO receives eight and keeps six, its size, with the padding made of blanks as before.
    d.fieldByName("TEXTO").setAsString("ABCDEFGHIJ   ");
    d.fieldByName("FIXO").setAsString("AB      ");
    d.post();
    EXPECT_EQ(d.fieldByName("TEXTO").asString(), "ABCDEFGHIJ");
    EXPECT_EQ(d.fieldByName("FIXO").asString(), "AB    ");
}

// A settings file's dataset keeps the database's rules for its texts: composed, never cut, and
// only of characters that Windows-1252 holds, refused in the database layer's words; the save
// checks the rows it loaded as well. Without the setting a field with no column still cuts.
TEST(ClientDataset, StrictTextsAreComposedAndRefusedNotCutOrStoredOutsideTheCodePage) {
    const QString omega = QStringLiteral("FUNDO Ω ESPECIAL");
    const QString recusaOmega = QStringLiteral(
        "O texto \"FUNDO Ω ESPECIAL\" tem um caractere que o banco de dados não guarda: \"Ω\". "
        "Troque-o e grave de novo.");
    const QString emoji = QStringLiteral("JOSÉ Ω DA SILVA 😀");
    const QString recusaEmoji = QStringLiteral(
        "O texto \"JOSÉ Ω DA SILVA 😀\" tem caracteres que o banco de dados não guarda: \"Ω\", \"😀\". "
        "Troque-os e grave de novo.");
    // A null guardado marks a refusal, so a case that stores a text must give one that is not
    // null. The length is measured after composing: "twenty composed" arrives as 21 UTF-16 units,
    // S being the nineteenth letter, then E and a separate accent, and fits the 20 once E and the
    // accent become É.
    struct Caso {
        const char* nome;
        bool estrito;
        QString texto;
        QString guardado;  // null: refused with `recusa`
        QString recusa;
    };
    const Caso casos[] = {
        {"plain", true, QStringLiteral("FUNDO ESPECIAL"), QStringLiteral("FUNDO ESPECIAL"), {}},
        {"omega", true, omega, {}, recusaOmega},
        {"emoji", true, emoji, {}, recusaEmoji},
        {"accent apart", true, QStringLiteral("JOSE\u0301"), QStringLiteral("JOSÉ"), {}},
        {"twenty composed",
         true,
         QStringLiteral("ABCDEFGHIJKLMNOPQRSE\u0301"),
         QStringLiteral("ABCDEFGHIJKLMNOPQRSÉ"),
         {}},
        {"twenty-one",
         true,
         QStringLiteral("ABCDEFGHIJKLMNOPQRSTU"),
         {},
         QStringLiteral("O campo \"TEXTO\" aceita no máximo 20 caracteres; \"ABCDEFGHIJKLMNOPQRSTU\" tem 21. "
                        "Encurte o texto e grave de novo.")},
        {"twenty-one, not strict",
         false,
         QStringLiteral("ABCDEFGHIJKLMNOPQRSTU"),
         QStringLiteral("ABCDEFGHIJKLMNOPQRST"),
         {}},
        {"omega, not strict", false, QStringLiteral("Ω"), QStringLiteral("Ω"), {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ClientDataset d(QStringLiteral("CdsTipoOrgao"));
        d.setStrictTexts(c.estrito);
        d.addField(FieldDef::make("TEXTO", FieldType::String, 20));
        d.addField(FieldDef::make("MEMO", FieldType::Memo));
        d.createDataSet();
        // Gives both fields a known value first, so a refusal can be shown to leave the old text
        // in place rather than an empty field.
        d.appendRecord({QStringLiteral("ANTES"), QStringLiteral("ANTES")});
        d.edit();
        Field& f = d.fieldByName("TEXTO");
        if (c.guardado.isNull()) {
            EXPECT_EQ(messageOf([&] { f.setAsString(c.texto); }), c.recusa);
            EXPECT_EQ(f.asString(), QStringLiteral("ANTES"));
        } else {
            f.setAsString(c.texto);
            EXPECT_EQ(f.asString(), c.guardado);
        }
        // A memo has no size: only its characters are refused.
        Field& memo = d.fieldByName("MEMO");
        const QString longo = QString(300, u'M') + c.texto;
        // Refusals for a character begin with "O texto", those for length with "O campo". The memo
        // repeats only the first kind: in the strict "twenty-one" case it takes all 321
        // characters, although TEXTO refused 21.
        if (c.estrito && c.recusa.startsWith(QStringLiteral("O texto"))) {
            EXPECT_TRUE(messageOf([&] { memo.setAsString(longo); }).contains(QStringLiteral("não guarda")));
            EXPECT_EQ(memo.asString(), QStringLiteral("ANTES"));
        } else {
            memo.setAsString(longo);
            // Strict texts are stored composed, in normalization form C; without the setting the
            // memo keeps the characters exactly as given.
            EXPECT_EQ(memo.asString(), c.estrito ? longo.normalized(QString::NormalizationForm_C) : longo);
        }
        d.post();
        // What the rows hold goes to the file as it is.
        ClientDataset lido;
        // The reading dataset is given no fields: the packet carries the definitions along with
        // the rows, and after the load the cursor is already on the first row.
        lido.loadFromBytes(d.saveToBytes(PacketFormat::Xml));
        EXPECT_EQ(lido.fieldByName("TEXTO").asString(), d.fieldByName("TEXTO").asString());
        EXPECT_EQ(lido.fieldByName("MEMO").asString(), d.fieldByName("MEMO").asString());
    }

    // Rows loaded from a file that an earlier version wrote: the setting outlives the load, and the
    // save refuses the text in the same words, writing nothing.
    ClientDataset antigo;
    // Built without the strict setting, which is how the Ω gets into a row at all. Its 16
    // characters are within the size of 30, so the later refusal can only be about the character.
    antigo.addField(FieldDef::make("TEXTO", FieldType::String, 30));
    antigo.createDataSet();
    antigo.appendRecord({QStringLiteral("FUNDO GERAL")});
    antigo.appendRecord({omega});
    const QByteArray arquivo = antigo.saveToBytes(PacketFormat::Binary);
    ClientDataset d(QStringLiteral("CdsTipoOrgao"));
    d.setStrictTexts(true);
    d.loadFromBytes(arquivo);
    EXPECT_TRUE(d.strictTexts());
    // Loading accepts the row and the save is where it is refused, so a file with such a text can
    // still be opened and corrected.
    EXPECT_EQ(messageOf([&] { d.saveToBytes(PacketFormat::Binary); }), recusaOmega);
    // The text at fault is in the second row, and the load leaves the cursor elsewhere. Once that
    // row is corrected, the same save goes through.
    d.last();
    d.edit();
    d.fieldByName("TEXTO").setAsString(QStringLiteral("FUNDO ESPECIAL"));
    d.post();
    EXPECT_EQ(messageOf([&] { d.saveToBytes(PacketFormat::Binary); }), QStringLiteral("<no error>"));
}

// What a user types into an edit of a field: amounts read as written in Brazil, integers only of
// digits; a refusal names the field, keeps the text as typed and says what to type.
TEST(ClientDataset, TypedTextsAreReadAsWrittenInBrazilOrRefusedWithWhy) {
    struct Caso {
        const char* campo;
        const char* digitado;
        const char* valor;  // asString of what is stored; nullptr: refused
        const char* dica;   // what the refusal says to type
    };
    // A dot is read by the digits around it: "1.500" is 1500, since three digits make a full
    // group, while "1234.56" is 1234,56. "1234.567" is refused with the general hint. A hint about
    // decimals shows the typed amount rounded, 1.234,567 giving 1.234,57, unless that leaves
    // nothing: 0,001 would round to zero, so the stock example is shown. For EXATO the limit is 13
    // digits before the comma and 2 after.
    const Caso casos[] = {
        {"EXATO", "1.500", "1500", nullptr},
        {"EXATO", "1.234.567,89", "1234567,89", nullptr},
        {"EXATO", "1234.56", "1234,56", nullptr},
        {"EXATO", "1,50", "1,5", nullptr},
        {"EXATO", "-0,5", "-0,5", nullptr},
        {"VALOR", "12,3456", "12,3456", nullptr},
        {"REAL", "1.500,25", "1500,25", nullptr},
        {"INTEIRO", " 2101 ", "2101", nullptr},
        {"EXATO", "1.234,567", nullptr, "use no máximo 2 casas decimais, como 1.234,57"},
        {"VALOR", "0,12345", nullptr, "use no máximo 4 casas decimais, como 0,1235"},
        {"EXATO", "12a", nullptr, "digite um valor como 1.500,00"},
        {"EXATO", "1.50.000", nullptr, "digite um valor como 1.500,00"},
        {"EXATO", "1234.567", nullptr, "digite um valor como 1.500,00"},
        {"REAL", "1,2,3", nullptr, "digite um valor como 1.500,00"},
        {"INTEIRO", "21O1", nullptr, "digite só algarismos, como 2101"},
        {"INTEIRO", "1.500", nullptr, "digite só algarismos, como 1500"},
        {"INTEIRO", "x", nullptr, "digite só algarismos, como 123"},
        {"PEQ", "40000", nullptr, "use um valor de -32.768 a 32.767"},
        {"DATA", "31/02/2025", nullptr, "digite uma data como 31/12/2025"},
        // A hint that is the field's own: no number made of the text's digits, no amount rounded to
        // another, the limit of an amount past it.
        {"INTEIRO", "1500.50", nullptr, "use um valor sem casas decimais, como 1500"},
        {"INTEIRO", "1.500,75", nullptr, "use um valor sem casas decimais, como 1500"},
        {"INTEIRO", "99999999999", nullptr, "use um valor de -2.147.483.648 a 2.147.483.647"},
        {"EXATO", "0,001", nullptr, "use no máximo 2 casas decimais, como 1.500,00"},
        {"EXATO", "9.999.999.999.999,99", "9999999999999,99", nullptr},
        {"EXATO", "10.000.000.000.000,00", nullptr,
         "use um valor de -9.999.999.999.999,99 a 9.999.999.999.999,99"},
        {"EXATO", "-999.999.999.999.999,99", nullptr,
         "use um valor de -9.999.999.999.999,99 a 9.999.999.999.999,99"},
        {"EXATO", "99.999.999.999.999.999.999,99", nullptr,
         "use um valor de -9.999.999.999.999,99 a 9.999.999.999.999,99"},
        // A floating-point field reads back what it shows, exponents included.
        {"REAL", "1e3", "1000", nullptr},
        {"REAL", "1,5e+15", "1,5e+15", nullptr},
        {"REAL", "2.5E-3", "0,0025", nullptr},
    };
    auto d = dstest::everyType();
    d->createDataSet();
    d->append();
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.digitado);
        Field& f = d->fieldByName(QString::fromLatin1(c.campo));
        // All cases share one row being inserted. Clearing first keeps an earlier value from
        // passing for this case's result, and makes the null check at the end prove that a refusal
        // stored nothing.
        f.clear();
        const QString digitado = QString::fromUtf8(c.digitado);
        if (c.valor) {
            f.setTypedText(digitado);
            EXPECT_EQ(f.asString(), QString::fromUtf8(c.valor));
            continue;
        }
        try {
            f.setTypedText(digitado);
            ADD_FAILURE() << "stored as " << f.asString().toStdString();
        } catch (const DatasetError& e) {
            EXPECT_EQ(e.problemField(), f.fieldName());
            EXPECT_EQ(e.problemText(), digitado);
            // The caller supplies the name to show, so the message says "Saldo" whatever the field
            // is called. Typing 12a into EXATO gives: O campo "Saldo" não aceita "12a": digite um
            // valor como 1.500,00.
            EXPECT_EQ(e.problemMessage(QStringLiteral("Saldo")),
                      QStringLiteral("O campo \"Saldo\" não aceita \"%1\": %2.")
                          .arg(digitado, QString::fromUtf8(c.dica)));
        }
        EXPECT_TRUE(f.isNull());
    }
}

// The trailing blanks a text loses: spaces as the engine compares texts (a tab, a line break or
// a NUL stays), any white space for a text shown; the text is otherwise kept as it is.
TEST(ClientDataset, TrailingBlanksByRule) {
    using convert::TrailingBlanks;
    // Under the Spaces rule trimming stops at the first character from the end that is not a
    // space: "a \t " loses its last space, but the tab stays and shields the space before it. A
    // final NUL shields the text in the same way. Under WhiteSpace the whole run of blanks, tabs
    // and breaks goes.
    const struct {
        QString texto;
        TrailingBlanks regra;
        QString esperado;
    } casos[] = {
        {"ab c  ", TrailingBlanks::Spaces, "ab c"},
        {"   ", TrailingBlanks::Spaces, ""},
        {"", TrailingBlanks::Spaces, ""},
        {" a", TrailingBlanks::Spaces, " a"},
        {"a \t ", TrailingBlanks::Spaces, "a \t"},
        {"a\n  ", TrailingBlanks::Spaces, "a\n"},
        {QStringLiteral("a ") + QChar(0), TrailingBlanks::Spaces, QStringLiteral("a ") + QChar(0)},
        {"a \t\r\n ", TrailingBlanks::WhiteSpace, "a"},
        {" \n", TrailingBlanks::WhiteSpace, ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(convert::withoutTrailingBlanks(c.texto, c.regra), c.esperado) << c.texto.toStdString();
}

TEST(ClientDataset, TypedReadsAndTextForms) {
    auto d = dstest::everyType();
    d->createDataSet();
    d->append();
    // Here f is the whole dataset under a short name, not a field as in the tests above.
    auto& f = *d;
    f.fieldByName("VALOR").setAsString("1.234,50");
    f.fieldByName("EXATO").setAsString("10,5");
    f.fieldByName("REAL").setAsString("2,25");
    f.fieldByName("INTEIRO").setAsString("42");
    f.fieldByName("FLAG").setAsBoolean(true);
    f.fieldByName("DATA").setAsString("05/03/2014");
    f.fieldByName("HORA").setAsString("10:20:30");
    f.fieldByName("MOMENTO").setAsString("05/03/2014 10:20:30");
    f.post();
    EXPECT_EQ(f.fieldByName("VALOR").asDecimal(), dec("1234.5"));
    // The same amount has three forms: asDecimal gives the number, asString drops grouping and
    // closing zeros, and displayText applies the field's format, with currency sign, grouping and
    // two decimals.
    EXPECT_EQ(f.fieldByName("VALOR").asString(), "1234,5");
    EXPECT_EQ(f.fieldByName("VALOR").displayText(), "R$ 1.234,50");
    // The value takes the scale of its field, not of the text: "10,5" is held as 10.50, yet
    // asString still leaves the last zero out.
    EXPECT_EQ(f.fieldByName("EXATO").asDecimal().scale(), 2);
    EXPECT_EQ(f.fieldByName("EXATO").asString(), "10,5");
    EXPECT_EQ(f.fieldByName("REAL").asString(), "2,25");
    EXPECT_EQ(f.fieldByName("INTEIRO").asInteger(), 42);
    EXPECT_EQ(f.fieldByName("FLAG").asString(), "True");
    EXPECT_EQ(f.fieldByName("DATA").asString(), "05/03/2014");
    EXPECT_EQ(f.fieldByName("HORA").asString(), "10:20:30");
    EXPECT_EQ(f.fieldByName("MOMENTO").asString(), "05/03/2014 10:20:30");
    // A field that was not assigned is null, but asString answers an empty text for it, so code
    // that must tell the two apart has to ask isNull.
    EXPECT_TRUE(f.fieldByName("TEXTO").isNull());
    EXPECT_EQ(f.fieldByName("TEXTO").asString(), "");

    FieldDef fmt = FieldDef::make("X", FieldType::Currency);
    // In the pattern the comma groups and the dot marks the decimals, whereas the result uses the
    // Brazilian signs the other way round: -1234567.5 comes out as -1.234.567,50. The definition
    // and the value are enough for this; no dataset is involved.
    fmt.displayFormat = "###,###,##0.00";
    EXPECT_EQ(convert::displayText(fmt, QVariant::fromValue(dec("-1234567.5"))), "-1.234.567,50");
    fmt.type = FieldType::Date;
    fmt.displayFormat = "dd/mm/yyyy";
    EXPECT_EQ(convert::displayText(fmt, QDate(2014, 1, 31)), "31/01/2014");
}

TEST(ClientDataset, CallbacksRunInOrderAndPostErrorsReachTheirHandler) {
    ClientDataset d(QStringLiteral("CdsAnalitico"));
    d.addField(FieldDef::make("ID", FieldType::Integer, 0, true));
    d.addField(FieldDef::make("Dotac", FieldType::Currency));
    d.addField(FieldDef::make("Altdo", FieldType::Currency));
    FieldDef calc = FieldDef::make("Orcamentario", FieldType::Currency);
    calc.kind = FieldKind::Calculated;
    d.addField(calc);
    QStringList log;
    // Runs on append, before the caller assigns anything. The 0 it puts in ID is what lets the
    // first post pass the required check.
    d.onNewRecord = [&](ClientDataset& ds) {
        log << "new";
        ds.fieldByName("ID").setAsInteger(0);
    };
    d.beforePost = [&](ClientDataset&) { log << "before"; };
    // The sum is already right when read during the insert: 100,10 and 0,20 give 100.30 before the
    // post, and the same after it.
    d.onCalcFields = [&](ClientDataset& ds) {
        ds.fieldByName("Orcamentario")
            .setAsDecimal(ds.fieldByName("Dotac").asDecimal() + ds.fieldByName("Altdo").asDecimal());
    };
    QString postError;
    // The handler is told of the error but does not absorb it: post still throws, so a caller
    // needs to expect both.
    d.onPostError = [&](ClientDataset&, const DatasetError& e) { postError = e.message(); };
    d.createDataSet();
    d.append();
    d.fieldByName("Dotac").setAsString("100,10");
    d.fieldByName("Altdo").setAsString("0,20");
    EXPECT_EQ(d.fieldByName("Orcamentario").asDecimal(), dec("100.30"));
    d.post();
    EXPECT_EQ(log, QStringList({"new", "before"}));
    EXPECT_EQ(d.fieldByName("ID").asInteger(), 0);
    EXPECT_EQ(d.fieldByName("Orcamentario").asDecimal(), dec("100.30"));
    EXPECT_THROW(d.fieldByName("Orcamentario").setAsInteger(1), DatasetError);

    d.edit();
    d.fieldByName("ID").clear();
    EXPECT_THROW(d.post(), DatasetError);
    EXPECT_EQ(postError, "Field 'ID' must have a value");
    EXPECT_EQ(d.state(), DatasetState::Edit);  // the post failed, the edit goes on
    // Cancelling puts back the posted row, so ID is 0 again instead of the null that made the post
    // fail.
    d.cancel();
    EXPECT_EQ(d.fieldByName("ID").asInteger(), 0);
}

TEST(ClientDataset, ChangeLogCountsMergesAndCancels) {
    auto d = dstest::amounts();
    dstest::add(*d, {"1", "ENT", 1});
    dstest::add(*d, {"2", "ENT", 2});
    // Makes the two added rows the baseline. Without this they would count as pending inserts, and
    // cancelUpdates further down would remove them as well.
    d->mergeChangeLog();
    EXPECT_EQ(d->changeCount(), 0);

    d->first();
    d->edit();
    d->fieldByName("TIPO").setAsString("SAI");
    d->post();
    // Index 1 is TIPO, counted from zero. The value from before the edit remains available after
    // the post, which is what the change log needs to undo it.
    EXPECT_EQ(d->oldValue(1).toString(), "ENT");
    d->last();
    d->deleteRecord();
    // The third pending change: one edited row, one deleted and one inserted. Cancelling takes
    // them all back, so row 3 disappears, row 2 returns and TIPO reads ENT again.
    dstest::add(*d, {"3", "ENT", 3});
    EXPECT_EQ(d->changeCount(), 3);

    d->cancelUpdates();
    EXPECT_EQ(d->changeCount(), 0);
    ASSERT_EQ(d->recordCount(), 2);
    d->first();
    EXPECT_EQ(d->fieldByName("TIPO").asString(), "ENT");
    d->next();
    EXPECT_EQ(d->fieldByName("CONTA").asString(), "2");

    // Editing a row without changing it logs nothing; deleting an inserted row leaves no trace.
    d->edit();
    d->post();
    // The added row is the current one, so the delete below removes it and not row 2.
    dstest::add(*d, {"9"});
    d->deleteRecord();
    EXPECT_EQ(d->changeCount(), 0);
}

// With no row to edit, edit starts an insert instead of failing, so callers can use it without
// first checking for rows.
TEST(ClientDataset, EditOnAnEmptyDatasetInsertsAndEmptyDataSetClears) {
    auto d = dstest::amounts();
    d->edit();
    EXPECT_EQ(d->state(), DatasetState::Insert);
    d->fieldByName("CONTA").setAsString("X");
    d->post();
    EXPECT_EQ(d->recordCount(), 1);
    // Drops the rows together with their log: the pending insert of X vanishes and no deletion is
    // recorded in its place.
    d->emptyDataSet();
    EXPECT_EQ(d->recordCount(), 0);
    EXPECT_EQ(d->changeCount(), 0);
    d->close();
    EXPECT_FALSE(d->active());
    EXPECT_THROW(d->open(), DatasetError);  // neither provider nor file
}

// An observer and the datasets it observes may go in any order: a dataset tells its observers as
// it goes (a nested one goes with its master's rows), an observer leaves those it still observes.
TEST(ClientDataset, ObserversAndTheirDatasetsGoInEitherOrder) {
    struct Avisos : DatasetObserver {
        int resets = 0;
        std::vector<const ClientDataset*> idos;
        void datasetReset() override { ++resets; }
        void rowChanged(int) override {}
        void cursorMoved(int) override {}
        // Keeps only the address, for comparison. The dataset is on its way out when this is
        // called, so the pointer must not be used afterwards.
        void datasetDestroyed(ClientDataset& d) override { idos.push_back(&d); }
    };
    auto mestre = dstest::everyType();
    mestre->createDataSet();
    mestre->append();
    // This pointer belongs to the master's row and is good only as long as that row exists; after
    // the cancel below it serves only as an address to compare.
    ClientDataset* itens = mestre->fieldByName("ITENS").nestedDataset();
    ASSERT_NE(itens, nullptr);
    auto outro = dstest::amounts();
    auto avisos = std::make_unique<Avisos>();
    itens->addObserver(avisos.get());
    outro->addObserver(avisos.get());

    mestre->cancel();  // the new row goes, and its items with it
    EXPECT_EQ(avisos->idos, std::vector<const ClientDataset*>{itens});
    outro->close();
    // The single reset comes from closing outro; the items that went with their row reported their
    // end and no reset.
    EXPECT_EQ(avisos->resets, 1);

    // At this point the observer is still registered with outro, while the items it also observed
    // are gone. Its destruction has to detach it from the first without touching the second.
    avisos.reset();  // without removing itself
    // Has no expectation of its own: if outro still held the observer, reopening or destroying it
    // would call into freed memory.
    outro->createDataSet();
    outro.reset();
}

TEST(ClientDataset, NestedRowsBelongToTheirMasterRow) {
    auto d = dstest::everyType();
    d->createDataSet();
    d->append();
    d->fieldByName("TEXTO").setAsString("A");
    ClientDataset* items = d->fieldByName("ITENS").nestedDataset();
    ASSERT_NE(items, nullptr);
    // The items are added while the master row is still being inserted, and the master's post
    // keeps them with it.
    items->appendRecord({"X1", 1});
    items->appendRecord({"X2", 2});
    d->post();
    dstest::add(*d, {"B"});
    // The nested dataset is asked for again after each move, because it shows the items of the
    // current master row: B starts with none, and going back to A finds its two.
    EXPECT_EQ(d->fieldByName("ITENS").nestedDataset()->recordCount(), 0);
    d->first();
    EXPECT_EQ(d->fieldByName("ITENS").nestedDataset()->recordCount(), 2);
}

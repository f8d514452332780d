#include "registration/vinculo_campos.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A fixed text comes padded to its width: its edit shows it without the blanks and takes the
// column's width of typing, which the field stores padded again.
TEST(VinculoCampos, AFixedTextIsShownWithoutItsPaddingAndTakesItsWidth) {
    ds::ClientDataset d("Cds");
    d.addField(ds::FieldDef::make("COD", ds::FieldType::FixedChar, 5));
    d.createDataSet();
    d.append();
    d.fieldByName("COD").setAsString("AB");
    d.post();
    QLineEdit edit;
    VinculoCampos campos(d);
    campos.liga(&edit, "COD");
    EXPECT_EQ(edit.text(), "AB");
    EXPECT_EQ(edit.maxLength(), 5);
    d.edit();
    edit.setCursorPosition(2);
    QTest::keyClicks(&edit, "CDEF");
    EXPECT_EQ(edit.text(), "ABCDE");
    ASSERT_TRUE(campos.gravaPendentes());
    d.post();
    EXPECT_EQ(d.fieldByName("COD").asString(), "ABCDE");
}

}  // namespace

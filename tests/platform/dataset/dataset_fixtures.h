/*
 * Builds the datasets the tests start from and hands their ownership to the caller. The two
 * builders stop at different points: everyType only defines fields, so the caller must still call
 * createDataSet, while amounts returns a created, empty dataset that add can fill at once.
 */
#pragma once

#include "platform/dataset/client_dataset.h"

#include <memory>

namespace dstest {

// Going from text keeps the digits as written, where a double literal could bring in rounding. The
// text is read as Latin-1, which is enough for digits, sign and dot.
inline db::Decimal dec(const char* s) {
    return db::Decimal::fromText(QString::fromLatin1(s));
}

// A dataset with one field of every stored type.
inline std::unique_ptr<ds::ClientDataset> everyType(const QString& name = QStringLiteral("CdsTipos")) {
    using ds::FieldDef;
    using ds::FieldType;
    auto d = std::make_unique<ds::ClientDataset>(name);
    d->addField(FieldDef::make("TEXTO", FieldType::String, 10));
    d->addField(FieldDef::make("FIXO", FieldType::FixedChar, 6));
    d->addField(FieldDef::make("MEMO", FieldType::Memo));
    d->addField(FieldDef::make("PEQ", FieldType::SmallInt));
    d->addField(FieldDef::make("INTEIRO", FieldType::Integer));
    d->addField(FieldDef::make("GRANDE", FieldType::LargeInt));
    d->addField(FieldDef::make("REAL", FieldType::Float));
    d->addField(FieldDef::make("VALOR", FieldType::Currency));
    // The precision is set on the definition before addField receives it, as are the children of
    // ITENS below.
    FieldDef bcd = FieldDef::make("EXATO", FieldType::Bcd, 2);
    bcd.precision = 15;
    d->addField(bcd);
    d->addField(FieldDef::make("FLAG", FieldType::Boolean));
    d->addField(FieldDef::make("DATA", FieldType::Date));
    d->addField(FieldDef::make("HORA", FieldType::Time));
    d->addField(FieldDef::make("MOMENTO", FieldType::DateTime));
    d->addField(FieldDef::make("BINARIO", FieldType::Blob));
    FieldDef nested = FieldDef::make("ITENS", FieldType::DataSet);
    // The order matters: fillEveryType appends nested rows by position, a COD and then a QTD.
    nested.children = {FieldDef::make("COD", FieldType::String, 4),
                       FieldDef::make("QTD", FieldType::Integer)};
    d->addField(nested);
    return d;
}

// Registers of the shape the export generator keeps: a key and an amount.
inline std::unique_ptr<ds::ClientDataset> amounts(const QString& name = QStringLiteral("CdsFR")) {
    using ds::FieldDef;
    using ds::FieldType;
    auto d = std::make_unique<ds::ClientDataset>(name);
    d->addField(FieldDef::make("CONTA", FieldType::String, 12));
    d->addField(FieldDef::make("TIPO", FieldType::String, 3));
    d->addField(FieldDef::make("NIVEL", FieldType::Integer));
    d->addField(FieldDef::make("VALOR", FieldType::Currency));
    d->addField(FieldDef::make("DATAE", FieldType::Date));
    d->createDataSet();
    return d;
}

// Values go to the fields by position, and a list may be shorter than the record: {"KEEP"} gives
// only CONTA.
inline void add(ds::ClientDataset& d, const QVariantList& v) {
    d.appendRecord(v);
}

}  // namespace dstest

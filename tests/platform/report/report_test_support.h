/*
 * Builds report elements, an empty page setup and decimal values so that tests can describe a
 * report in a few lines. The element builders start from label(), which sets name, position and
 * size, and then change the kind and what belongs to it. They return plain values that the caller
 * may adjust before or after adding them to a band.
 */
#pragma once

#include "platform/report/pipeline.h"
#include "platform/report/report_def.h"

#include <QString>

// Small builders for report definitions in tests.
namespace reporttest {

inline report::ElementDef label(const QString& name, const QString& text, double x, double y, double w = 40,
                                double h = 4) {
    report::ElementDef e;
    e.kind = report::ElementKind::Label;
    e.name = name;
    e.text = text;
    e.x = x;
    e.y = y;
    e.width = w;
    e.height = h;
    return e;
}

// The format comes before the height, so a caller who wants another height must pass a format as
// well.
inline report::ElementDef field(const QString& name, const QString& fieldName, double x, double y,
                                double w = 40, const QString& format = {}, double h = 4) {
    report::ElementDef e = label(name, {}, x, y, w, h);
    e.kind = report::ElementKind::Field;
    e.field = fieldName;
    e.displayFormat = format;
    return e;
}

// The width is fixed at 30; a caller who needs another sets it on the returned element.
inline report::ElementDef variable(const QString& name, const QString& var, double x, double y,
                                   const QString& format = QStringLiteral("#,0.00;-#,0.00")) {
    report::ElementDef e = label(name, {}, x, y, 30);
    e.kind = report::ElementKind::Variable;
    e.variable = var;
    e.displayFormat = format;
    e.align = report::HAlign::Right;
    return e;
}

// Stretch is on, so the height given is a starting size.
inline report::ElementDef memo(const QString& name, const QString& text, double x, double y, double w,
                               double h) {
    report::ElementDef e = label(name, text, x, y, w, h);
    e.kind = report::ElementKind::Memo;
    e.stretch = true;
    return e;
}

inline report::ElementDef systemVar(const QString& name, report::SystemVarKind kind, double x, double y) {
    report::ElementDef e = label(name, {}, x, y, 50);
    e.kind = report::ElementKind::SystemVar;
    e.systemVar = kind;
    return e;
}

// Sets the same margin on all four sides and leaves the paper at ReportDef's default.
inline report::ReportDef a4(double margin = 10) {
    report::ReportDef def;
    def.page.marginLeft = def.page.marginRight = def.page.marginTop = def.page.marginBottom = margin;
    return def;
}

inline db::Decimal dec(const char* text) {
    return db::Decimal::fromText(QString::fromLatin1(text));
}
// Wraps an exact decimal made from text, so no binary rounding enters the test data.
inline QVariant money(const char* text) {
    return QVariant::fromValue(dec(text));
}

}  // namespace reporttest

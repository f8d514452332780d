/*
 * Works out page sizes and finds or adds bands for a report definition.
 */
#include "platform/report/report_def.h"

namespace report {

namespace {
constexpr double kA4Width = 210.0, kA4Height = 297.0;
constexpr double kLetterWidth = 215.9, kLetterHeight = 279.4;
}  // namespace

// The paper constants hold portrait sizes; landscape swaps the sides, so A4 landscape is 297 wide
// and 210 high.
double PageSetup::pageWidth() const {
    const double w = paper == Paper::A4 ? kA4Width : kLetterWidth;
    const double h = paper == Paper::A4 ? kA4Height : kLetterHeight;
    return orientation == Orientation::Portrait ? w : h;
}

double PageSetup::pageHeight() const {
    const double w = paper == Paper::A4 ? kA4Width : kLetterWidth;
    const double h = paper == Paper::A4 ? kA4Height : kLetterHeight;
    return orientation == Orientation::Portrait ? h : w;
}

// Returns the first band matching both kind and group, or null; the pointer may dangle once bands
// grows.
BandDef* ReportDef::findBand(BandKind kind, const QString& group) {
    for (auto& b : bands)
        if (b.kind == kind && b.group == group) return &b;
    return nullptr;
}

const BandDef* ReportDef::findBand(BandKind kind, const QString& group) const {
    return const_cast<ReportDef*>(this)->findBand(kind, group);
}

// Appends without looking for duplicates; the reference holds only until bands next reallocates.
BandDef& ReportDef::addBand(BandKind kind, double height, const QString& group) {
    BandDef b;
    b.kind = kind;
    b.height = height;
    b.group = group;
    bands.push_back(std::move(b));
    return bands.back();
}

}  // namespace report
